#include "data/RowSnapshot.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/TableWriter.h"

#include <sqlite3.h>

namespace {

// A statement on the connection that is finalized however the block ends.
class Statement {
public:
    Statement(Connection *connection, const QString &sql)
        : m_connection(connection) {
        const int code = sqlite3_prepare_v2(connection->handle(), sql.toUtf8().constData(), -1,
                                            &m_stmt, nullptr);
        if (code != SQLITE_OK)
            connection->throwError(code);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *handle() const { return m_stmt; }
    // Steps once; true while there is a row.
    bool step() {
        const int code = sqlite3_step(m_stmt);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            m_connection->throwError(code);
        return false;
    }

private:
    Connection *m_connection;
    sqlite3_stmt *m_stmt = nullptr;
};

QString quoted(const QString &name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The rows of the dataset's own query whose `column` holds `value`; the query names the table
// and gives the columns in the order of the dataset's fields.
QString rowsWhere(const Dataset *dataset, const QString &column) {
    return QStringLiteral("SELECT * FROM (%1) WHERE %2 = ?").arg(dataset->sql(), quoted(column));
}

StoredValue columnValue(sqlite3_stmt *stmt, int column) {
    const int size = sqlite3_column_bytes(stmt, column);
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return StoredValue::number(static_cast<qint64>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return StoredValue::number(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return StoredValue::text(
            QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), size));
    case SQLITE_BLOB:
        return StoredValue::blob(
            QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)), size));
    default:
        return {};
    }
}

int keyFieldOf(Dataset *dataset) {
    TableWriter writer(dataset->connection(), dataset->name());
    writer.prepareFor(dataset->sql(), dataset->fields());
    return writer.autoNumberField();
}

bool isStored(Dataset *dataset, int keyField, qint64 key) {
    Statement exists(dataset->connection(),
                     rowsWhere(dataset, dataset->fields()[static_cast<size_t>(keyField)].name));
    sqlite3_bind_int64(exists.handle(), 1, key);
    return exists.step();
}

} // namespace

RowSnapshot RowSnapshot::ofCurrent(Dataset *dataset) {
    if (!dataset->isOpen() || dataset->recordCount() < 1 ||
        dataset->state() == Dataset::State::Inserting)
        return {};
    const int keyField = keyFieldOf(dataset);
    if (keyField < 0)
        return {};
    bool whole = false;
    const qint64 key = dataset->fieldValue(keyField).toLongLong(&whole);
    if (!whole)
        return {};
    return read(dataset, dataset->fields()[static_cast<size_t>(keyField)].name, key);
}

RowSnapshot RowSnapshot::ofRows(Dataset *dataset, const QString &column, qint64 value) {
    if (!dataset->isOpen())
        return {};
    return read(dataset, dataset->fields()[static_cast<size_t>(dataset->field(column))].name,
                value);
}

RowSnapshot RowSnapshot::read(Dataset *dataset, const QString &column, qint64 value) {
    RowSnapshot snapshot;
    snapshot.m_keyField = keyFieldOf(dataset);
    if (snapshot.m_keyField < 0)
        return snapshot;
    snapshot.m_dataset = dataset;
    Statement rows(dataset->connection(), rowsWhere(dataset, column));
    const int columns = sqlite3_column_count(rows.handle());
    if (columns != static_cast<int>(dataset->fields().size()))
        throw DbError(dataset->name() +
                      QStringLiteral(": kolumny tabeli nie są już takie jak na liście"));
    sqlite3_bind_int64(rows.handle(), 1, value);
    while (rows.step()) {
        std::vector<StoredValue> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(columnValue(rows.handle(), c));
        snapshot.m_rows.push_back(std::move(row));
    }
    return snapshot;
}

qint64 RowSnapshot::key(int row) const {
    return value(row, m_keyField).integer;
}

const StoredValue &RowSnapshot::value(int row, int field) const {
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(field)];
}

void RowSnapshot::restore(const std::vector<const RowSnapshot *> &snapshots) {
    Connection *connection = nullptr;
    for (const RowSnapshot *snapshot : snapshots)
        if (!snapshot->isEmpty())
            connection = snapshot->m_dataset->connection();
    if (!connection)
        return;
    sqlite3 *db = connection->handle();
    // A savepoint is a transaction of its own outside any other, and nests inside one.
    int code = sqlite3_exec(db, "SAVEPOINT restore_rows", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        connection->throwError(code);
    try {
        for (const RowSnapshot *snapshot : snapshots) {
            if (snapshot->isEmpty())
                continue;
            Dataset *dataset = snapshot->m_dataset;
            TableWriter writer(connection, dataset->name());
            writer.prepareFor(dataset->sql(), dataset->fields());
            for (int row = 0; row < static_cast<int>(snapshot->m_rows.size()); ++row)
                if (!isStored(dataset, snapshot->m_keyField, snapshot->key(row)))
                    writer.insert(snapshot->m_rows[static_cast<size_t>(row)]);
        }
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO restore_rows; RELEASE restore_rows", nullptr, nullptr,
                     nullptr);
        throw;
    }
    code = sqlite3_exec(db, "RELEASE restore_rows", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        const DbError failure = connection->error(code);
        sqlite3_exec(db, "ROLLBACK TO restore_rows; RELEASE restore_rows", nullptr, nullptr,
                     nullptr);
        throw failure;
    }
}
