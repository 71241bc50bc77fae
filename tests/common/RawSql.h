#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sqlite3.h>

// Runs `sql` (one or more statements) over the plain sqlite3 API; a failure is warned about.
inline bool sqlExec(sqlite3 *db, const QString &sql) {
    char *error = nullptr;
    const int code = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (code != SQLITE_OK)
        qWarning("%s", error);
    sqlite3_free(error);
    return code == SQLITE_OK;
}

inline bool sqlExec(const QString &path, const QString &sql) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const bool done = sqlExec(db, sql);
    sqlite3_close(db);
    return done;
}

// The rows of a query read over the plain sqlite3 API, each as its values joined by "|", so
// that tests check what the program did against the file itself. NULL shows as `nullMark`.
inline QStringList sqlRows(sqlite3 *db, const QString &sql, const QString &nullMark) {
    QStringList result;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        qWarning("%s", sqlite3_errmsg(db));
        return result;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            values << (text ? QString::fromUtf8(text) : nullMark);
        }
        result << values.join(u'|');
    }
    sqlite3_finalize(stmt);
    return result;
}

inline QStringList sqlRows(const QString &path, const QString &sql, const QString &nullMark) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QStringList rows = sqlRows(db, sql, nullMark);
    sqlite3_close(db);
    return rows;
}

// Holds an exclusive lock on a database file from a connection of its own while it lives, so
// that the program's writes fail with "database is locked".
class FileLock {
public:
    explicit FileLock(const QString &path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlExec(m_db, QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~FileLock() {
        sqlExec(m_db, QStringLiteral("ROLLBACK"));
        sqlite3_close(m_db);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    sqlite3 *m_db = nullptr;
};
