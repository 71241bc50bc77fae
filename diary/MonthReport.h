#pragma once

#include "diary/DiaryEvent.h"

// The monthly absence list a firm keeps with its time records: per employee, each sick leave,
// leave and lateness inside the month, with its days. Printed under the month's grid, or written
// as CSV for a spreadsheet.
class MonthReport {
public:
    struct Row {
        QString person;
        DiaryEvent::Kind kind;
        QDate from;
        QDate to;
        int days;     // as DiaryEvent::countedDays counts them
        QString note; // the entry's text, then what keeps days from being counted
    };

    // `events` as the diary read them for the month starting on `first`.
    MonthReport(const QDate &first, const DiaryEvents &events);

    const QList<Row> &rows() const { return m_rows; }
    // UTF-8 with a byte-order mark, semicolons and CRLF line ends, as a Polish spreadsheet reads
    // it; the first line names the columns.
    QByteArray csv() const;
    // The month's grid and the absence list, for printing.
    QString html() const;

private:
    QDate m_first;
    QDate m_last;
    DiaryEvents m_events;
    QList<Row> m_rows;
};
