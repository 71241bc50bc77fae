#include "ui/RecordUndo.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/RowSnapshot.h"
#include "ui/UndoBar.h"

#include <memory>

namespace RecordUndo {

namespace {

bool holds(const QVariant &value, const StoredValue &stored) {
    if (!value.isValid() || value.isNull())
        return stored.type == StoredValue::Type::Null;
    bool number = false;
    switch (stored.type) {
    case StoredValue::Type::Integer:
        return value.toLongLong(&number) == stored.integer && number;
    case StoredValue::Type::Real:
        return value.toDouble(&number) == stored.real && number;
    case StoredValue::Type::Text:
        return value.toString() == QString::fromUtf8(stored.bytes);
    default:
        return false;
    }
}

int rowHolding(const Dataset *data, int field, const StoredValue &value) {
    for (int row = 0; row < data->recordCount(); ++row)
        if (holds(data->value(row, field), value))
            return row;
    return -1;
}

// Posts or drops the pending records of the dataset and its details as a move would, so that
// reading it again loses nothing typed into a grid.
void settle(Dataset *data) {
    for (DataSource *source : data->sources())
        for (Dataset *detail : source->details())
            settle(detail);
    data->checkBrowseMode();
}

// Makes the written-back record current: first its master's record, then the record itself.
void makeCurrent(Dataset *data, const RowSnapshot &snapshot) {
    if (DataSource *source = data->master(); source && !data->linkFields().isEmpty()) {
        Dataset *master = source->dataset();
        const int row = rowHolding(master, master->field(data->masterFields().first()),
                                   snapshot.value(0, data->field(data->linkFields().first())));
        if (row >= 0)
            master->moveTo(row);
    }
    const int row = rowHolding(data, snapshot.keyField(), snapshot.value(0, snapshot.keyField()));
    if (row >= 0)
        data->moveTo(row);
}

struct Deleted {
    std::vector<Dataset *> datasets; // the record's own first
    std::vector<RowSnapshot> rows;
};

void undo(const Deleted &deleted, const QString &name) {
    for (Dataset *data : deleted.datasets)
        settle(data);
    std::vector<const RowSnapshot *> rows;
    for (const RowSnapshot &snapshot : deleted.rows)
        rows.push_back(&snapshot);
    try {
        RowSnapshot::restore(rows);
    } catch (const DbError &error) {
        throw DbError(
            QStringLiteral("Nie udało się przywrócić „%1”: %2").arg(name, error.message()));
    }
    for (Dataset *data : deleted.datasets)
        data->reopen(data->sql());
    makeCurrent(deleted.datasets.front(), deleted.rows.front());
}

} // namespace

void removeCurrent(UndoBar *bar, Dataset *data, const QString &name,
                   const std::vector<Dataset *> &belonging) {
    if (!data->isOpen() || data->state() == Dataset::State::Inserting || data->recordCount() < 1) {
        data->remove();
        return;
    }
    auto deleted = std::make_shared<Deleted>();
    deleted->rows.push_back(RowSnapshot::ofCurrent(data));
    if (deleted->rows.front().isEmpty()) {
        data->remove();
        return;
    }
    deleted->datasets.push_back(data);
    for (Dataset *detail : belonging) {
        const qint64 key = data->fieldValue(detail->masterFields().first()).toLongLong();
        deleted->rows.push_back(RowSnapshot::ofRows(detail, detail->linkFields().first(), key));
        deleted->datasets.push_back(detail);
    }
    data->remove();
    bar->offer(name, [deleted, name] { undo(*deleted, name); });
}

} // namespace RecordUndo
