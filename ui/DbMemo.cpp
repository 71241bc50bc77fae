#include "ui/DbMemo.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/Command.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

QFont memoFont() {
    const QString courier = QStringLiteral("Courier New");
    if (QFontDatabase::families().contains(courier)) {
        QFont font(courier);
        font.setStyleHint(QFont::TypeWriter);
        return font;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace

DbMemo::DbMemo(QWidget *parent)
    : QPlainTextEdit(parent) {
    setFont(memoFont());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            userEdited();
    });
}

void DbMemo::bind(DataSource *source, const QString &field) {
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

void DbMemo::setRightMargin(int column) {
    m_rightMargin = column;
    viewport()->update();
}

// As in DbEdit: a change of another field leaves what the user is typing alone.
void DbMemo::watchDataset() {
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

int DbMemo::fieldIndex() const {
    const Dataset *data = m_source ? m_source->dataset() : nullptr;
    return data && data->isOpen() ? data->fieldIndex(m_field) : -1;
}

void DbMemo::showValue() {
    const Dataset *data = m_source ? m_source->dataset() : nullptr;
    const int field = fieldIndex();
    const QString text = field >= 0 ? data->fieldValue(field).toString() : QString();
    m_showing = true;
    if (text != toPlainText())
        setPlainText(text);
    m_showing = false;
    m_dirty = false;
}

void DbMemo::userEdited() {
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

void DbMemo::takeValue() {
    Dataset *data = m_source ? m_source->dataset() : nullptr;
    if (!m_dirty || !data)
        return;
    data->setFieldValue(m_field, toPlainText());
    m_dirty = false;
}

QMenu *DbMemo::createContextMenu() {
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("memoMenu"));
    const bool editable = !isReadOnly();
    const bool selected = textCursor().hasSelection();
    const auto add = [&](const QString &text, QKeyCombination key, bool enabled, auto slot) {
        QAction *action = menu->addAction(text, this, slot);
        action->setShortcut(QKeySequence(key));
        action->setEnabled(enabled);
        return action;
    };
    add(QStringLiteral("Undo"), Qt::CTRL | Qt::Key_Z, editable && document()->isUndoAvailable(),
        &QPlainTextEdit::undo);
    add(QStringLiteral("Redo"), Qt::CTRL | Qt::Key_Y, editable && document()->isRedoAvailable(),
        &QPlainTextEdit::redo);
    menu->addSeparator();
    add(QStringLiteral("Copy"), Qt::CTRL | Qt::Key_C, selected, &QPlainTextEdit::copy);
    add(QStringLiteral("Cut"), Qt::CTRL | Qt::Key_X, editable && selected, &QPlainTextEdit::cut);
    add(QStringLiteral("Paste"), Qt::CTRL | Qt::Key_V, editable && canPaste(),
        &QPlainTextEdit::paste);
    menu->addSeparator();
    add(QStringLiteral("Select All"), Qt::CTRL | Qt::Key_A, !document()->isEmpty(),
        &QPlainTextEdit::selectAll);
    return menu;
}

void DbMemo::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void DbMemo::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Y) {
        if (!isReadOnly())
            redo();
        event->accept();
        return;
    }
    if (m_dirty && modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        showValue();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::focusOutEvent(QFocusEvent *event) {
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!Command::run([this] { takeValue(); }))
        setFocus();
}

void DbMemo::paintEvent(QPaintEvent *event) {
    QPlainTextEdit::paintEvent(event);
    if (m_rightMargin <= 0)
        return;
    const qreal x = contentOffset().x() + document()->documentMargin() +
                    QFontMetricsF(font()).horizontalAdvance(QString(m_rightMargin, u'x'));
    if (x < 0 || x > viewport()->width())
        return;
    QPainter painter(viewport());
    QColor colour = palette().color(QPalette::Text);
    colour.setAlphaF(0.25);
    painter.setPen(colour);
    painter.drawLine(QPointF(x, 0), QPointF(x, viewport()->height()));
}
