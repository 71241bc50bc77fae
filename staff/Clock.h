#pragma once

#include <QDate>
#include <QDateTime>

// Today's date and time as the staff dialogs' pickers take it: the system clock, unless a
// test has pinned it.
namespace Clock {

QDateTime currentDateTime();
QDate currentDate();
// Pins the clock to `now`; an invalid value lets it follow the system clock again.
void setCurrentDateTime(const QDateTime &now);

} // namespace Clock
