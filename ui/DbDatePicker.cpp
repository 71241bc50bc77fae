#include "ui/DbDatePicker.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/Command.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The value that stands for "no date": the picker's minimum, shown as a blank.
const QDateTime kEmpty(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC);

} // namespace

DbDatePicker::DbDatePicker(QWidget *parent)
    : QDateTimeEdit(parent) {
    setTimeSpec(Qt::UTC);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDateTime(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setDateTime(QDateTime::currentDateTime());
    calendarWidget()->installEventFilter(this);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_showing)
            userChanged();
    });
}

void DbDatePicker::bind(DataSource *source, const QString &field) {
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

void DbDatePicker::watchDataset() {
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    Dataset *data = m_source ? m_source->dataset() : nullptr;
    if (!data)
        return;
    const auto refresh = [this] {
        if (!m_writing)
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

int DbDatePicker::fieldIndex() const {
    const Dataset *data = m_source ? m_source->dataset() : nullptr;
    return data && data->isOpen() ? data->fieldIndex(m_field) : -1;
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

void DbDatePicker::showValue() {
    const Dataset *data = m_source ? m_source->dataset() : nullptr;
    const int field = fieldIndex();
    m_showing = true;
    setValue(field >= 0 ? data->fieldValue(field) : QVariant());
    m_showing = false;
    m_dirty = false;
}

// A bound picker writes each date the user picks at once; the dataset begins an edit first.
void DbDatePicker::userChanged() {
    if (!m_source || !m_source->dataset())
        return;
    m_dirty = true;
    if (!Command::run([this] { takeValue(); }))
        showValue();
}

void DbDatePicker::takeValue() {
    Dataset *data = m_source ? m_source->dataset() : nullptr;
    if (!m_dirty || !data)
        return;
    m_writing = true;
    try {
        data->edit();
        data->setFieldValue(m_field, value());
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_dirty = false;
}

// An empty picker starts from today when the user steps or types a date into it.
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
        }
    }
    QDateTimeEdit::keyPressEvent(event);
}

// The calendar of an empty picker opens on today's month, not on the blank's.
bool DbDatePicker::eventFilter(QObject *watched, QEvent *event) {
    if (watched == calendarWidget() && event->type() == QEvent::Show && isEmpty()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateTimeEdit::eventFilter(watched, event);
}
