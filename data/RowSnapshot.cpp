#include "data/RowSnapshot.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/TableWriter.h"

#include "data/Driver.h"

#include <optional>

namespace {

Driver *driverOf(Connection *connection) {
    connection->connect();
    return connection->driver();
}

// The rows of the dataset's own query whose `column` holds `value`; the query names the table
// and gives the columns in the order of the dataset's fields.
QString rowsWhere(const Dataset *dataset, const QString &column) {
    Driver *driver = driverOf(dataset->connection());
    return QStringLiteral("SELECT * FROM (%1) AS rows_of_table WHERE %2 = %3")
        .arg(dataset->sql(), driver->identifier(column), driver->parameter(1));
}

StoredValue columnValue(const DriverStatement &stmt, int column) {
    switch (stmt.columnType(column)) {
    case StoredValue::Type::Integer:
        return StoredValue::number(stmt.columnInteger(column));
    case StoredValue::Type::Real:
        return StoredValue::number(stmt.columnReal(column));
    case StoredValue::Type::Text: {
        const std::string_view bytes = stmt.columnBytes(column);
        return StoredValue::text(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    case StoredValue::Type::Blob: {
        const std::string_view bytes = stmt.columnBytes(column);
        return StoredValue::blob(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    default:
        return {};
    }
}

int keyFieldOf(Dataset *dataset) {
    TableWriter writer(dataset->connection(), dataset->name());
    writer.prepareFor(dataset->sql(), dataset->fields());
    return writer.autoNumberField();
}

// The row of the table that holds `key`, as the file holds it; none when no row does.
std::optional<std::vector<StoredValue>> storedRow(Dataset *dataset, int keyField, qint64 key) {
    const auto stored =
        driverOf(dataset->connection())
            ->prepare(rowsWhere(dataset, dataset->fields()[static_cast<size_t>(keyField)].name));
    stored->bind(1, StoredValue::number(key));
    if (!stored->step())
        return std::nullopt;
    std::vector<StoredValue> row;
    for (int column = 0; column < stored->columnCount(); ++column)
        row.push_back(columnValue(*stored, column));
    return row;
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
    const auto rows = driverOf(dataset->connection())->prepare(rowsWhere(dataset, column));
    const int columns = rows->columnCount();
    if (columns != static_cast<int>(dataset->fields().size()))
        throw DbError(dataset->name() +
                      QStringLiteral(": kolumny tabeli nie są już takie jak na liście"));
    rows->bind(1, StoredValue::number(value));
    while (rows->step()) {
        std::vector<StoredValue> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(columnValue(*rows, c));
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
    // The data store keeps no engine transaction open between commands, so the rows go back in
    // one of their own: all of them or none.
    Driver *driver = driverOf(connection);
    driver->begin();
    try {
        for (const RowSnapshot *snapshot : snapshots) {
            if (snapshot->isEmpty())
                continue;
            Dataset *dataset = snapshot->m_dataset;
            TableWriter writer(connection, dataset->name());
            writer.prepareFor(dataset->sql(), dataset->fields());
            for (int row = 0; row < static_cast<int>(snapshot->m_rows.size()); ++row) {
                const std::vector<StoredValue> &kept = snapshot->m_rows[static_cast<size_t>(row)];
                const std::optional<std::vector<StoredValue>> stored =
                    storedRow(dataset, snapshot->m_keyField, snapshot->key(row));
                // A row already back as it was (an earlier try whose answer was lost) is left;
                // a key that another row has taken meanwhile stops the whole restore, which
                // would otherwise hand this record's details to that row.
                if (!stored)
                    writer.insert(kept);
                else if (*stored != kept)
                    throw DbError(QStringLiteral("identyfikator %1 w tabeli %2 jest już zajęty "
                                                 "przez inny wpis")
                                      .arg(snapshot->key(row))
                                      .arg(writer.table()));
            }
        }
        driver->commit();
    } catch (...) {
        try {
            driver->rollback();
        } catch (const DbError &) {
            // The first failure is the one the user is told.
        }
        throw;
    }
}
