#pragma once

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "staff/StaffRegister.h"
#include "staff/Tdodl4.h"
#include "staff/Tdodprac.h"
#include "staff/Tdodspoz.h"
#include "staff/Tdodurlop.h"
#include "tests/common/BundledScript.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/RawSql.h"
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

// A program folder with kadrel.db made from the bundled schema, the data module on it with
// the four staff datasets open, the page built into a host window and the four dialogs.
class Staff {
public:
    explicit Staff(const char *sql = rows) {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        Clock::setCurrentDateTime(now);
        QDir(m_dir.path()).mkpath(QStringLiteral("db"));
        file = m_dir.filePath(QStringLiteral("db/kadrel.db"));
        if (!exec(file, bundledScript(QStringLiteral("kadrel.sql")) + QString::fromUtf8(sql)))
            qFatal("cannot make the database");
        m_module = std::make_unique<Tdm>();
        dm = m_module.get();
        dm->setDatabaseFolder(m_dir.path());
        for (Dataset *dataset : {dm->qprac, dm->ql4, dm->qspoz, dm->qurlop})
            dataset->open();
        host = std::make_unique<QWidget>();
        host->resize(1200, 700);
        page = new QWidget(host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->addWidget(page);
        staff = new StaffRegister(page, host.get());
        m_prac = std::make_unique<Tdodprac>(host.get());
        m_l4 = std::make_unique<Tdodl4>(host.get());
        m_spoz = std::make_unique<Tdodspoz>(host.get());
        m_urlop = std::make_unique<Tdodurlop>(host.get());
        dodprac = m_prac.get();
        dodl4 = m_l4.get();
        dodspoz = m_spoz.get();
        dodurlop = m_urlop.get();
        host->show();
        QApplication::setActiveWindow(host.get());
    }
    ~Staff() {
        m_urlop.reset();
        m_spoz.reset();
        m_l4.reset();
        m_prac.reset();
        host.reset();
        m_module.reset();
        dm = nullptr;
        dodprac = nullptr;
        dodl4 = nullptr;
        dodspoz = nullptr;
        dodurlop = nullptr;
        Clock::setCurrentDateTime({});
    }

    int transactions() const { return dm->Zkompd->transactionCount(); }
    QStringList fileRows(const QString &sql) const { return query(file, sql); }
    // Makes the employee with `id` current.
    void selectEmployee(int id) {
        for (int row = 0; row < dm->qprac->rowCount(); ++row)
            if (dm->qprac->value(row, dm->qprac->field(QStringLiteral("ID"))).toInt() == id) {
                dm->qprac->moveTo(row);
                return;
            }
        qWarning("no employee %d", id);
    }

    QString file;
    std::unique_ptr<QWidget> host;
    QWidget *page;
    StaffRegister *staff;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm> m_module;
    std::unique_ptr<Tdodprac> m_prac;
    std::unique_ptr<Tdodl4> m_l4;
    std::unique_ptr<Tdodspoz> m_spoz;
    std::unique_ptr<Tdodurlop> m_urlop;
};

} // namespace fixture
