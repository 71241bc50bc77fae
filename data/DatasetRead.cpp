#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/DbError.h"

#include <algorithm>

// Reading: opening a query into the row store, the values of the rows, and the detail
// rows that follow their master, filtered in memory.

int Dataset::fieldIndex(const QString &name) const {
    return m_fieldByName.value(name.toLower(), -1);
}

int Dataset::field(const QString &name) const {
    const int index = fieldIndex(name);
    if (index < 0)
        fail(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

// Prepares a query that must hold exactly one statement and binds its parameters as texts.
std::unique_ptr<DriverStatement> Dataset::prepareQuery(const QString &sql,
                                                       const QStringList &parameters) {
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("SQL Query is empty"));
    m_connection->connect();
    std::unique_ptr<DriverStatement> stmt = m_connection->driver()->prepare(sql);
    for (int i = 0; i < parameters.size() && i < stmt->parameterCount(); ++i)
        stmt->bind(i + 1, StoredValue::text(parameters[i].toUtf8()));
    return stmt;
}

// Adds the value of `column` of the statement's current row as the next value of the row.
void Dataset::addColumn(PackedRow::Builder &builder, DriverStatement &stmt, int column,
                        const Field &field) {
    StoredValue stored;
    switch (stmt.columnType(column)) {
    case StoredValue::Type::Null:
        builder.addNull();
        return;
    case StoredValue::Type::Integer:
        // Its decimal text would read back as the same number.
        if (field.isInteger()) {
            builder.addInteger(stmt.columnInteger(column));
            return;
        }
        stored = StoredValue::number(stmt.columnInteger(column));
        break;
    case StoredValue::Type::Real:
        stored = StoredValue::number(stmt.columnReal(column));
        break;
    case StoredValue::Type::Text:
        stored.type = StoredValue::Type::Text;
        break;
    case StoredValue::Type::Blob:
        stored.type = StoredValue::Type::Blob;
        break;
    }
    const std::string_view bytes = stmt.columnBytes(column);
    if (stored.type == StoredValue::Type::Text || stored.type == StoredValue::Type::Blob)
        stored.bytes = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    builder.addRead(stored, bytes);
}

// Reads every row of a prepared query; `hasRow` is the result of a first step already taken.
void Dataset::readRows(DriverStatement &stmt, bool hasRow) {
    const int columns = stmt.columnCount();
    m_fields.clear();
    m_fieldByName.clear();
    for (int c = 0; c < columns; ++c) {
        m_fields.push_back(Field::fromDeclaredType(stmt.columnName(c), stmt.declaredType(c)));
        m_fieldByName.insert(m_fields.back().name.toLower(), c);
    }
    try {
        m_store = readStore(stmt, hasRow);
    } catch (const DbError &) {
        m_fields.clear();
        m_fieldByName.clear();
        throw;
    }
}

// The rows of a query by the dataset's fields, from the step already taken.
std::vector<PackedRow::Ptr> Dataset::readStore(DriverStatement &stmt, bool hasRow) const {
    const int columns = static_cast<int>(m_fields.size());
    std::vector<PackedRow::Ptr> store;
    PackedRow::Builder builder(m_fields);
    for (; hasRow; hasRow = stmt.step()) {
        for (int c = 0; c < columns; ++c)
            addColumn(builder, stmt, c, m_fields[static_cast<size_t>(c)]);
        store.push_back(builder.finish());
    }
    return store;
}

void Dataset::open() {
    if (isOpen())
        return;
    std::unique_ptr<DriverStatement> stmt = prepareQuery(m_sql, m_parameters);
    const bool hasRow = stmt->step();
    openFrom(*stmt, hasRow);
}

void Dataset::openFrom(DriverStatement &stmt, bool hasRow) {
    readRows(stmt, hasRow);
    std::vector<int> linkFields;
    for (const QString &name : m_linkFieldNames) {
        const int index = fieldIndex(name);
        if (index < 0) {
            m_store.clear();
            m_fields.clear();
            m_fieldByName.clear();
            fail(QStringLiteral("Field '%1' not found").arg(name));
        }
        linkFields.push_back(index);
    }
    if (m_master)
        m_link.emplace(m_fields, std::move(linkFields), m_master->dataset(), m_masterFieldNames);
    m_writer.reset();
    m_state = State::Browsing;
    refilter(false);
    emit stateChanged(m_state);
    detailsAfterChange();
}

// Closing drops whatever is pending, here and in the details, and writes nothing: a record
// pending in a grid when the program ends is not saved.
void Dataset::close() {
    if (!isOpen())
        return;
    for (DataSource *source : m_sources)
        for (Dataset *detail : source->details())
            detail->dropPending();
    emit aboutToBeReset();
    m_state = State::Closed;
    m_visible.clear();
    m_store.clear();
    m_fields.clear();
    m_fieldByName.clear();
    m_pending.clear();
    m_modified = false;
    m_link.reset();
    m_writer.reset();
    m_cursor = -1;
    emit reset();
    emit currentChanged(-1);
    emit stateChanged(m_state);
    detailsAfterChange();
}

void Dataset::reopen(const QString &sql, const QStringList &parameters) {
    close();
    m_sql = sql;
    m_parameters = parameters;
    std::unique_ptr<DriverStatement> stmt = prepareQuery(m_sql, m_parameters);
    const bool hasRow = stmt->step();
    // A query changes nothing, so its rows are read on from the step already taken rather than
    // by running the whole query a second time.
    if (stmt->isReadOnly()) {
        openFrom(*stmt, hasRow);
        return;
    }
    stmt->reset();
    stmt.reset();
    open();
}

int Dataset::recordCount() const {
    requireOpen();
    return static_cast<int>(m_visible.size());
}

int Dataset::rowCount() const {
    return static_cast<int>(m_visible.size()) + (m_state == State::Inserting ? 1 : 0);
}

const char *Dataset::displayRow(int row) const {
    if (m_state == State::Inserting) {
        if (row == m_insertRow)
            return nullptr;
        if (row > m_insertRow)
            --row;
    }
    return m_visible[static_cast<size_t>(row)];
}

QVariant Dataset::value(int row, int field) const {
    if (row < 0 || row >= rowCount() || field < 0 || field >= static_cast<int>(m_fields.size()))
        return {};
    if ((m_state == State::Inserting && row == m_insertRow) ||
        (m_state == State::Editing && row == m_cursor))
        return m_pending[static_cast<size_t>(field)];
    return PackedRow::value(displayRow(row), m_fields, field);
}

QVariant Dataset::fieldValue(const QString &name) const {
    return fieldValue(field(name));
}

QVariant Dataset::fieldValue(int field) const {
    return value(m_cursor, field);
}

void Dataset::detailsBeforeChange() {
    for (DataSource *source : m_sources)
        for (Dataset *detail : source->details())
            detail->masterAboutToChange();
}

void Dataset::detailsAfterChange() {
    for (DataSource *source : m_sources)
        for (Dataset *detail : source->details())
            detail->masterChanged();
}

void Dataset::masterAboutToChange() {
    if (isOpen())
        checkBrowseMode();
}

void Dataset::masterChanged() {
    if (!isOpen())
        return;
    checkBrowseMode();
    const State masterState = m_master->dataset()->state();
    if ((masterState != State::Inserting && masterState != State::Editing) || masterIsNew())
        refilter(true);
}

bool Dataset::masterIsNew() const {
    return m_storesMasterFirst && m_master && m_master->dataset()->state() == State::Inserting;
}

bool Dataset::passesFilter(const char *row) const {
    if (masterIsNew())
        return false;
    return !m_link || !m_master->dataset()->isOpen() || m_link->passes(row);
}

void Dataset::linksChanged() {
    if (m_link)
        m_link->invalidate();
}

void Dataset::refilter(bool keepCurrent, const char *preferred) {
    if (!isOpen())
        return;
    const int position = m_cursor;
    const char *current = keepCurrent && m_cursor >= 0 && m_state == State::Browsing
                              ? m_visible[static_cast<size_t>(m_cursor)]
                              : preferred;
    emit aboutToBeReset();
    m_visible.clear();
    const bool filtered = m_master && m_master->dataset()->isOpen();
    // A master not stored yet has no rows of its own.
    const bool none = masterIsNew();
    const std::vector<Row> *linked = filtered && !none ? m_link->rowsOfMaster(m_store) : nullptr;
    if (linked) {
        m_visible = *linked;
    } else if (!none) {
        m_visible.reserve(m_store.size());
        for (const PackedRow::Ptr &stored : m_store)
            if (!filtered || passesFilter(stored.get()))
                m_visible.push_back(stored.get());
    }
    int row = m_visible.empty() ? -1 : 0;
    if (current) {
        const auto it = std::find(m_visible.begin(), m_visible.end(), current);
        if (it != m_visible.end())
            row = static_cast<int>(it - m_visible.begin());
    } else if (m_refreshing && row >= 0) {
        row = std::clamp(position, 0, static_cast<int>(m_visible.size()) - 1);
    }
    m_cursor = row;
    emit reset();
    emit currentChanged(row);
    detailsAfterChange();
}
