#include "ui/DbMemo.h"

#include "ui/Command.h"
#include "ui/FieldLink.h"
#include "ui/Fonts.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

QFont memoFont() {
    const QString courier = QStringLiteral("Courier New");
    if (hasFontFamily(courier)) {
        QFont font(courier);
        font.setStyleHint(QFont::TypeWriter);
        return font;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace

DbMemo::DbMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldLink(
          this, FieldLink::Take::OnLeave,
          [this](const Field *, const QVariant &value) { showText(value.toString()); },
          [this] { return QVariant(toPlainText()); })) {
    setFont(memoFont());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_link->isShowing())
            m_link->userChanged();
    });
}

void DbMemo::bind(DataSource *source, const QString &field) {
    m_link->bind(source, field);
}

DataSource *DbMemo::dataSource() const {
    return m_link->dataSource();
}

QString DbMemo::dataField() const {
    return m_link->field();
}

void DbMemo::setRightMargin(int column) {
    m_rightMargin = column;
    viewport()->update();
}

void DbMemo::showText(const QString &text) {
    if (text != toPlainText())
        setPlainText(text);
}

void DbMemo::takeValue() {
    m_link->takeValue();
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
    add(tr("Undo"), Qt::CTRL | Qt::Key_Z, editable && document()->isUndoAvailable(),
        &QPlainTextEdit::undo);
    add(tr("Redo"), Qt::CTRL | Qt::Key_Y, editable && document()->isRedoAvailable(),
        &QPlainTextEdit::redo);
    menu->addSeparator();
    add(tr("Copy"), Qt::CTRL | Qt::Key_C, selected, &QPlainTextEdit::copy);
    add(tr("Cut"), Qt::CTRL | Qt::Key_X, editable && selected, &QPlainTextEdit::cut);
    add(tr("Paste"), Qt::CTRL | Qt::Key_V, editable && canPaste(), &QPlainTextEdit::paste);
    menu->addSeparator();
    add(tr("Select All"), Qt::CTRL | Qt::Key_A, !document()->isEmpty(), &QPlainTextEdit::selectAll);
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
    if (m_link->isDirty() && modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        m_link->showValue();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::focusOutEvent(QFocusEvent *event) {
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason ||
        !m_link->isDirty())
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
