#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/DbError.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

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

Dataset::Dataset(const QString &name, Connection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_writer(connection, name) {
    setObjectName(name);
    connection->addDataset(this);
}

Dataset::~Dataset() {
    if (m_connection)
        m_connection->removeDataset(this);
}

void Dataset::setSql(const QString &sql) {
    close();
    m_sql = sql;
    m_parameters.clear();
}

void Dataset::setMaster(DataSource *master, const QStringList &masterFields,
                        const QStringList &linkFields) {
    m_master = master;
    m_masterFieldNames = masterFields;
    m_linkFieldNames = linkFields;
    master->addDetail(this);
}

void Dataset::addSource(DataSource *source) {
    m_sources.push_back(source);
}

void Dataset::releaseStatements() {
    m_writer.reset();
}

void Dataset::fail(const QString &message) const {
    throw DbError(name() + QStringLiteral(": ") + message);
}

void Dataset::requireOpen() const {
    if (!isOpen())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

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
sqlite3_stmt *Dataset::prepareQuery(const QString &sql, const QStringList &parameters) {
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("SQL Query is empty"));
    m_connection->connect();
    sqlite3 *db = m_connection->handle();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    int code =
        sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail);
    if (code != SQLITE_OK)
        m_connection->throwError(code);
    if (!stmt)
        throw DbError(QStringLiteral("SQL Query is empty"));
    sqlite3_stmt *more = nullptr;
    code = sqlite3_prepare_v2(db, tail, -1, &more, nullptr);
    if (code != SQLITE_OK || more) {
        sqlite3_finalize(more);
        sqlite3_finalize(stmt);
        throw DbError(QStringLiteral("Cannot execute more then one query"));
    }
    for (int i = 0; i < parameters.size() && i < sqlite3_bind_parameter_count(stmt); ++i) {
        const QByteArray value = parameters[i].toUtf8();
        sqlite3_bind_text(stmt, i + 1, value.constData(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
    }
    return stmt;
}

// Reads every row of a prepared query; `code` is the result of a first step already taken.
void Dataset::readRows(sqlite3_stmt *stmt, int code) {
    const int columns = sqlite3_column_count(stmt);
    m_fields.clear();
    m_fieldByName.clear();
    for (int c = 0; c < columns; ++c) {
        const char *decl = sqlite3_column_decltype(stmt, c);
        m_fields.push_back(Field::fromDeclaredType(QString::fromUtf8(sqlite3_column_name(stmt, c)),
                                                   decl ? QString::fromUtf8(decl) : QString()));
        m_fieldByName.insert(m_fields.back().name.toLower(), c);
    }
    PackedRow::Builder builder(m_fields);
    for (; code == SQLITE_ROW; code = sqlite3_step(stmt)) {
        for (int c = 0; c < columns; ++c) {
            StoredValue stored;
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                builder.addNull();
                continue;
            case SQLITE_INTEGER:
                // Its decimal text would read back as the same number.
                if (m_fields[static_cast<size_t>(c)].isInteger()) {
                    builder.addInteger(sqlite3_column_int64(stmt, c));
                    continue;
                }
                stored = StoredValue::number(static_cast<qint64>(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                stored = StoredValue::number(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                stored.type = StoredValue::Type::Text;
                break;
            default:
                stored.type = StoredValue::Type::Blob;
                break;
            }
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            const int size = sqlite3_column_bytes(stmt, c);
            if (stored.type == StoredValue::Type::Text || stored.type == StoredValue::Type::Blob)
                stored.bytes = QByteArray::fromRawData(text, size);
            builder.addRead(stored, {text, static_cast<size_t>(size)});
        }
        m_store.push_back(builder.finish());
    }
    if (code != SQLITE_DONE) {
        m_store.clear();
        m_fields.clear();
        m_fieldByName.clear();
        const DbError failure = m_connection->error(code);
        sqlite3_finalize(stmt);
        throw failure;
    }
    sqlite3_finalize(stmt);
}

void Dataset::open() {
    if (isOpen())
        return;
    sqlite3_stmt *stmt = prepareQuery(m_sql, m_parameters);
    openFrom(stmt, sqlite3_step(stmt));
}

void Dataset::openFrom(sqlite3_stmt *stmt, int firstStep) {
    readRows(stmt, firstStep);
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
    sqlite3_stmt *stmt = prepareQuery(m_sql, m_parameters);
    const int code = sqlite3_step(stmt);
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        const DbError failure = m_connection->error(code);
        sqlite3_finalize(stmt);
        throw failure;
    }
    // A query changes nothing, so its rows are read on from the step already taken rather than
    // by running the whole query a second time.
    if (sqlite3_stmt_readonly(stmt)) {
        openFrom(stmt, code);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_finalize(stmt);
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

void Dataset::setFieldValue(const QString &name, const QVariant &value) {
    setFieldValue(field(name), value);
}

void Dataset::setFieldValue(int field, const QVariant &value) {
    if (m_state != State::Inserting && m_state != State::Editing)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    m_pending[static_cast<size_t>(field)] = m_fields[static_cast<size_t>(field)].convert(value);
    m_modified = true;
    emit rowChanged(m_cursor);
    emit fieldChanged(field);
    for (DataSource *source : m_sources)
        for (Dataset *detail : source->details())
            if (detail->m_masterFieldNames.contains(m_fields[static_cast<size_t>(field)].name,
                                                    Qt::CaseInsensitive))
                detail->masterChanged();
}

void Dataset::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::setCursor(int row) {
    if (m_cursor == row)
        return;
    m_cursor = row;
    emit currentChanged(row);
}

void Dataset::moveTo(int row) {
    if (!isOpen() || rowCount() == 0)
        return;
    row = std::clamp(row, 0, rowCount() - 1);
    if (row == m_cursor)
        return;
    detailsBeforeChange();
    const bool cancelsNewRow = m_state == State::Inserting && !m_modified && row > m_insertRow;
    const int before = rowCount();
    checkBrowseMode();
    if (cancelsNewRow && rowCount() < before)
        --row;
    if (rowCount() == 0)
        return;
    row = std::clamp(row, 0, rowCount() - 1);
    setCursor(row);
    detailsAfterChange();
}

void Dataset::next() {
    if (m_cursor + 1 < rowCount())
        moveTo(m_cursor + 1);
}

void Dataset::checkBrowseMode() {
    if (m_state != State::Inserting && m_state != State::Editing)
        return;
    // A value still being typed counts as a change, so it is posted rather than dropped.
    for (DataSource *source : m_sources)
        source->takeEditorValues();
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::insert() {
    beginNew(false);
}

void Dataset::append() {
    beginNew(true);
}

void Dataset::beginNew(bool atEnd) {
    requireOpen();
    checkBrowseMode();
    storeNewMaster();
    detailsBeforeChange();
    std::vector<QVariant> pending(m_fields.size());
    if (m_link && m_master->dataset()->isOpen()) {
        Dataset *master = m_master->dataset();
        const std::vector<int> &linkFields = m_link->linkFields();
        for (size_t pair = 0; pair < linkFields.size(); ++pair) {
            const int masterField = master->field(m_masterFieldNames[static_cast<int>(pair)]);
            const Field &link = m_fields[static_cast<size_t>(linkFields[pair])];
            const Field &key = master->m_fields[static_cast<size_t>(masterField)];
            const QVariant value = master->fieldValue(masterField);
            QVariant &target = pending[static_cast<size_t>(linkFields[pair])];
            if (link.kind == FieldKind::Int64 || key.kind == FieldKind::Int64) {
                const qlonglong number = value.toLongLong();
                target = link.isText() ? QVariant(QString::number(number)) : QVariant(number);
            } else {
                target = value;
            }
            try {
                target = link.convert(target);
            } catch (const DbError &) {
                // Kept as the master holds it; the row store packs it by the link's kind.
            }
        }
    }
    m_cursorBeforeInsert = m_cursor;
    m_appending = atEnd;
    const int row = atEnd ? static_cast<int>(m_visible.size()) : std::max(m_cursor, 0);
    emit rowAboutToBeInserted(row);
    m_pending = std::move(pending);
    m_modified = false;
    m_insertRow = row;
    m_state = State::Inserting;
    emit rowInserted(row);
    m_cursor = -2;
    setCursor(row);
    emit stateChanged(m_state);
    detailsAfterChange();
}

// The master's key exists only once it is stored; it is then edited on, so the user goes on
// with the same record.
void Dataset::storeNewMaster() {
    if (!masterIsNew())
        return;
    Dataset *master = m_master->dataset();
    master->post();
    master->edit();
}

void Dataset::edit() {
    if (m_state == State::Inserting || m_state == State::Editing)
        return;
    requireOpen();
    if (m_visible.empty()) {
        insert();
        return;
    }
    detailsBeforeChange();
    m_pending = PackedRow::values(m_visible[static_cast<size_t>(m_cursor)], m_fields);
    m_modified = false;
    setState(State::Editing);
}

void Dataset::prepareWriter() {
    if (!m_writer.isPrepared())
        m_writer.prepareFor(m_sql, m_fields);
}

void Dataset::post() {
    for (DataSource *source : m_sources)
        source->takeEditorValues();
    if (m_state != State::Inserting && m_state != State::Editing)
        return;
    detailsBeforeChange();
    if (m_state == State::Inserting)
        postInsert();
    else
        postEdit();
    emit stateChanged(m_state);
    detailsAfterChange();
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
            static_cast<qlonglong>(sqlite3_last_insert_rowid(m_connection->handle())));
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

void Dataset::cancel() {
    if (m_state != State::Inserting && m_state != State::Editing)
        return;
    detailsBeforeChange();
    if (m_state == State::Inserting) {
        emit rowAboutToBeRemoved(m_insertRow);
        m_state = State::Browsing;
        m_pending.clear();
        m_modified = false;
        emit rowRemoved(m_insertRow);
        const int last = static_cast<int>(m_visible.size()) - 1;
        m_cursor = -2;
        setCursor(m_appending ? last : std::min(m_cursorBeforeInsert, last));
    } else {
        m_state = State::Browsing;
        m_pending.clear();
        m_modified = false;
        emit rowChanged(m_cursor);
    }
    emit stateChanged(m_state);
    detailsAfterChange();
}

void Dataset::dropPending() {
    for (DataSource *source : m_sources)
        for (Dataset *detail : source->details())
            detail->dropPending();
    cancel();
}

void Dataset::cancelUpdates() {
    cancel();
    if (isOpen())
        refilter(true);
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

void Dataset::refilter(bool keepCurrent) {
    if (!isOpen())
        return;
    const Row current = keepCurrent && m_cursor >= 0 && m_state == State::Browsing
                            ? m_visible[static_cast<size_t>(m_cursor)]
                            : nullptr;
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
    }
    m_cursor = row;
    emit reset();
    emit currentChanged(row);
    detailsAfterChange();
}
