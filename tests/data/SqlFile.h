#pragma once

#include "tests/common/RawSql.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <sqlite3.h>

// A database file of a test, written and read over the plain sqlite3 API so that what the
// data store did is checked against the file itself.
class SqlFile {
public:
    explicit SqlFile(const QString &path)
        : m_path(path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
    }
    ~SqlFile() { sqlite3_close(m_db); }
    SqlFile(const SqlFile &) = delete;
    SqlFile &operator=(const SqlFile &) = delete;

    sqlite3 *handle() const { return m_db; }

    bool exec(const QString &sql) { return sqlExec(m_db, sql); }

    // The rows of a query, each as its values joined by "|" (NULL as "∅").
    QStringList rows(const QString &sql) { return sqlRows(m_db, sql, QStringLiteral("∅")); }

private:
    QString m_path;
    sqlite3 *m_db = nullptr;
};
