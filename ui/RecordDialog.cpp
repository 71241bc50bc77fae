#include "ui/RecordDialog.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "ui/Command.h"
#include "ui/ScreenRoom.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

RecordDialog::RecordDialog(const QString &name, const QString &title, QSize clientSize,
                           bool resizable, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , btnOk(new QPushButton(QStringLiteral("Ok"), this))
    , btnAnuluj(new QPushButton(QStringLiteral("Anuluj"), this))
    , m_body(new QWidget)
    , m_scroll(new QScrollArea(this))
    , m_designSize(clientSize)
    , m_resizable(resizable) {
    setObjectName(name);
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    if (resizable)
        resize(clientSize);
    else
        setFixedSize(clientSize);

    // The body scrolls where the screen is smaller than the dialog, so that the buttons stay in
    // sight; at the design size it fits and shows no scroll bar.
    m_body->setObjectName(QStringLiteral("body"));
    m_scroll->setObjectName(QStringLiteral("bodyScroll"));
    m_scroll->setAccessibleName(title);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_body);

    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnAnuluj->setObjectName(QStringLiteral("btnAnuluj"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addStretch();
    for (QPushButton *button : {btnOk, btnAnuluj}) {
        button->setAccessibleName(button->text());
        button->setFixedSize(100, 34);
        button->setAutoDefault(false);
        barLayout->addWidget(button);
    }
    connect(btnOk, &QPushButton::clicked, this, [this] { Command::run([this] { btnOkClick(); }); });
    connect(btnAnuluj, &QPushButton::clicked, this,
            [this] { Command::run([this] { btnAnulujClick(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(bar);
}

// Esc is "Anuluj", as in any desktop dialog; a field with typing pending takes the first Esc
// itself and puts its value back.
void RecordDialog::reject() {
    if (isVisible())
        btnAnuluj->click();
}

// A window manager that draws a close box all the same gets "Anuluj" from it: the record
// pending in the dialog is cancelled, never left open.
void RecordDialog::closeEvent(QCloseEvent *event) {
    event->ignore();
    if (isVisible())
        btnAnuluj->click();
}

void RecordDialog::fitToScreen(const QScreen *screen) {
    const QSize room = roomOnScreen(this, screen);
    const QSize size = m_designSize.boundedTo(room);
    if (m_resizable) {
        setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX).boundedTo(room));
        resize(size);
    } else {
        setFixedSize(size);
    }
}

void RecordDialog::showEvent(QShowEvent *event) {
    if (const QScreen *screen = this->screen()) {
        fitToScreen(screen);
        move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
    putButtonsLast();
    if (QWidget *field = firstField())
        field->setFocus(Qt::TabFocusReason);
}

// The buttons were made before the fields the dialog adds, so they would come first.
void RecordDialog::putButtonsLast() {
    QWidget *lastInBody = nullptr;
    for (QWidget *widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if (m_body->isAncestorOf(widget))
            lastInBody = widget;
    }
    if (lastInBody)
        setTabOrder(lastInBody, btnOk);
    setTabOrder(btnOk, btnAnuluj);
}

// The first control of the body that takes input, past the tabs of a tab control and any
// button of the body's own; failing one, whatever the body has first in the Tab order.
QWidget *RecordDialog::firstField() const {
    QWidget *first = nullptr;
    for (QWidget *widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if (!m_body->isAncestorOf(widget) || !(widget->focusPolicy() & Qt::TabFocus) ||
            widget->focusProxy() || !widget->isVisibleTo(this) || !widget->isEnabled())
            continue;
        if (!qobject_cast<QTabBar *>(widget) && !qobject_cast<QAbstractButton *>(widget))
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

// Enter on a button clicks it; in a one-line field (a text box, a date, a list to choose from)
// it is "Ok". A memo keeps Enter for its new lines and a grid for its rows.
void RecordDialog::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QWidget *focus = focusWidget();
        if (auto *button = qobject_cast<QPushButton *>(focus)) {
            button->click();
            return;
        }
        if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus) ||
            qobject_cast<QComboBox *>(focus)) {
            btnOk->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void RecordDialog::changeEvent(QEvent *event) {
    if (event->type() == QEvent::WindowTitleChange)
        setAccessibleName(windowTitle());
    QDialog::changeEvent(event);
}

QLabel *RecordDialog::addLabel(const QString &text, QWidget *control) {
    auto *label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    control->setAccessibleName(text);
    return label;
}

void RecordDialog::openNew(Dataset *dataset) {
    beginAndRun(dataset, &Dataset::insert);
}

void RecordDialog::openCurrent(Dataset *dataset) {
    if (dataset->recordCount() < 1)
        return;
    beginAndRun(dataset, &Dataset::edit);
}

void RecordDialog::beginAndRun(Dataset *dataset, void (Dataset::*begin)()) {
    Connection *connection = dataset->connection();
    connection->startTransaction();
    try {
        (dataset->*begin)();
    } catch (...) {
        connection->rollback();
        throw;
    }
    exec();
}

void RecordDialog::postAndClose(Dataset *dataset) {
    dataset->post();
    dataset->connection()->commit();
    accept();
}

void RecordDialog::cancelAndClose(Dataset *dataset) {
    dataset->cancel();
    dataset->connection()->rollback();
    done(Rejected);
}
