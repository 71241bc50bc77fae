#pragma once

#include "data/Dataset.h"
#include "data/Tdm.h"
#include "personnel/PersonnelRegister.h"
#include "personnel/Tdodakta.h"
#include "personnel/Tdodzatr.h"
#include "tests/common/BundledScript.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/RawSql.h"
#include "tests/common/RecordPageFixture.h"
#include "tests/common/TypeText.h"

#include <QtTest>

#include <memory>

namespace fixture {

// Three personnel files (IDA 1 to 3, listed Adamczyk, Bąk, Cieślak). Bąk has two earlier
// employments and Cieślak one; Adamczyk has none.
inline const char *files = R"sql(
INSERT INTO akta (IDA, NAZWISKOIMIE, MIEJSCEZAMELD, NRDOW, NIP, PESEL, TELEFON, EMAIL, DATAURODZ)
VALUES
  (1, 'Adamczyk Anna', 'Kraków, ul. Długa 1', '123456', '5260250995', '85010112345',
   '12 345 67 89', 'anna@example.pl', '1985-01-01'),
  (2, 'Bąk Jerzy', 'Gliwice, ul. Łąkowa 7', '654321', NULL, NULL, NULL, NULL, NULL),
  (3, 'Cieślak Ewa', 'Opole', NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO zatrudnienie (ID, PRACODAWCA, STANOWISKO, OD, DOZAT) VALUES
  (2, 'Huta Łabędy', 'Spawacz', '2001-03-01', '2010-12-31'),
  (2, 'Zakład Ślusarski', 'Ślusarz', '1995-09-01', '2001-02-28'),
  (3, 'Poczta Polska', 'Listonosz', '2012-01-02', NULL);
)sql";

// The personnel page's fixture: the bundled schema (or `schema`) with `rows`, the personnel
// datasets open, the page built into the host window and the two dialogs.
class Personnel : public RecordPageFixture {
public:
    explicit Personnel(const char *rows = files, const QString &schema = {})
        : RecordPageFixture(
              (schema.isEmpty() ? bundledScript(QStringLiteral("kadrel.sql")) : schema) +
              QString::fromUtf8(rows)) {
        dm->qakta->open();
        dm->qzatr->open();
        list = new PersonnelRegister(page, host.get());
        m_file = std::make_unique<Tdodakta>(host.get());
        m_history = std::make_unique<Tdodzatr>(host.get());
        dodakta = m_file.get();
        dodzatr = m_history.get();
        showHost();
    }
    ~Personnel() {
        m_history.reset();
        m_file.reset();
        dodakta = nullptr;
        dodzatr = nullptr;
    }

    // Makes the file with `ida` current.
    void selectFile(int ida) { select(dm->qakta, QStringLiteral("IDA"), ida); }

    PersonnelRegister *list;

private:
    std::unique_ptr<Tdodakta> m_file;
    std::unique_ptr<Tdodzatr> m_history;
};

} // namespace fixture
