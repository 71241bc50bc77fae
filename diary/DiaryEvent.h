#pragma once

#include <QDate>
#include <QList>
#include <QString>

// One thing the diary shows: an absence of an employee over some days, a lateness, the end of an
// employment contract, a birthday, or one of the firm's own entries.
struct DiaryEvent {
    enum class Kind { SickLeave, Leave, Lateness, ContractEnd, Birthday, Own };

    Kind kind = Kind::Own;
    QDate from;
    QDate to; // the last day, equal to `from` for a one-day event
    QString person;
    QString text;
    QString time;  // own entries: "HH:MM" or empty
    qint64 id = 0; // own entries: the key of the row

    bool covers(const QDate &day) const { return from <= day && day <= to; }
    bool isAbsence() const { return kind == Kind::SickLeave || kind == Kind::Leave; }

    // "L4", "Urlop", "Spóźnienie", ...
    static QString kindName(Kind kind);
    // The line the day lists show for it.
    QString describe() const;
};

using DiaryEvents = QList<DiaryEvent>;
