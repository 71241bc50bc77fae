#pragma once

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "personnel/PersonnelRegister.h"
#include "personnel/Tdodakta.h"
#include "personnel/Tdodzatr.h"
#include "tests/common/BundledScript.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/RawSql.h"
#include "tests/common/TypeText.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QVBoxLayout>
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

// A program folder with kadrel.db made from the bundled schema (or `schema`) and `rows`, the
// data module on it with the personnel datasets open, the page built into a host window and the
// two dialogs.
class Personnel {
public:
    explicit Personnel(const char *rows = files, const QString &schema = {}) {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        QDir(m_dir.path()).mkpath(QStringLiteral("db"));
        file = m_dir.filePath(QStringLiteral("db/kadrel.db"));
        const QString sql = schema.isEmpty() ? bundledScript(QStringLiteral("kadrel.sql")) : schema;
        if (!sqlExec(file, sql + QString::fromUtf8(rows)))
            qFatal("cannot make the database");
        m_module = std::make_unique<Tdm>();
        dm = m_module.get();
        dm->setDatabaseFolder(m_dir.path());
        dm->qakta->open();
        dm->qzatr->open();
        host = std::make_unique<QWidget>();
        host->resize(1200, 700);
        page = new QWidget(host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->addWidget(page);
        list = new PersonnelRegister(page, host.get());
        m_file = std::make_unique<Tdodakta>(host.get());
        m_history = std::make_unique<Tdodzatr>(host.get());
        dodakta = m_file.get();
        dodzatr = m_history.get();
        host->show();
        QApplication::setActiveWindow(host.get());
    }
    ~Personnel() {
        m_history.reset();
        m_file.reset();
        host.reset();
        m_module.reset();
        dm = nullptr;
        dodakta = nullptr;
        dodzatr = nullptr;
    }

    int transactions() const { return dm->Zkompd->transactionCount(); }
    // The rows of a query on the file itself, each as its values joined by "|" (NULL as "-").
    QStringList fileRows(const QString &sql) const {
        return sqlRows(file, sql, QStringLiteral("-"));
    }
    // Makes the file with `ida` current.
    void selectFile(int ida) {
        const int key = dm->qakta->field(QStringLiteral("IDA"));
        for (int row = 0; row < dm->qakta->rowCount(); ++row)
            if (dm->qakta->value(row, key).toInt() == ida) {
                dm->qakta->moveTo(row);
                return;
            }
        qWarning("no file %d", ida);
    }

    QString file;
    std::unique_ptr<QWidget> host;
    QWidget *page;
    PersonnelRegister *list;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm> m_module;
    std::unique_ptr<Tdodakta> m_file;
    std::unique_ptr<Tdodzatr> m_history;
};

} // namespace fixture
