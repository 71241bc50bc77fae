#pragma once

#include "data/DataSource.h"

#include <QDateTimeEdit>
#include <QVariant>

class FieldLink;

// A date picker with a calendar popup that shows the date as dd.MM.yyyy and keeps the time of
// day of the value it holds. It can be empty (an empty field), then it shows nothing. Unbound it
// is a plain picker (setDateTime/dateTime); bound to a field of a data source it shows the
// current record's value and a change by the user begins an edit and sets the field. Tab leaves
// it for the next control, an empty one too; the arrow keys move between day, month and year.
//
// The value is a naive date and time: setDateTime takes the date and time as given, whatever
// their time zone, and dateTime() hands them back as UTC, the way the data store keeps them.
class DbDatePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DbDatePicker(QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const;
    QString dataField() const;

    void setDateTime(const QDateTime &dateTime);
    // The value as a field takes it: an invalid QVariant when empty, a QDateTime otherwise.
    QVariant value() const;
    void setValue(const QVariant &value);
    bool isEmpty() const;
    void clear() override;

    // Writes the picked value into the pending record if the user changed it.
    void takeValue();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void turnCalendarToToday();
    void checkTypedDate(const QKeyEvent *event);

    FieldLink *m_link;
    // Whether the user is typing a date into the picker that was empty, and the digits so far.
    bool m_typing = false;
    QString m_typed;
};
