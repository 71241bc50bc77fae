#include "ui/FieldLink.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/Command.h"

#include <QScopedValueRollback>

FieldLink::FieldLink(QObject *control, Take take, Show show, Read read)
    : QObject(control)
    , m_take(take)
    , m_show(std::move(show))
    , m_read(std::move(read)) {}

void FieldLink::bind(DataSource *source, const QString &field) {
    m_source = source;
    m_field = field;
    watchDataset();
    if (source)
        source->addEditor(this, [this, source] {
            if (m_source == source)
                takeValue();
        });
    showValue();
}

Dataset *FieldLink::dataset() const {
    return m_source ? m_source->dataset() : nullptr;
}

// The control shows the record again when the cursor moves, the rows are read again, a post or
// cancel ends the edit, or code sets this field; a change of another field leaves what the
// user is typing alone.
void FieldLink::watchDataset() {
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    Dataset *data = dataset();
    if (!data)
        return;
    const auto refresh = [this] {
        if (!m_quiet)
            showValue();
    };
    m_connections = {
        connect(data, &Dataset::currentChanged, this, refresh),
        connect(data, &Dataset::reset, this, refresh),
        connect(data, &Dataset::stateChanged, this,
                [refresh](Dataset::State state) {
                    if (state == Dataset::State::Browsing || state == Dataset::State::Closed)
                        refresh();
                }),
        connect(data, &Dataset::fieldChanged, this,
                [this, refresh](int field) {
                    if (field == fieldIndex())
                        refresh();
                }),
    };
}

int FieldLink::fieldIndex() const {
    const Dataset *data = dataset();
    return data && data->isOpen() ? data->fieldIndex(m_field) : -1;
}

void FieldLink::showValue() {
    const Dataset *data = dataset();
    const int field = fieldIndex();
    const QScopedValueRollback<bool> showing(m_showing, true);
    if (field >= 0)
        m_show(&data->fields()[static_cast<size_t>(field)], data->fieldValue(field));
    else
        m_show(nullptr, QVariant());
    m_dirty = false;
}

// The first change the user makes while the dataset is browsing begins an edit (on a dataset
// without rows, an insert); if the dataset refuses, the change is undone.
void FieldLink::userChanged() {
    Dataset *data = dataset();
    if (!data)
        return;
    // A field the file does not have (a file made by an older program) takes no typing: it
    // would begin an edit that could only fail when the value is taken.
    if (data->isOpen() && fieldIndex() < 0) {
        showValue();
        return;
    }
    if (m_take == Take::AtOnce) {
        m_dirty = true;
        if (!Command::run([this] { takeValue(); }))
            showValue();
        return;
    }
    if (data->state() != Dataset::State::Inserting && data->state() != Dataset::State::Editing) {
        bool begun = false;
        {
            const QScopedValueRollback<bool> beginning(m_quiet, true);
            begun = Command::run([data] { data->edit(); });
        }
        if (!begun) {
            showValue();
            return;
        }
    }
    m_dirty = true;
}

void FieldLink::takeValue() {
    Dataset *data = dataset();
    if (!m_dirty || !data)
        return;
    {
        const QScopedValueRollback<bool> beginning(m_quiet, true);
        data->edit();
    }
    const QScopedValueRollback<bool> writing(m_quiet, m_take == Take::AtOnce);
    data->setFieldValue(m_field, m_read());
    m_dirty = false;
}
