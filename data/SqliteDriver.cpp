#include "data/SqliteDriver.h"

#include "data/ChangeFeed.h"

#include <sqlite3.h>

namespace {

class SqliteStatement : public DriverStatement {
public:
    SqliteStatement(SqliteDriver &driver, sqlite3_stmt *stmt)
        : m_driver(driver)
        , m_stmt(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    int parameterCount() const override { return sqlite3_bind_parameter_count(m_stmt); }

    void bind(int index, const StoredValue &value) override {
        const auto size = static_cast<int>(value.bytes.size());
        switch (value.type) {
        case StoredValue::Type::Null:
            sqlite3_bind_null(m_stmt, index);
            break;
        case StoredValue::Type::Integer:
            sqlite3_bind_int64(m_stmt, index, value.integer);
            break;
        case StoredValue::Type::Real:
            sqlite3_bind_double(m_stmt, index, value.real);
            break;
        case StoredValue::Type::Text:
            sqlite3_bind_text(m_stmt, index, value.bytes.constData(), size, SQLITE_TRANSIENT);
            break;
        case StoredValue::Type::Blob:
            sqlite3_bind_blob(m_stmt, index, value.bytes.constData(), size, SQLITE_TRANSIENT);
            break;
        }
    }

    bool step() override {
        const int code = sqlite3_step(m_stmt);
        if (code == SQLITE_ROW)
            return true;
        if (code == SQLITE_DONE)
            return false;
        const DbError failure = m_driver.error(code);
        sqlite3_reset(m_stmt);
        throw failure;
    }

    void reset() override { sqlite3_reset(m_stmt); }
    bool isReadOnly() const override { return sqlite3_stmt_readonly(m_stmt) != 0; }
    int columnCount() const override { return sqlite3_column_count(m_stmt); }

    QString columnName(int column) const override {
        return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
    }

    QString declaredType(int column) const override {
        const char *decl = sqlite3_column_decltype(m_stmt, column);
        return decl ? QString::fromUtf8(decl) : QString();
    }

    StoredValue::Type columnType(int column) const override {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return StoredValue::Type::Null;
        case SQLITE_INTEGER:
            return StoredValue::Type::Integer;
        case SQLITE_FLOAT:
            return StoredValue::Type::Real;
        case SQLITE_TEXT:
            return StoredValue::Type::Text;
        default:
            return StoredValue::Type::Blob;
        }
    }

    qint64 columnInteger(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    double columnReal(int column) const override { return sqlite3_column_double(m_stmt, column); }

    std::string_view columnBytes(int column) const override {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return {text ? text : "", static_cast<size_t>(sqlite3_column_bytes(m_stmt, column))};
    }

private:
    SqliteDriver &m_driver;
    sqlite3_stmt *m_stmt;
};

QString columnText(sqlite3_stmt *stmt, int column) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

SqliteDriver::SqliteDriver(QString path)
    : m_path(std::move(path)) {}

SqliteDriver::~SqliteDriver() {
    close();
}

void SqliteDriver::open() {
    if (isOpen())
        return;
    sqlite3 *db = nullptr;
    // The program reaches a connection from one thread only, so sqlite3 need not lock it at
    // every call: reading a column is several calls a row.
    const int opened =
        sqlite3_open_v2(m_path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (!db)
        throw DbError(QStringLiteral("SQL Error: out of memory"));
    m_db = db;
    // A file that cannot be opened is reported as the first statement on it would report it.
    if (opened != SQLITE_OK) {
        const DbError failure = error(opened);
        sqlite3_close(db);
        m_db = nullptr;
        throw failure;
    }
    try {
        execute(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
        execute(QStringLiteral("PRAGMA show_datatypes = ON"));
    } catch (const DbError &) {
        sqlite3_close(db);
        m_db = nullptr;
        throw;
    }
}

void SqliteDriver::close() {
    if (!m_db)
        return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::unique_ptr<DriverStatement> SqliteDriver::prepare(const QString &sql) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    int code =
        sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail);
    if (code != SQLITE_OK)
        throw error(code);
    if (!stmt)
        throw DbError(QStringLiteral("SQL Query is empty"));
    sqlite3_stmt *more = nullptr;
    code = sqlite3_prepare_v2(m_db, tail, -1, &more, nullptr);
    if (code != SQLITE_OK || more) {
        sqlite3_finalize(more);
        sqlite3_finalize(stmt);
        throw DbError(QStringLiteral("Cannot execute more then one query"));
    }
    return std::make_unique<SqliteStatement>(*this, stmt);
}

void SqliteDriver::execute(const QString &sql) {
    char *handedBack = nullptr;
    const int code = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &handedBack);
    if (code != SQLITE_OK) {
        const DbError failure = error(code, handedBack);
        sqlite3_free(handedBack);
        throw failure;
    }
}

qint64 SqliteDriver::changes() const {
    return sqlite3_changes(m_db);
}

qint64 SqliteDriver::lastInsertedKey() const {
    return sqlite3_last_insert_rowid(m_db);
}

std::vector<TableColumn> SqliteDriver::tableColumns(const QString &table) {
    std::vector<TableColumn> result;
    const QString pragma = QStringLiteral("PRAGMA %1 table_info('%2')")
                               .arg(QString(), QString(table).replace(u'\'', QStringLiteral("''")));
    sqlite3_stmt *stmt = nullptr;
    int code = sqlite3_prepare_v2(m_db, pragma.toUtf8().constData(), -1, &stmt, nullptr);
    if (code != SQLITE_OK)
        throw error(code);
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        result.push_back({columnText(stmt, 1), columnText(stmt, 2), columnText(stmt, 4),
                          sqlite3_column_type(stmt, 4) != SQLITE_NULL, sqlite3_column_int(stmt, 5),
                          false});
    }
    sqlite3_finalize(stmt);
    if (code != SQLITE_DONE)
        throw error(code);
    // SQLite numbers the row of the first key column when its type is exactly INTEGER.
    TableColumn *first = nullptr;
    for (TableColumn &column : result)
        if (column.primaryKey == 1)
            first = &column;
    if (first) {
        QString type = first->declaredType.toUpper();
        type = type.left(type.indexOf(u'(')).trimmed();
        first->autoNumber = type == QLatin1String("INTEGER");
    }
    return result;
}

DbError SqliteDriver::error(int code, const char *handedBack) {
    QString message;
    if (handedBack && *handedBack)
        message = QString::fromUtf8(handedBack);
    else
        message = QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral(": ") +
                  QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
    m_lastCode = code;
    m_lastError = QStringLiteral("SQL Error: ") + message;
    return DbError(m_lastError);
}

// One program per data folder: nobody else writes the file.
std::unique_ptr<ChangeFeed> SqliteDriver::changeFeed() {
    return nullptr;
}

bool SqliteDriver::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}
