/*
 * Counts and describes the diary's events, and works out which leave days fall in sick leave.
 * markLeaveInSickLeave has to run over the list first, as it compares events of the same employee
 * and stores the result in inSickLeave. countedDays, countNote and describe then read that field,
 * so they treat an unmarked leave as undisturbed.
 */
#include "diary/DiaryEvent.h"

#include "rules/Holidays.h"

#include <QHash>

#include <algorithm>

namespace {

const QString kDay = QStringLiteral("dd.MM.yyyy");

} // namespace

int DiaryEvent::countedDays(const QDate &first, const QDate &last) const {
    if (reversed)
        return 0;
    // Only the part inside the period counts, so an absence across a month's end is split: sick
    // leave from 28.01 to 03.02 gives 4 days in January and 3 in February.
    const QDate start = std::max(from, first);
    const QDate end = std::min(to, last);
    if (end < start)
        return 0;
    if (kind == Kind::SickLeave)
        return static_cast<int>(start.daysTo(end)) + 1;
    if (kind != Kind::Leave)
        return 1;
    int days = Holidays::workingDays(start, end);
    // The spans must not overlap, or a working day would be taken off twice. Leave from Monday to
    // Friday with sick leave on Wednesday and Thursday, and no holiday, counts 5 - 2 = 3.
    for (const Span &sick : inSickLeave)
        days -= Holidays::workingDays(std::max(sick.first, start), std::min(sick.second, end));
    return days;
}

QString DiaryEvent::kindName(Kind kind) {
    switch (kind) {
    case Kind::SickLeave:
        return QStringLiteral("L4");
    case Kind::Leave:
        return QStringLiteral("Urlop");
    case Kind::Lateness:
        return QStringLiteral("Spóźnienie");
    case Kind::ContractEnd:
        return QStringLiteral("Koniec umowy");
    case Kind::Birthday:
        return QStringLiteral("Urodziny");
    case Kind::Deadline:
        return QStringLiteral("Termin BHP");
    case Kind::Own:
        break;
    }
    return QStringLiteral("Wpis");
}

QString DiaryEvent::countNote() const {
    if (reversed)
        return QStringLiteral("data zakończenia %1 wcześniejsza niż data rozpoczęcia, nie "
                              "liczone")
            .arg(storedEnd.toString(kDay));
    if (!inSickLeave.isEmpty())
        return QStringLiteral("dni w czasie L4 nie liczone jako urlop");
    return {};
}

QString DiaryEvent::describe(const QDate &day) const {
    QString line = kindName(kind);
    if (!person.isEmpty())
        line += QStringLiteral(": ") + person;
    if (from != to)
        line += QStringLiteral(" (%1 – %2)").arg(from.toString(kDay), to.toString(kDay));
    if (!time.isEmpty())
        line += QStringLiteral(", godz. ") + time;
    if (!text.isEmpty())
        line += (person.isEmpty() ? QStringLiteral(": ") : QStringLiteral(" – ")) + text;
    if (!status.isEmpty())
        line += QStringLiteral(" – ") + status;
    QString note = countNote();
    // For a given day the general note gives way to one about that day; a leave day outside the
    // sick leave gets none.
    if (!reversed && day.isValid() && !inSickLeave.isEmpty()) {
        const bool sick =
            std::any_of(inSickLeave.begin(), inSickLeave.end(),
                        [&day](const Span &s) { return s.first <= day && day <= s.second; });
        note = sick ? QStringLiteral("w czasie L4, dzień nie liczony jako urlop") : QString();
    }
    if (!note.isEmpty())
        line += QStringLiteral(" [%1]").arg(note);
    return line;
}

void markLeaveInSickLeave(DiaryEvents &events) {
    // Each employee's sick leave as spans that do not overlap, in date order.
    QHash<qint64, QList<DiaryEvent::Span>> sickness;
    for (const DiaryEvent &event : std::as_const(events))
        if (event.kind == DiaryEvent::Kind::SickLeave && !event.reversed)
            sickness[event.employeeId].append({event.from, event.to});
    for (QList<DiaryEvent::Span> &spans : sickness) {
        std::sort(spans.begin(), spans.end());
        QList<DiaryEvent::Span> merged;
        for (const DiaryEvent::Span &span : std::as_const(spans)) {
            // After the sort a span can only touch the last merged one. Adjacent spans join too: 1
            // to 5 and 6 to 10 become 1 to 10. The later end is kept, since 3 to 5 may follow 1 to
            // 10.
            if (!merged.isEmpty() && span.first <= merged.last().second.addDays(1))
                merged.last().second = std::max(merged.last().second, span.second);
            else
                merged.append(span);
        }
        spans = merged;
    }
    for (DiaryEvent &event : events) {
        if (event.kind != DiaryEvent::Kind::Leave || event.reversed)
            continue;
        // Emptied first, so that marking a list again does not add the spans twice.
        event.inSickLeave.clear();
        for (const DiaryEvent::Span &sick : sickness.value(event.employeeId)) {
            const QDate first = std::max(sick.first, event.from);
            const QDate last = std::min(sick.second, event.to);
            if (first <= last)
                event.inSickLeave.append({first, last});
        }
    }
}
