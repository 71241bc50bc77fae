#pragma once

#include "data/Dataset.h"
#include "data/Tdm.h"
#include "documents/DocumentLibrary.h"
#include "documents/Tszukajdok.h"
#include "tests/common/ModalWatch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

// A program folder in a temporary directory with the two document bases, a host window with
// the six working pages, and the document library built into pages 0 and 5.
namespace fixture {

// The main base. Names are inserted out of alphabetical order, so an unsorted list shows.
// Row 8 has no folder and row 9 no name; the table allows NULLs, as old bases do.
inline const char *mainBase = R"sql(
CREATE TABLE dokumenty (id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(200),
                        patch VARCHAR(255));
INSERT INTO dokumenty (id, nazwa, patch) VALUES
  (1, 'Umowa o pracę.rtf', 'Kadry\Umowy\'),
  (2, 'Wniosek urlopowy.rtf', 'Kadry\Urlopy\'),
  (3, 'Karta szkolenia wstępnego.rtf', 'BHP\Szkolenia\'),
  (4, 'Ocena ryzyka.rtf', 'bhp\Ocena ryzyka\'),
  (5, 'Żółta kartka.rtf', 'Żywność\'),
  (6, 'żółw.rtf', 'żywność\'),
  (7, 'Raport 100%.rtf', 'Raporty 100%\'),
  (8, 'Bez folderu.rtf', NULL),
  (9, NULL, 'Kadry\'),
  (10, 'Plik w korzeniu.rtf', ''),
  (11, 'Stary dokument #1.rtf', 'Archiwum 2019\');
)sql";

inline const char *instructionBase = R"sql(
CREATE TABLE dokumenty (id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(200),
                        patch VARCHAR(255));
INSERT INTO dokumenty (id, nazwa, patch) VALUES
  (1, 'Kontrola PIP.rtf', 'Państwowa Inspekcja Pracy\'),
  (2, 'Maszyny.rtf', 'BHP\Maszyny\'),
  (3, 'Gaśnice.rtf', 'Instrukcje BHP i PPOŻ\'),
  (4, 'Okresowe biurowe.rtf', 'szkolenia\Okresowe\Pracownicy biurowi\'),
  (5, 'Wstępne.rtf', 'Szkolenia\Wstępne\'),
  (6, 'Ewakuacja.rtf', 'instrukcje bhp i ppoż\');
)sql";

inline void makeDatabase(const QString &path, const char *sql) {
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(code == SQLITE_OK, qPrintable(message));
}

// How many rows `table` of the database file at `path` has.
inline int rowsInFile(const QString &path) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from dokumenty", -1, &stmt, nullptr);
    const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

// The `id` of every listed row, in list order.
inline QList<int> ids(const Dataset *documents) {
    QList<int> result;
    const int field = documents->field(QStringLiteral("id"));
    for (int row = 0; row < documents->rowCount(); ++row)
        result.append(documents->value(row, field).toInt());
    return result;
}

struct Documents {
    Documents() {
        QDir(folder.path()).mkpath(QStringLiteral("db"));
        makeDatabase(folder.filePath(QStringLiteral("db/varnel.db")), mainBase);
        makeDatabase(folder.filePath(QStringLiteral("db/kompdinst.db")), instructionBase);
        dm = &module;
        module.setDatabaseFolder(folder.path());
        module.qdok->open();
        module.qkompdinst->open();
        for (int i = 0; i < 6; ++i)
            host.addTab(new QWidget, QString::number(i));
        host.setCurrentIndex(1);
        library = std::make_unique<DocumentLibrary>(
            host.widget(0), host.widget(5), [this](int page) { host.setCurrentIndex(page); });
        library->setProgramFolder(folder.path());
        szukajdok = &search;
        host.resize(900, 600);
        host.show();
    }
    ~Documents() {
        library.reset();
        szukajdok = nullptr;
        dm = nullptr;
    }

    QString mainBasePath() const { return folder.filePath(QStringLiteral("db/varnel.db")); }

    QTemporaryDir folder;
    Tdm module;
    QTabWidget host;
    Tszukajdok search;
    std::unique_ptr<DocumentLibrary> library;
};

} // namespace fixture
