#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <algorithm>

// The write path: a posted or deleted row goes to the database, then into the row store.

namespace {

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
    m_writer.insert(stored);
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
    m_writer.update(stored, written, m_updateMode == UpdateMode::ChangedColumns);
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
    const size_t current = static_cast<size_t>(m_cursor);
    m_writer.remove(storedValues(m_visible[current], m_fields));
    const bool wasEditing = m_state == State::Editing;
    emit rowAboutToBeRemoved(m_cursor);
    const size_t at = storeIndexOf(m_visible[current]);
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
