#pragma once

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

    bool exec(const QString &sql) {
        char *error = nullptr;
        const int code = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (code != SQLITE_OK)
            qWarning("%s", error);
        sqlite3_free(error);
        return code == SQLITE_OK;
    }

    // The rows of a query, each as its values joined by "|" (NULL as "∅").
    QStringList rows(const QString &sql) {
        QStringList result;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            qWarning("%s", sqlite3_errmsg(m_db));
            return result;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                values << (text ? QString::fromUtf8(text) : QStringLiteral("∅"));
            }
            result << values.join(u'|');
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    QString m_path;
    sqlite3 *m_db = nullptr;
};
