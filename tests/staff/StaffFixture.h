#pragma once

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "staff/StaffRegister.h"
#include "staff/Tdodbad.h"
#include "staff/Tdodl4.h"
#include "staff/Tdodprac.h"
#include "staff/Tdodspoz.h"
#include "staff/Tdodurlop.h"
#include "tests/common/BundledScript.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/RawSql.h"
#include "tests/common/RecordPageFixture.h"
#include "tests/common/TypeText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace fixture {

// Today as the tests pin it: well away from the dates of the rows below.
inline const QDateTime now(QDate(2026, 6, 15), QTime(9, 30), Qt::UTC);

// Three employees (IDs 1 to 3, listed Adamska, Borek, Cichy); employee 2 has entries of every
// kind, employee 3 only a lateness without a date and a leave without dates, as a grid leaves
// them.
inline const char *rows = R"sql(
INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, DATAZAT, URLOP, URLOPUZAOST) VALUES
  (1, 'Adamska Ewa', 'Księgowa', '2015-04-01', 26, 14),
  (2, 'Borek Jan', 'Magazynier', '2019-09-16', 20, 20),
  (3, 'Cichy Piotr', 'Kierowca', '2021-02-01', 26, 5);
INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES
  (2, '2026-02-09', '2026-02-15'), (2, '2026-03-02', '2026-03-06');
INSERT INTO spoznienia (IDPrac, DATA, OPIS) VALUES
  (2, '2026-05-12', 'Korek na obwodnicy'), (3, NULL, 'Bez daty');
INSERT INTO urlopy (IDPrac, od, do) VALUES
  (2, '2026-07-06', '2026-07-17'), (3, NULL, NULL);
)sql";

inline bool exec(const QString &path, const QString &sql) {
    return sqlExec(path, sql);
}

// The rows of a query on the file itself, each as its values joined by "|" (NULL as "-").
inline QStringList query(const QString &path, const QString &sql) {
    return sqlRows(path, sql, QStringLiteral("-"));
}

// The staff register's fixture: the bundled schema with `sql`, the five staff datasets open,
// the page built into the host window and the five dialogs.
class Staff : public RecordPageFixture {
public:
    explicit Staff(const char *sql = rows)
        : RecordPageFixture(bundledScript(QStringLiteral("kadrel.sql")) + QString::fromUtf8(sql)) {
        Clock::setCurrentDateTime(now);
        for (Dataset *dataset : {dm->qprac, dm->ql4, dm->qspoz, dm->qurlop, dm->qbad})
            dataset->open();
        staff = new StaffRegister(page, host.get());
        m_prac = std::make_unique<Tdodprac>(host.get());
        m_l4 = std::make_unique<Tdodl4>(host.get());
        m_spoz = std::make_unique<Tdodspoz>(host.get());
        m_urlop = std::make_unique<Tdodurlop>(host.get());
        m_bad = std::make_unique<Tdodbad>(host.get());
        dodprac = m_prac.get();
        dodl4 = m_l4.get();
        dodspoz = m_spoz.get();
        dodurlop = m_urlop.get();
        dodbad = m_bad.get();
        showHost();
    }
    ~Staff() {
        m_bad.reset();
        m_urlop.reset();
        m_spoz.reset();
        m_l4.reset();
        m_prac.reset();
        dodprac = nullptr;
        dodl4 = nullptr;
        dodspoz = nullptr;
        dodurlop = nullptr;
        dodbad = nullptr;
        Clock::setCurrentDateTime({});
    }

    // Makes the employee with `id` current.
    void selectEmployee(int id) { select(dm->qprac, QStringLiteral("ID"), id); }

    StaffRegister *staff;

private:
    std::unique_ptr<Tdodprac> m_prac;
    std::unique_ptr<Tdodl4> m_l4;
    std::unique_ptr<Tdodspoz> m_spoz;
    std::unique_ptr<Tdodurlop> m_urlop;
    std::unique_ptr<Tdodbad> m_bad;
};

} // namespace fixture
