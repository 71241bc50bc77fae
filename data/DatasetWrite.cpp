#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/DbError.h"

#include <algorithm>

// The write path: a posted or deleted row goes to the database, then into the row store.

namespace {

const QString ChangedElsewhere =
    QStringLiteral("Ten rekord zmienił w międzyczasie inny użytkownik. Dane zostały odczytane "
                   "ponownie — wprowadź zmianę jeszcze raz.");
const QString DeletedElsewhere =
    QStringLiteral("Ten rekord usunął w międzyczasie inny użytkownik.");

bool isNull(const QVariant &value) {
    return !value.isValid() || value.isNull();
}

bool same(const QVariant &a, const QVariant &b) {
    return isNull(a) ? isNull(b) : !isNull(b) && a == b;
}

// An empty text value is kept as NULL where the file would store it so.
QVariant normalized(const QVariant &value, const Field &field) {
    if ((field.kind == FieldKind::Memo && value.toString().isEmpty()) ||
        (field.kind == FieldKind::Blob && value.toByteArray().isEmpty()))
        return {};
    return value;
}

std::vector<StoredValue> storedValues(const char *row, const std::vector<Field> &fields) {
    std::vector<StoredValue> result;
    result.reserve(fields.size());
    for (int i = 0; i < static_cast<int>(fields.size()); ++i)
        result.push_back(PackedRow::stored(row, fields, i));
    return result;
}

} // namespace

void Dataset::prepareWriter() {
    if (!m_writer.isPrepared())
        m_writer.prepareFor(m_sql, m_fields);
}

size_t Dataset::storeIndexOf(const char *row) const {
    for (size_t i = 0; i < m_store.size(); ++i)
        if (m_store[i].get() == row)
            return i;
    return m_store.size();
}

void Dataset::postInsert() {
    prepareWriter();
    std::vector<QVariant> values = m_pending;
    m_writer.applyDefaults(values);
    std::vector<StoredValue> stored;
    stored.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = normalized(values[i], m_fields[i]);
        stored.push_back(m_fields[i].toStored(values[i]));
    }
    const std::optional<TableWriter::MasterRow> master = masterRow();
    m_writer.insert(stored, master ? &*master : nullptr);
    const int autoNumber = m_writer.autoNumberField();
    if (autoNumber >= 0 && (isNull(values[static_cast<size_t>(autoNumber)]) ||
                            values[static_cast<size_t>(autoNumber)].toLongLong() == 0)) {
        values[static_cast<size_t>(autoNumber)] = m_fields[static_cast<size_t>(autoNumber)].convert(
            static_cast<qlonglong>(m_writer.insertedKey()));
    }
    PackedRow::Ptr packed = PackedRow::pack(m_fields, values);
    Row row = packed.get();
    const bool before = !m_appending && m_insertRow < static_cast<int>(m_visible.size());
    const size_t at =
        before ? storeIndexOf(m_visible[static_cast<size_t>(m_insertRow)]) : m_store.size();
    m_store.insert(m_store.begin() + static_cast<std::ptrdiff_t>(at), std::move(packed));
    linksChanged();
    m_pending.clear();
    m_modified = false;
    const int insertRow = m_insertRow;
    if (passesFilter(row)) {
        m_visible.insert(m_visible.begin() + insertRow, row);
        m_state = State::Browsing;
        emit rowChanged(insertRow);
    } else {
        emit rowAboutToBeRemoved(insertRow);
        m_state = State::Browsing;
        emit rowRemoved(insertRow);
        m_cursor = -2;
        setCursor(std::min(m_cursorBeforeInsert, static_cast<int>(m_visible.size()) - 1));
    }
}

// Every column is written, but one whose value the edit left as it was read goes back exactly
// as the file held it: a kind that cannot hold it (a rounded REAL, an integer in a text
// column, a date with a time of day) would otherwise change it on the way.
void Dataset::postEdit() {
    prepareWriter();
    const size_t current = static_cast<size_t>(m_cursor);
    const char *old = m_visible[current];
    const std::vector<StoredValue> stored = storedValues(old, m_fields);
    std::vector<StoredValue> written(m_fields.size());
    PackedRow::Builder builder(m_fields);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const int column = static_cast<int>(i);
        const QVariant before = PackedRow::value(old, m_fields, column);
        if (same(m_pending[i], before)) {
            written[i] = stored[i];
            builder.add(before);
            if (PackedRow::keepsStored(old, column))
                builder.keepStored(stored[i]);
        } else {
            const QVariant value = normalized(m_pending[i], m_fields[i]);
            written[i] = m_fields[i].toStored(value);
            builder.add(value);
        }
    }
    if (!m_writer.update(stored, written, m_updateMode == UpdateMode::ChangedColumns))
        rowChangedElsewhere(stored);
    PackedRow::Ptr packed = builder.finish();
    Row row = packed.get();
    const size_t at = storeIndexOf(m_visible[current]);
    m_visible[current] = row;
    m_store[at] = std::move(packed);
    linksChanged();
    m_pending.clear();
    m_modified = false;
    if (passesFilter(row)) {
        m_state = State::Browsing;
        emit rowChanged(m_cursor);
    } else {
        emit rowAboutToBeRemoved(m_cursor);
        m_visible.erase(m_visible.begin() + m_cursor);
        m_state = State::Browsing;
        emit rowRemoved(m_cursor);
        const int row = std::min(m_cursor, static_cast<int>(m_visible.size()) - 1);
        m_cursor = -2;
        setCursor(row);
    }
}

void Dataset::remove() {
    requireOpen();
    if (m_state == State::Inserting) {
        cancel();
        return;
    }
    if (m_visible.empty())
        fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    detailsBeforeChange();
    prepareWriter();
    const std::vector<StoredValue> stored =
        storedValues(m_visible[static_cast<size_t>(m_cursor)], m_fields);
    if (!m_writer.remove(stored))
        rowChangedElsewhere(stored);
    dropCurrentRow();
}

// The current row leaves the row store and the visible rows; an edit of it is dropped.
void Dataset::dropCurrentRow() {
    const bool wasEditing = m_state == State::Editing;
    emit rowAboutToBeRemoved(m_cursor);
    const size_t at = storeIndexOf(m_visible[static_cast<size_t>(m_cursor)]);
    m_visible.erase(m_visible.begin() + m_cursor);
    m_store.erase(m_store.begin() + static_cast<std::ptrdiff_t>(at));
    linksChanged();
    m_pending.clear();
    m_modified = false;
    m_state = State::Browsing;
    emit rowRemoved(m_cursor);
    const int row = std::min(m_cursor, static_cast<int>(m_visible.size()) - 1);
    m_cursor = -2;
    setCursor(row);
    if (wasEditing)
        emit stateChanged(m_state);
    detailsAfterChange();
}

// Another program changed or deleted the current row since it was read. A changed row takes
// the database's values, and an edit of it goes on from them, so that nothing typed here
// silently undoes the other change; a deleted row leaves the dataset. Either way the write
// failed and the user is told.
void Dataset::rowChangedElsewhere(const std::vector<StoredValue> &stored) {
    const char *old = m_visible[static_cast<size_t>(m_cursor)];
    PackedRow::Builder builder(m_fields);
    const bool found = m_writer.readBack(stored, [&](DriverStatement &stmt) {
        for (int f = 0; f < static_cast<int>(m_fields.size()); ++f) {
            const int column = m_writer.readBackColumn(f);
            if (column >= 0) {
                addColumn(builder, stmt, column, m_fields[static_cast<size_t>(f)]);
                continue;
            }
            builder.add(PackedRow::value(old, m_fields, f));
            if (PackedRow::keepsStored(old, f))
                builder.keepStored(PackedRow::stored(old, m_fields, f));
        }
    });
    if (!found) {
        dropCurrentRow();
        throw DbError(DeletedElsewhere);
    }
    PackedRow::Ptr packed = builder.finish();
    Row row = packed.get();
    m_store[storeIndexOf(old)] = std::move(packed);
    m_visible[static_cast<size_t>(m_cursor)] = row;
    linksChanged();
    if (m_state == State::Editing) {
        m_pending = PackedRow::values(row, m_fields);
        m_modified = false;
    }
    emit rowChanged(m_cursor);
    for (int f = 0; f < static_cast<int>(m_fields.size()); ++f)
        emit fieldChanged(f);
    throw DbError(ChangedElsewhere);
}

// The master row that a new detail row names, when the database is shared and the master's
// current record is stored: the insert is refused if another program deleted it meanwhile.
std::optional<TableWriter::MasterRow> Dataset::masterRow() {
    if (!m_link || !m_master || !m_writer.isShared())
        return std::nullopt;
    Dataset *master = m_master->dataset();
    if (!master->isOpen() || master->m_state == State::Inserting || master->m_cursor < 0 ||
        master->m_visible.empty())
        return std::nullopt;
    master->prepareWriter();
    TableWriter::MasterRow row;
    row.table = master->m_writer.table();
    const char *current = master->m_visible[static_cast<size_t>(master->m_cursor)];
    for (const QString &name : m_masterFieldNames) {
        const int field = master->field(name);
        const QString column = master->m_writer.columnName(field);
        if (column.isEmpty())
            return std::nullopt;
        row.columns << column;
        row.values.push_back(PackedRow::stored(current, master->m_fields, field));
    }
    return row;
}
