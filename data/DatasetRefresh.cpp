#include "data/Dataset.h"

#include "data/DataSource.h"
#include "data/DbError.h"

#include <QScopedValueRollback>

// Reading again: the rows of the query replaced in place after another program's write or at
// the user's word, the current record kept by its key.

bool Dataset::detailHasPendingRecord() const {
    if (m_state == State::Inserting || m_state == State::Editing)
        return true;
    for (const DataSource *source : m_sources)
        for (const Dataset *detail : source->details())
            if (detail->detailHasPendingRecord())
                return true;
    return false;
}

bool Dataset::hasPendingRecord() const {
    for (const Dataset *set = this; set; set = set->m_master ? set->m_master->dataset() : nullptr)
        if (set->m_state == State::Inserting || set->m_state == State::Editing)
            return true;
    return detailHasPendingRecord();
}

void Dataset::changedElsewhere(const QString &table) {
    if (!isOpen())
        return;
    if (!table.isEmpty() && table.compare(TableWriter::tableOf(m_sql), Qt::CaseInsensitive) != 0)
        return;
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

// Never while the user has a record in hand: then once it is posted or given up.
void Dataset::refreshWhenIdle() {
    if (!isOpen())
        return;
    if (hasPendingRecord()) {
        m_refreshTimer.start();
        return;
    }
    // A connection the server closed meanwhile (a restart) fails one statement and is made
    // again by the next: a reading, which changes nothing, is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            refresh();
            return;
        } catch (const DbError &error) {
            const Driver *driver = m_connection->driver();
            if (attempt == 0 && driver && driver->errorCode() == QLatin1String("08006"))
                continue;
            // The rows stay as they were; the connection's state tells the user of a lost
            // server.
            qWarning("%s", qPrintable(error.message()));
            return;
        }
    }
}

// The row of the store whose key columns hold what `old` held in them.
const char *Dataset::rowWithKeyOf(const char *old, const std::vector<int> &keyFields) const {
    const int columns = static_cast<int>(m_fields.size());
    for (const PackedRow::Ptr &stored : m_store) {
        bool same = true;
        for (int field : keyFields)
            same = same &&
                   PackedRow::isNull(stored.get(), field) == PackedRow::isNull(old, field) &&
                   PackedRow::bytes(stored.get(), columns, field) ==
                       PackedRow::bytes(old, columns, field);
        if (same)
            return stored.get();
    }
    return nullptr;
}

void Dataset::refresh() {
    if (!isOpen())
        return;
    checkBrowseMode();
    detailsBeforeChange();
    std::unique_ptr<DriverStatement> stmt = prepareQuery(m_sql, m_parameters);
    bool sameColumns = stmt->columnCount() == static_cast<int>(m_fields.size());
    for (int c = 0; sameColumns && c < stmt->columnCount(); ++c)
        sameColumns = stmt->columnName(c) == m_fields[static_cast<size_t>(c)].name;
    if (!sameColumns) {
        // The table itself changed: read as new.
        stmt.reset();
        close();
        open();
        return;
    }
    std::vector<PackedRow::Ptr> rows = readStore(*stmt, stmt->step());
    stmt.reset();

    std::vector<int> keyFields;
    try {
        prepareWriter();
        keyFields = m_writer.keyFields();
    } catch (const DbError &) {
        // A query whose rows cannot be written: the current record keeps its position.
    }
    const char *current =
        m_cursor >= 0 && !m_visible.empty() ? m_visible[static_cast<size_t>(m_cursor)] : nullptr;
    // The old rows live until the views have let go of them.
    std::swap(m_store, rows);
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    linksChanged();
    const char *preferred =
        current && !keyFields.empty() ? rowWithKeyOf(current, keyFields) : nullptr;
    refilter(false, preferred);
}
