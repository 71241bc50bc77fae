#pragma once

#include "diary/DiaryEvent.h"

#include <QByteArray>
#include <QDateTime>

// The absences and deadlines of a period as an iCalendar file (RFC 5545) for a phone's or a mail
// program's calendar: each as an all-day event whose UID comes from the event's key, so that
// importing the file again updates the events instead of adding them twice.
namespace CalendarExport {

// The events that go into the file: sick leave, leave, contract ends and the deadlines of
// examinations, training and qualifications (not lateness, birthdays or own entries).
bool exported(const DiaryEvent &event);
// `stamp`: when the file is made (DTSTAMP).
QByteArray ics(const DiaryEvents &events, const QDateTime &stamp);
// A text value with the backslash, semicolon, comma and line break escaped, and any other control
// character but the tab made a space.
QString escapeText(const QString &text);

} // namespace CalendarExport
