#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// A database file opened for the data store's own care of its files (checks, copies, schema
// upgrades), apart from the connections of the datasets. Closed when it goes; every failure is
// thrown as a DbError with "SQL Error: " and SQLite's description.
class SqliteFile {
public:
    // ReadWrite never makes a missing file; Create makes it empty.
    enum class Mode { ReadWrite, Create };

    SqliteFile(const QString &path, Mode mode);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

    // Runs one or more statements.
    void exec(const QString &sql);
    // The first column of every row of a query, as text (NULL as an empty text).
    QStringList column(const QString &sql);
    // Every row of a query, each value as text (NULL as an empty text).
    QList<QStringList> rows(const QString &sql);
    // The first column of a query's first row as a whole number; 0 without a row.
    qint64 integer(const QString &sql);

    // What `PRAGMA quick_check` (or another check pragma) finds: empty when the file is sound.
    // A file too damaged to be read at all gives SQLite's message.
    QString damage(const QString &checkPragma = QStringLiteral("PRAGMA quick_check"));

    // A name quoted for SQL: the name between double quotes, each double quote doubled.
    static QString quoted(const QString &name);

private:
    [[noreturn]] void fail(int code) const;

    QString m_path;
    sqlite3 *m_db = nullptr;
};
