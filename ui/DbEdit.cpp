#include "ui/DbEdit.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/Command.h"
#include "ui/DatasetModel.h"

#include <QFocusEvent>
#include <QKeyEvent>

DbEdit::DbEdit(QWidget *parent)
    : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
}

void DbEdit::bind(DataSource *source, const QString &field) {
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

// The box shows the record again when the cursor moves, the rows are read again, a post or
// cancel ends the edit, or code sets this field; a change of another field leaves what the
// user is typing alone.
void DbEdit::watchDataset() {
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    Dataset *data = m_source ? m_source->dataset() : nullptr;
    if (!data)
        return;
    const auto refresh = [this] {
        if (!m_beginning)
            showValue();
    };
    m_connections = {
        connect(data, &Dataset::currentChanged, this, refresh),
        connect(data, &Dataset::reset, this, refresh),
        connect(data, &Dataset::stateChanged, this,
                [this, refresh](Dataset::State state) {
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

int DbEdit::fieldIndex() const {
    const Dataset *data = m_source ? m_source->dataset() : nullptr;
    return data && data->isOpen() ? data->fieldIndex(m_field) : -1;
}

void DbEdit::showValue() {
    const Dataset *data = m_source ? m_source->dataset() : nullptr;
    const int field = fieldIndex();
    int maxLength = 32767;
    QString text;
    if (field >= 0) {
        const Field &column = data->fields()[static_cast<size_t>(field)];
        if (column.kind == FieldKind::Text && column.size > 0)
            maxLength = column.size;
        text = DatasetModel::displayText(data->fieldValue(field), column.kind);
    }
    setMaxLength(maxLength);
    setText(text);
    m_dirty = false;
}

// The first change the user makes while the dataset is browsing begins an edit (on a dataset
// without rows, an insert); if the dataset refuses, the change is undone.
void DbEdit::userEdited() {
    Dataset *data = m_source ? m_source->dataset() : nullptr;
    if (!data)
        return;
    if (data->state() != Dataset::State::Inserting && data->state() != Dataset::State::Editing) {
        m_beginning = true;
        const bool begun = Command::run([data] { data->edit(); });
        m_beginning = false;
        if (!begun) {
            showValue();
            return;
        }
    }
    m_dirty = true;
}

void DbEdit::takeValue() {
    Dataset *data = m_source ? m_source->dataset() : nullptr;
    if (!m_dirty || !data)
        return;
    data->setFieldValue(m_field, text());
    m_dirty = false;
}

void DbEdit::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (m_dirty && modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            showValue();
            selectAll();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!Command::run([this] { takeValue(); })) {
                event->accept();
                return;
            }
            selectAll();
            break;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // A message box or a menu taking the focus is not leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!Command::run([this] { takeValue(); })) {
        setFocus();
        selectAll();
    }
}
