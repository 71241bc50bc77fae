#pragma once

#include "diary/DiaryEvent.h"
#include "staff/DeadlineReader.h"

#include <QVariant>

#include <memory>
#include <optional>

class Connection;
class Dataset;

// Reads what the diary shows from the staff file, one span of days at a time, so that moving to
// another month reads only that month's rows. Dates are compared as the file stores them
// (yyyy-MM-dd, possibly followed by a time of day). Failures are DbError exceptions.
class DiaryReader {
public:
    explicit DiaryReader(Connection *connection);
    ~DiaryReader();

    // Everything that falls on a day from `from` to `to`, absences and own entries that overlap
    // the span included, in date order.
    DiaryEvents read(const QDate &from, const QDate &to);

    // The validity ends of examinations, training and qualifications that passed and the control
    // examinations still required, as of `today`, the oldest first.
    DiaryEvents overdue(const QDate &today);
    // The deadlines are worked out from every employee's entries and sick leave once, then kept
    // for the moves between months until this is called.
    void forgetDeadlines();

    // Whether the file has the table of own entries and the column of birth dates; known after
    // the first read.
    bool hasOwnEntries() const { return m_hasOwnEntries; }
    bool hasBirthDates() const { return m_hasBirthDates; }

    // One employee's year: leave entitlement and remainder as typed, leave used in working days
    // (without the days inside sick leave) and sick-leave days, both counted inside the year
    // only, and how many sick-leave days the employer pays for that year. Entries stored with
    // their end before their start count nowhere.
    struct YearRow {
        qint64 id = 0;
        QString person;
        QVariant entitlement;
        QVariant typedRemainder;
        int leaveUsed = 0;
        int sickDays = 0;
        QDate birthDate; // from the linked personnel file; null when unknown
        int sickPayDays = 0;
        // Entitlement less leave used; invalid when no entitlement is typed.
        QVariant computedRemainder() const;
    };
    // Every employee, in Polish order of names.
    QList<YearRow> yearSummary(int year);

    // The queries of a span of days, each with its kind and the columns person, first day, last
    // day, text, employee and the row's key (own entries: key, day, time, text): ?1 is the first
    // day, ?2 the day after the last (so a stored value with a time of day still falls on its day),
    // ?3 the earliest first day of an absence that can reach the span.
    struct SpanQuery {
        DiaryEvent::Kind kind;
        QString sql;
    };
    static const QList<SpanQuery> &spanQueries();
    static QStringList spanParameters(const QDate &from, const QDate &to);

private:
    Dataset &run(const QString &sql, const QStringList &parameters = {});
    void inspect();
    void readSpans(DiaryEvents &events, DiaryEvent::Kind kind, const QString &sql,
                   const QStringList &span);
    void readBirthdays(DiaryEvents &events, const QDate &from, const QDate &to);
    // The validity ends and required control examinations from `from` to `to`, or with
    // `overdueOnly` those due before `to` that are past their date or required.
    void readDeadlines(DiaryEvents &events, const QDate &from, const QDate &to, bool overdueOnly);

    Connection *m_connection;
    std::unique_ptr<Dataset> m_query;
    bool m_hasOwnEntries = false;
    bool m_hasBirthDates = false;
    bool m_hasExaminations = false;
    std::optional<QList<DeadlineReader::Person>> m_deadlines;
};
