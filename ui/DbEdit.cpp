#include "ui/DbEdit.h"

#include "data/Field.h"
#include "ui/Command.h"
#include "ui/DatasetModel.h"
#include "ui/FieldLink.h"

#include <QFocusEvent>
#include <QKeyEvent>

DbEdit::DbEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(
          this, FieldLink::Take::OnLeave,
          [this](const Field *column, const QVariant &value) { showField(column, value); },
          [this] { return QVariant(text()); })) {
    connect(this, &QLineEdit::textEdited, this, [this] { m_link->userChanged(); });
}

void DbEdit::bind(DataSource *source, const QString &field) {
    m_link->bind(source, field);
}

DataSource *DbEdit::dataSource() const {
    return m_link->dataSource();
}

QString DbEdit::dataField() const {
    return m_link->field();
}

void DbEdit::setLimit(int characters) {
    m_limit = characters;
    m_link->showValue();
}

void DbEdit::showField(const Field *column, const QVariant &value) {
    int maxLength = m_limit > 0 ? m_limit : 32767;
    QString text;
    if (column) {
        if (m_limit <= 0 && column->kind == FieldKind::Text && column->size > 0)
            maxLength = column->size;
        text = DatasetModel::displayText(value, column->kind);
    }
    setMaxLength(maxLength);
    setText(text);
}

void DbEdit::takeValue() {
    m_link->takeValue();
}

void DbEdit::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (m_link->isDirty() && modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            m_link->showValue();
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
