#pragma once

#include <QDate>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// Large database files for the benchmarks, written over the plain sqlite3 API.

inline void benchExec(sqlite3 *db, const std::string &sql) {
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::abort();
    }
}

// A document list shaped like the bundled ones: the folders taken in turn, and names made of a
// form's name and a number.
inline void writeDocumentBase(const QString &path, int count,
                              const std::vector<std::string> &folders,
                              const std::vector<std::string> &forms, unsigned seed) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    benchExec(db, "CREATE TABLE dokumenty (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " nazwa VARCHAR(200) NOT NULL, patch VARCHAR(255) NOT NULL); BEGIN;");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO dokumenty (nazwa, patch) VALUES (?, ?)", -1, &insert,
                       nullptr);
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const std::string name = forms[random() % forms.size()] + " nr " +
                                 std::to_string(random() % 900000 + 100000) + ".rtf";
        const std::string &folder = folders[static_cast<size_t>(i) % folders.size()];
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, folder.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    benchExec(db, "COMMIT; CREATE INDEX dokumenty_nazwa ON dokumenty (nazwa);");
    sqlite3_close(db);
}

// A new staff file at `path` with the bundled schema (`schemaPath`) and no rows; the caller
// closes the handle.
inline sqlite3 *newStaffFile(const QString &path, const QString &schemaPath) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    QFile schema(schemaPath);
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(schemaPath));
        std::abort();
    }
    benchExec(db, schema.readAll().toStdString());
    return db;
}

// A staff file with the bundled schema (`schemaPath`) and the rows of a large firm: `employees`
// employees and `entriesPerKind` sick-leave, lateness and leave entries each, belonging to random
// employees and dated at random over the years 2018 to 2026, absences up to three weeks long.
inline void writeLargeStaffFile(const QString &path, const QString &schemaPath, int employees,
                                int entriesPerKind) {
    sqlite3 *db = newStaffFile(path, schemaPath);
    benchExec(db, "BEGIN");
    std::mt19937 random(2019);
    std::uniform_int_distribution<int> employee(1, employees);
    std::uniform_int_distribution<int> day(0, 3000);
    std::uniform_int_distribution<int> length(0, 20);
    const auto sqlDate = [](int offset) {
        return QDate(2018, 1, 1)
            .addDays(offset)
            .toString(QStringLiteral("''yyyy-MM-dd''"))
            .toStdString();
    };
    const auto date = [&] { return sqlDate(day(random)); };
    // A first and a last day up to three weeks apart.
    const auto span = [&] {
        const int first = day(random);
        return sqlDate(first) + ", " + sqlDate(first + length(random));
    };
    for (int id = 1; id <= employees; ++id)
        benchExec(db, "INSERT INTO pracownicy (NAZWISKOIMIE, forma, DATAZAT, URLOP) VALUES "
                      "('Pracownik " +
                          std::to_string(id) + "', 'Stanowisko', " + date() + ", 26)");
    for (int n = 0; n < entriesPerKind; ++n) {
        benchExec(db, "INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES (" +
                          std::to_string(employee(random)) + ", " + span() + ")");
        benchExec(db, "INSERT INTO spoznienia (IDPrac, DATA, OPIS) VALUES (" +
                          std::to_string(employee(random)) + ", " + date() + ", 'Spóźnienie')");
        benchExec(db, "INSERT INTO urlopy (IDPrac, od, do) VALUES (" +
                          std::to_string(employee(random)) + ", " + span() + ")");
    }
    benchExec(db, "COMMIT");
    sqlite3_close(db);
}
