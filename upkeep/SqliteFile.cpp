#include "upkeep/SqliteFile.h"

#include "data/DbError.h"

#include <sqlite3.h>

SqliteFile::SqliteFile(const QString &path, Mode mode)
    : m_path(path) {
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (code != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(QStringLiteral("SQL Error: ") + message);
    }
}

SqliteFile::~SqliteFile() {
    sqlite3_close_v2(m_db);
}

void SqliteFile::fail(int code) const {
    const QString brief = QString::fromUtf8(sqlite3_errstr(code));
    const QString latest = QString::fromUtf8(sqlite3_errmsg(m_db));
    throw DbError(QStringLiteral("SQL Error: ") + brief +
                  (latest == brief ? QString() : QStringLiteral(": ") + latest));
}

void SqliteFile::exec(const QString &sql) {
    char *handedBack = nullptr;
    const int code = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &handedBack);
    if (code == SQLITE_OK)
        return;
    const QString message =
        handedBack ? QString::fromUtf8(handedBack) : QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_free(handedBack);
    throw DbError(QStringLiteral("SQL Error: ") + message);
}

QList<QStringList> SqliteFile::rows(const QString &sql) {
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr);
    if (code != SQLITE_OK)
        fail(code);
    QList<QStringList> rows;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            row << QString::fromUtf8(text ? text : "");
        }
        rows << row;
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE)
        fail(code);
    return rows;
}

QStringList SqliteFile::column(const QString &sql) {
    QStringList values;
    for (const QStringList &row : rows(sql))
        values << row.value(0);
    return values;
}

qint64 SqliteFile::integer(const QString &sql) {
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr);
    if (code != SQLITE_OK)
        fail(code);
    qint64 value = 0;
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        fail(code);
    return value;
}

QString SqliteFile::damage(const QString &checkPragma) {
    QStringList findings;
    try {
        findings = column(checkPragma);
    } catch (const DbError &error) {
        return error.message();
    }
    if (findings == QStringList{QStringLiteral("ok")})
        return {};
    // The findings without the line that only names the schema they were found in.
    QStringList lines = findings.join(u'\n').split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("***")); });
    return lines.isEmpty() ? QStringLiteral("no answer") : lines.join(QStringLiteral("; "));
}

QString SqliteFile::quoted(const QString &name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}
