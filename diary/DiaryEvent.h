#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

// One thing the diary shows: an absence of an employee over some days, a lateness, the end of an
// employment contract, a birthday, a deadline of an examination, a training or a qualification,
// or one of the firm's own entries.
struct DiaryEvent {
    enum class Kind { SickLeave, Leave, Lateness, ContractEnd, Birthday, Deadline, Own };
    using Span = std::pair<QDate, QDate>; // first and last day

    Kind kind = Kind::Own;
    QDate from;
    QDate to; // the last day, equal to `from` for a one-day event
    QString person;
    QString text;
    // How a deadline stands on the day it is read ("upływa za 15 dni"): shown in the program,
    // never written to a calendar file, where it would stand still.
    QString status;
    QString time;          // own entries: "HH:MM" or empty
    qint64 id = 0;         // own entries: the key of the row
    qint64 employeeId = 0; // absences, lateness, contract ends, deadlines: the employee's key
    // What the event stands for, the same each time it is read (a row's key, an employee's
    // deadline): a calendar keeps one event per key. Empty for birthdays.
    QString key;
    // An absence stored with its end before its start: shown on its first day, marked, and
    // counted nowhere. `storedEnd` is the end as stored.
    bool reversed = false;
    QDate storedEnd;
    // A leave's days inside the same employee's sick leave: such leave is not used, so these
    // days are marked and not counted.
    QList<Span> inSickLeave;

    bool covers(const QDate &day) const { return from <= day && day <= to; }
    bool isAbsence() const { return kind == Kind::SickLeave || kind == Kind::Leave; }

    // The days it counts from `first` to `last`: calendar days of a sick leave, working days of
    // a leave outside sick leave, 1 for a lateness or another one-day event; 0 for a reversed
    // absence or when it falls outside.
    int countedDays(const QDate &first, const QDate &last) const;

    // "L4", "Urlop", "Spóźnienie", ...
    static QString kindName(Kind kind);
    // The line the lists show for it; on a given `day`, with what concerns that day.
    QString describe(const QDate &day = QDate()) const;
    // What keeps some or all of its days from being counted; empty when nothing does.
    QString countNote() const;
};

using DiaryEvents = QList<DiaryEvent>;

// Marks the leave days that fall inside the same employee's sick leave (see `inSickLeave`).
void markLeaveInSickLeave(DiaryEvents &events);
