#include "ui/DbDatePicker.h"

#include "ui/Command.h"
#include "ui/FieldLink.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The value that stands for "no date": the picker's minimum, shown as a blank.
const QDateTime kEmpty(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC);

} // namespace

// A bound picker writes each date the user picks at once; the dataset begins an edit first.
DbDatePicker::DbDatePicker(QWidget *parent)
    : QDateTimeEdit(parent)
    , m_link(new FieldLink(
          this, FieldLink::Take::AtOnce,
          [this](const Field *, const QVariant &value) { setValue(value); },
          [this] { return value(); })) {
    setTimeSpec(Qt::UTC);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDateTime(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setDateTime(QDateTime::currentDateTime());
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_link->isShowing())
            m_link->userChanged();
    });
}

void DbDatePicker::bind(DataSource *source, const QString &field) {
    m_link->bind(source, field);
}

DataSource *DbDatePicker::dataSource() const {
    return m_link->dataSource();
}

QString DbDatePicker::dataField() const {
    return m_link->field();
}

void DbDatePicker::setDateTime(const QDateTime &dateTime) {
    if (!dateTime.isValid()) {
        clear();
        return;
    }
    QDateTimeEdit::setDateTime(QDateTime(dateTime.date(), dateTime.time(), Qt::UTC));
}

QVariant DbDatePicker::value() const {
    if (isEmpty())
        return {};
    return dateTime();
}

void DbDatePicker::setValue(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        clear();
    } else if (value.typeId() == QMetaType::QDate) {
        setDateTime(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    } else {
        setDateTime(value.toDateTime());
    }
}

bool DbDatePicker::isEmpty() const {
    return dateTime() == kEmpty;
}

void DbDatePicker::clear() {
    QDateTimeEdit::setDateTime(kEmpty);
}

void DbDatePicker::takeValue() {
    m_link->takeValue();
}

// An empty picker starts from today when the user steps or types a date into it. Typing begins
// in the day, whose digits replace today's, so a date typed in full is the date kept.
void DbDatePicker::keyPressEvent(QKeyEvent *event) {
    if (isEmpty()) {
        const int key = event->key();
        const bool steps = (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                            key == Qt::Key_PageDown) &&
                           !(event->modifiers() & ~Qt::KeypadModifier);
        const bool digit = !event->text().isEmpty() && event->text()[0].isDigit();
        if (steps || digit) {
            setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
            if (steps) {
                event->accept();
                return;
            }
            setSelectedSection(DaySection);
            m_typing = true;
            m_typed.clear();
        }
    }
    QDateTimeEdit::keyPressEvent(event);
    turnCalendarToToday();
    checkTypedDate(event);
}

// The sections fit each digit to the date shown so far, which cuts a day that today's month or
// year lacks (29.02 typed while this year has no such day). Once a whole date has been typed
// into an empty picker, the picker holds that date, or is emptied again with a message when
// there is no such day.
void DbDatePicker::checkTypedDate(const QKeyEvent *event) {
    if (!m_typing)
        return;
    const QString text = event->text();
    // Keys that type nothing (a move to another section, Tab) end the date being typed; a
    // modifier alone does not.
    if (text.isEmpty() &&
        !QList<int>{Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta}
             .contains(event->key()))
        m_typing = false;
    for (const QChar c : text) {
        if (c.isDigit())
            m_typed.append(c);
        else if (!QStringLiteral("./- ").contains(c))
            m_typing = false;
    }
    if (!m_typing || m_typed.size() < 8)
        return;
    m_typing = false;
    const QString typed = m_typed;
    const QDate date = QDate::fromString(typed, QStringLiteral("ddMMyyyy"));
    if (date.isValid() && date >= kEmpty.date().addDays(1)) {
        if (date != dateTime().date())
            setDateTime(QDateTime(date, dateTime().time(), Qt::UTC));
        return;
    }
    clear();
    Command::showError(QStringLiteral("Nie ma takiej daty: %1.%2.%3. Wpisz datę jeszcze raz.")
                           .arg(typed.left(2), typed.mid(2, 2), typed.mid(4)));
}

// Not from day to month to year: a form's fields are one Tab apart.
bool DbDatePicker::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void DbDatePicker::focusOutEvent(QFocusEvent *event) {
    m_typing = false;
    QDateTimeEdit::focusOutEvent(event);
}

void DbDatePicker::mousePressEvent(QMouseEvent *event) {
    QDateTimeEdit::mousePressEvent(event);
    turnCalendarToToday();
}

// The calendar of an empty picker opens on today's month, not on the blank's. The picker makes
// its calendar when it first opens, which keeps the many pickers of the dialogs cheap to create.
void DbDatePicker::turnCalendarToToday() {
    auto *calendar = findChild<QCalendarWidget *>();
    if (calendar && calendar->isVisible() && isEmpty()) {
        const QDate today = QDate::currentDate();
        calendar->setCurrentPage(today.year(), today.month());
    }
}
