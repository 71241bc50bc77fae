#pragma once

#include <QDir>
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

// A new db/kadrel.db below `programFolder`, made from the schema script at `schema`; the caller
// closes the handle.
inline sqlite3 *newStaffDatabase(const QString &programFolder, const QString &schema) {
    QDir(programFolder).mkpath(QStringLiteral("db"));
    sqlite3 *db = nullptr;
    sqlite3_open(QDir(programFolder).filePath(QStringLiteral("db/kadrel.db")).toUtf8().constData(),
                 &db);
    QFile script(schema);
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(schema));
        std::abort();
    }
    benchExec(db, script.readAll().toStdString());
    return db;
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
