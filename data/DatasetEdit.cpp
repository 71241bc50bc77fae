#include "data/Dataset.h"

#include "data/DataSource.h"
#include "data/DbError.h"

#include <algorithm>

// The edit cycle: moving the cursor, beginning a new record or an edit, posting and
// cancelling it.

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
