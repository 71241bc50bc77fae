#pragma once

#include "tests/common/RawSql.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

// Database files of the tests that look after the files themselves (upgrades, copies, checks):
// made from a script, read back value by value, and damaged on purpose.
namespace dbfiles {

inline QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

inline QByteArray bytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Makes a database file from a script, in one transaction and without waiting for the disk.
inline void make(const QString &path, const QString &sql) {
    QFile::remove(path);
    if (!sqlExec(path, QStringLiteral("PRAGMA synchronous = OFF; BEGIN;\n%1\nCOMMIT;").arg(sql)))
        qFatal("cannot make %s", qPrintable(path));
}

// Every row of every table (but SQLite's own), in key order, each value with its storage class
// and its exact bytes: two dumps are equal only when the rows are byte for byte the same.
inline QMap<QString, QStringList> dump(const QString &path) {
    QMap<QString, QStringList> tables;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QStringList names = sqlRows(db,
                                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                     "'table' AND name NOT LIKE 'sqlite_%'"),
                                      QString());
    for (const QString &name : names) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql =
            QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        QStringList rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const QString column = QString::fromUtf8(sqlite3_column_name(stmt, c)) + u'=';
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    values << column + QStringLiteral("i:") +
                                  QString::number(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT: {
                    const double value = sqlite3_column_double(stmt, c);
                    QByteArray raw(sizeof value, Qt::Uninitialized);
                    std::memcpy(raw.data(), &value, sizeof value);
                    values << column + QStringLiteral("r:") + QString::fromLatin1(raw.toHex());
                    break;
                }
                case SQLITE_TEXT:
                    values << column + QStringLiteral("t:") +
                                  QString::fromUtf8(
                                      reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                      sqlite3_column_bytes(stmt, c));
                    break;
                case SQLITE_BLOB:
                    values << column + QStringLiteral("b:") +
                                  QString::fromLatin1(QByteArray(static_cast<const char *>(
                                                                     sqlite3_column_blob(stmt, c)),
                                                                 sqlite3_column_bytes(stmt, c))
                                                          .toHex());
                    break;
                default:
                    values << column + QStringLiteral("null");
                }
            }
            rows << values.join(u'|');
        }
        sqlite3_finalize(stmt);
        tables.insert(name, rows);
    }
    sqlite3_close(db);
    return tables;
}

// Keeps of each table's rows only the columns that `before` had: an upgrade adds columns.
inline QMap<QString, QStringList> restrictTo(const QMap<QString, QStringList> &after,
                                             const QMap<QString, QStringList> &before) {
    QMap<QString, QStringList> result;
    for (auto table = before.begin(); table != before.end(); ++table) {
        QStringList kept;
        const QStringList rows = after.value(table.key());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QStringList values;
            const QStringList wanted = table.value().value(r).split(u'|');
            for (const QString &value : rows[r].split(u'|')) {
                const QString column = value.section(u'=', 0, 0) + u'=';
                if (std::any_of(wanted.begin(), wanted.end(),
                                [&column](const QString &w) { return w.startsWith(column); }))
                    values << value;
            }
            kept << values.join(u'|');
        }
        result.insert(table.key(), kept);
    }
    return result;
}

inline qint64 integer(const QString &path, const QString &sql) {
    const QStringList rows = sqlRows(path, sql, QString());
    return rows.isEmpty() ? -1 : rows.first().toLongLong();
}

// Spoils the root page of a table: its page type becomes one that no page has, which
// `PRAGMA quick_check` finds while the file still opens.
inline void damage(const QString &path, const QString &table) {
    const qint64 pageSize = integer(path, QStringLiteral("PRAGMA page_size"));
    const qint64 root = integer(
        path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table));
    QFile file(path);
    if (root < 1 || !file.open(QIODevice::ReadWrite) || !file.seek((root - 1) * pageSize) ||
        file.write("\xFF\xFF\xFF\xFF", 4) != 4)
        qFatal("cannot damage %s", qPrintable(path));
}

} // namespace dbfiles
