#include "diary/DiaryReader.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Driver.h"
#include "data/TableColumns.h"
#include "personnel/PersonnelLink.h"
#include "rules/PolishOrder.h"
#include "rules/SickPay.h"
#include "staff/Clock.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

QString isoDay(const QDate &date) {
    return date.toString(Qt::ISODate);
}

constexpr int kLongestAbsence = 1100;

// The queries number their parameters as "?1", "?2", which a file reads as written; a server
// gets its own marks.
QString withParameterMarks(const QString &sql, const Driver &driver) {
    if (driver.parameter(1) == QStringLiteral("?"))
        return sql;
    static const QRegularExpression numbered(QStringLiteral("\\?(\\d+)"));
    QString result;
    qsizetype at = 0;
    for (const QRegularExpressionMatch &match : numbered.globalMatch(sql)) {
        result += QStringView(sql).sliced(at, match.capturedStart() - at);
        result += driver.parameter(match.captured(1).toInt());
        at = match.capturedEnd();
    }
    result += QStringView(sql).sliced(at);
    return result;
}

bool hasTable(Driver &driver, const QString &table) {
    return !driver.tableColumns(table).empty();
}

QDate dateOf(const Dataset &rows, int row, int field) {
    const QVariant value = rows.value(row, field);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

QString keyPrefix(DiaryEvent::Kind kind) {
    switch (kind) {
    case DiaryEvent::Kind::SickLeave:
        return QStringLiteral("l4");
    case DiaryEvent::Kind::Leave:
        return QStringLiteral("urlop");
    case DiaryEvent::Kind::Lateness:
        return QStringLiteral("spoznienie");
    case DiaryEvent::Kind::ContractEnd:
        return QStringLiteral("umowa");
    default:
        return QStringLiteral("wpis");
    }
}

QString yearsText(int years) {
    const int lastTwo = years % 100;
    const int last = years % 10;
    if (years == 1)
        return QStringLiteral("1 rok");
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("%1 lata").arg(years);
    return QStringLiteral("%1 lat").arg(years);
}

} // namespace

QVariant DiaryReader::YearRow::computedRemainder() const {
    if (entitlement.isNull() || !entitlement.isValid())
        return {};
    return entitlement.toInt() - leaveUsed;
}

DiaryReader::DiaryReader(Connection *connection)
    : m_connection(connection)
    , m_query(std::make_unique<Dataset>(QStringLiteral("qterminarz"), connection)) {}

DiaryReader::~DiaryReader() = default;

Dataset &DiaryReader::run(const QString &sql, const QStringList &parameters) {
    m_connection->connect();
    m_query->reopen(withParameterMarks(sql, *m_connection->driver()), parameters);
    return *m_query;
}

void DiaryReader::inspect() {
    m_connection->connect();
    Driver &driver = *m_connection->driver();
    m_hasOwnEntries = hasTable(driver, QStringLiteral("terminarz"));
    m_hasExaminations = hasTable(driver, QStringLiteral("badania"));
    m_hasBirthDates = hasColumn(driver, QStringLiteral("akta"), QStringLiteral("DATAURODZ"));
}

// Rows of (person, first day, last day, text, employee) become absences or one-day events.
void DiaryReader::readSpans(DiaryEvents &events, DiaryEvent::Kind kind, const QString &sql,
                            const QStringList &span) {
    Dataset &rows = run(sql, span);
    const int count = rows.rowCount();
    for (int row = 0; row < count; ++row) {
        DiaryEvent event;
        event.kind = kind;
        event.person = rows.value(row, 0).toString();
        event.from = dateOf(rows, row, 1);
        event.to = dateOf(rows, row, 2);
        if (!event.from.isValid())
            continue;
        if (event.to.isValid() && event.to < event.from) {
            event.reversed = true;
            event.storedEnd = event.to;
        }
        if (!event.to.isValid() || event.reversed)
            event.to = event.from;
        event.text = rows.value(row, 3).toString();
        event.employeeId = rows.value(row, 4).toLongLong();
        event.key =
            QStringLiteral("%1-%2").arg(keyPrefix(kind)).arg(rows.value(row, 5).toLongLong());
        events.append(event);
    }
}

// The birth dates are few (one per personnel file): read once, matched here by day and month.
void DiaryReader::readBirthdays(DiaryEvents &events, const QDate &from, const QDate &to) {
    Dataset &rows = run(QStringLiteral("select NAZWISKOIMIE, DATAURODZ from akta where DATAURODZ "
                                       "is not null"));
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QDate born = dateOf(rows, row, 1);
        if (!born.isValid())
            continue;
        for (int year = from.year(); year <= to.year(); ++year) {
            if (born.year() >= year)
                continue;
            // Born on 29 February: the birthday is kept on 28 February in other years.
            QDate day(year, born.month(), born.day());
            if (!day.isValid())
                day = QDate(year, 2, 28);
            if (day < from || day > to)
                continue;
            DiaryEvent event;
            event.kind = DiaryEvent::Kind::Birthday;
            event.from = event.to = day;
            event.person = rows.value(row, 0).toString();
            event.text = QStringLiteral("kończy ") + yearsText(year - born.year());
            events.append(event);
        }
    }
}

void DiaryReader::readDeadlines(DiaryEvents &events, const QDate &from, const QDate &to,
                                bool overdueOnly) {
    if (!m_deadlines) {
        m_query->close();
        m_deadlines = DeadlineReader::read(m_connection, Clock::currentDate());
    }
    for (const DeadlineReader::Person &person : std::as_const(*m_deadlines)) {
        for (const Deadlines::Deadline &deadline : person.deadlines) {
            // The diary marks the days that entries, sick leave and the first periodic training
            // set; a missing entry dated by the hire has no day of its own.
            using Source = Deadlines::Deadline::Source;
            if (deadline.source != Source::Validity && deadline.source != Source::ControlExam &&
                deadline.source != Source::FirstTraining)
                continue;
            const bool shown = overdueOnly
                                   ? deadline.state == Deadlines::State::Due && deadline.due < to
                                   : from <= deadline.due && deadline.due <= to;
            if (!shown)
                continue;
            DiaryEvent event;
            event.kind = DiaryEvent::Kind::Deadline;
            event.from = event.to = deadline.due;
            event.person = person.name;
            event.text = deadline.title;
            event.status = deadline.status;
            event.employeeId = person.id;
            event.key = QStringLiteral("termin-%1-").arg(person.id) +
                        QString::fromLatin1(QUrl::toPercentEncoding(deadline.key));
            events.append(event);
        }
    }
}

void DiaryReader::forgetDeadlines() {
    m_deadlines.reset();
}

DiaryEvents DiaryReader::overdue(const QDate &today) {
    inspect();
    DiaryEvents events;
    if (m_hasExaminations)
        readDeadlines(events, QDate(), today, true);
    std::stable_sort(events.begin(), events.end(),
                     [](const DiaryEvent &a, const DiaryEvent &b) { return a.from < b.from; });
    return events;
}

const QList<DiaryReader::SpanQuery> &DiaryReader::spanQueries() {
    // Each query reads by the index on the first day. An absence is taken to last at most
    // 1100 days (a childcare leave of three years), so a month reads the rows that begin in
    // the three years before it, not the whole history.
    static const QList<SpanQuery> queries = {
        {DiaryEvent::Kind::SickLeave,
         QStringLiteral(
             "select p.NAZWISKOIMIE, l.DATAROZ, l.DATAZAK, NULL, p.ID, l.ID from l4 l join "
             "pracownicy p on p.ID = l.IDP where l.DATAROZ >= ?3 and l.DATAROZ < ?2 "
             "and (l.DATAZAK >= ?1 or l.DATAROZ >= ?1)")},
        {DiaryEvent::Kind::Leave,
         QStringLiteral("select p.NAZWISKOIMIE, u.od, u.do, NULL, p.ID, u.ID from urlopy u join "
                        "pracownicy p on p.ID = u.IDPrac where u.od >= ?3 and u.od < ?2 and "
                        "(u.do >= ?1 or u.od >= ?1)")},
        {DiaryEvent::Kind::Lateness,
         QStringLiteral(
             "select p.NAZWISKOIMIE, s.DATA, s.DATA, s.OPIS, p.ID, s.ID from spoznienia s "
             "join pracownicy p on p.ID = s.IDPrac where s.DATA >= ?1 and s.DATA < ?2")},
        {DiaryEvent::Kind::ContractEnd,
         QStringLiteral("select NAZWISKOIMIE, DATAKONCAUMOWY, DATAKONCAUMOWY, NULL, ID, ID from "
                        "pracownicy where DATAKONCAUMOWY >= ?1 and DATAKONCAUMOWY < ?2")},
        {DiaryEvent::Kind::Own,
         QStringLiteral("select ID, DATA, GODZINA, OPIS from terminarz where DATA >= ?1 and "
                        "DATA < ?2")},
    };
    return queries;
}

QStringList DiaryReader::spanParameters(const QDate &from, const QDate &to) {
    // The bound after the last day must still be a date the text of a date can say: a period
    // to the last day there is ends a day short of it rather than at no day at all.
    const QDate after = std::min(to, QDate(9999, 12, 30)).addDays(1);
    return {isoDay(from), isoDay(after), isoDay(from.addDays(-kLongestAbsence))};
}

DiaryEvents DiaryReader::read(const QDate &from, const QDate &to) {
    inspect();
    const QStringList span = spanParameters(from, to);
    DiaryEvents events;
    for (const SpanQuery &query : spanQueries())
        if (query.kind != DiaryEvent::Kind::Own)
            readSpans(events, query.kind, query.sql, span);
    if (m_hasBirthDates)
        readBirthdays(events, from, to);
    if (m_hasExaminations)
        readDeadlines(events, from, to, false);
    if (m_hasOwnEntries) {
        Dataset &rows = run(spanQueries().constLast().sql, span);
        for (int row = 0; row < rows.rowCount(); ++row) {
            DiaryEvent event;
            event.kind = DiaryEvent::Kind::Own;
            event.id = rows.value(row, 0).toLongLong();
            event.from = event.to = dateOf(rows, row, 1);
            event.time = rows.value(row, 2).toString();
            event.text = rows.value(row, 3).toString();
            event.key = QStringLiteral("wpis-%1").arg(event.id);
            if (event.from.isValid())
                events.append(event);
        }
    }
    m_query->close();
    markLeaveInSickLeave(events);
    std::stable_sort(events.begin(), events.end(), [](const DiaryEvent &a, const DiaryEvent &b) {
        if (a.from != b.from)
            return a.from < b.from;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.time + a.person < b.time + b.person;
    });
    return events;
}

QList<DiaryReader::YearRow> DiaryReader::yearSummary(int year) {
    const QDate first(year, 1, 1);
    const QDate last(year, 12, 31);
    QList<YearRow> rows;
    Dataset &staff = run(QStringLiteral("select ID, NAZWISKOIMIE, URLOP, URLOPUZAOST from "
                                        "pracownicy"));
    for (int row = 0; row < staff.rowCount(); ++row) {
        YearRow line;
        line.id = staff.value(row, 0).toLongLong();
        line.person = staff.value(row, 1).toString();
        line.entitlement = staff.value(row, 2);
        line.typedRemainder = staff.value(row, 3);
        rows.append(line);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const YearRow &a, const YearRow &b) {
        return PolishOrder::less(a.person, b.person);
    });
    QHash<qint64, qsizetype> byId;
    for (qsizetype i = 0; i < rows.size(); ++i)
        byId.insert(rows[i].id, i);

    const QStringList span = spanParameters(first, last);
    DiaryEvents absences;
    for (const SpanQuery &query : spanQueries())
        if (query.kind == DiaryEvent::Kind::SickLeave || query.kind == DiaryEvent::Kind::Leave)
            readSpans(absences, query.kind, query.sql, span);
    m_query->close();
    markLeaveInSickLeave(absences);
    for (const DiaryEvent &absence : std::as_const(absences)) {
        const auto found = byId.constFind(absence.employeeId);
        if (found == byId.cend())
            continue;
        YearRow &line = rows[*found];
        const int days = absence.countedDays(first, last);
        if (absence.kind == DiaryEvent::Kind::Leave)
            line.leaveUsed += days;
        else
            line.sickDays += days;
    }

    const QHash<qint64, QDate> born = PersonnelLink::birthDates(m_connection);
    for (YearRow &line : rows) {
        line.birthDate = born.value(line.id);
        line.sickPayDays = SickPay::employerDays(line.birthDate, year);
    }
    return rows;
}
