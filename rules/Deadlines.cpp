#include "rules/Deadlines.h"

#include <QMap>

#include <algorithm>

namespace Deadlines {

namespace {

const QString kDay = QStringLiteral("dd.MM.yyyy");

// Views, not copies: the kinds of every entry are compared many times over.
bool sameKind(QStringView a, QStringView b) {
    return a.trimmed().compare(b, Qt::CaseInsensitive) == 0;
}

// Any examination, for what the dialog proposes: its next date is the examiner's.
bool isMedical(QStringView kind) {
    return kind.trimmed().startsWith(u"Badanie", Qt::CaseInsensitive);
}

// The examinations whose certificate says whether the employee may do the work: initial,
// periodic and control (art. 229 § 1–2 KP). Each replaces the last; other examinations
// (psychotechnical, sanitary-epidemiological) are certificates of their own.
bool isFitnessCertificate(QStringView kind) {
    return sameKind(kind, kInitialExam) || sameKind(kind, kPeriodicExam) ||
           sameKind(kind, kControlExam);
}

bool isTraining(QStringView kind) {
    return sameKind(kind, kInitialTraining) || sameKind(kind, kPeriodicTraining);
}

bool isCertificate(const QString &kind) {
    const QString text = kind.trimmed();
    static const QStringList names = {QStringLiteral("Świadectwo kwalifikacyjne G1"),
                                      QStringLiteral("G1"), QStringLiteral("G2"),
                                      QStringLiteral("G3")};
    return std::any_of(names.begin(), names.end(),
                       [&text](const QString &name) { return sameKind(text, name); }) ||
           text.startsWith(QStringLiteral("Świadectwo kwalifikacyjne"), Qt::CaseInsensitive);
}

// Entries whose validity replaces each other share a chain: every certificate of fitness for
// the work replaces the last, a periodic training follows the initial one.
QString chainOf(const QString &kind) {
    if (isFitnessCertificate(kind))
        return QStringLiteral("badania");
    if (isTraining(kind))
        return QStringLiteral("szkolenie bhp");
    return kind.trimmed().toLower();
}

const QString kOfficeExemption =
    QStringLiteral("Pracownicy administracyjno-biurowi u pracodawcy o niskiej kategorii ryzyka "
                   "mogą być zwolnieni ze szkolenia okresowego (art. 237³ § 2²–2³ KP).");
const QString kTrainingRegulation = QStringLiteral(
    "rozporządzenie w sprawie szkolenia w dziedzinie bezpieczeństwa i higieny pracy");

State stateAt(const QDate &due, const QDate &today) {
    if (due.isValid() && due < today)
        return State::Due;
    if (due.isValid() && today.daysTo(due) <= kSoonDays)
        return State::Soon;
    return State::Fine;
}

QString statusAt(State state, const QDate &due, const QDate &today) {
    switch (state) {
    case State::Due:
        return QStringLiteral("po terminie");
    case State::Soon: {
        const qint64 days = today.daysTo(due);
        if (days == 0)
            return QStringLiteral("upływa dziś");
        return days == 1 ? QStringLiteral("upływa jutro")
                         : QStringLiteral("upływa za %1 dni").arg(days);
    }
    case State::Check:
    case State::Fine:
        break;
    }
    return {};
}

// Builds an employee's deadlines; `described` puts each into words (its text and key), which
// only a list of them needs: the state alone is known without.
class Collector {
public:
    Collector(const QDate &today, bool described)
        : m_today(today)
        , m_described(described) {}

    void dated(const QString &what, const QString &caption, const QDate &due,
               Deadline::Source source) {
        Deadline deadline;
        deadline.source = source;
        deadline.what = what;
        deadline.due = due;
        deadline.state = stateAt(due, m_today);
        if (m_described) {
            deadline.key = chainOf(what);
            deadline.title = caption + due.toString(kDay);
            deadline.status = statusAt(deadline.state, due, m_today);
            deadline.text = deadline.status.isEmpty()
                                ? deadline.title
                                : deadline.title + QStringLiteral(" – ") + deadline.status;
        }
        m_result.append(std::move(deadline));
    }

    // Something required by now, or to be looked into (`state`); returns the deadline for its
    // title and key when it is to be described, else null. Its text is its title.
    Deadline *noted(const QString &what, const QDate &due, Deadline::Source source,
                    State state = State::Due) {
        Deadline deadline;
        deadline.what = what;
        deadline.due = due;
        deadline.state = state;
        deadline.source = source;
        m_result.append(std::move(deadline));
        return m_described ? &m_result.last() : nullptr;
    }

    void describe(Deadline *deadline, const QString &title, const QString &key) {
        deadline->title = deadline->text = title;
        deadline->key = key;
    }

    QList<Deadline> &result() { return m_result; }

private:
    QDate m_today;
    bool m_described;
    QList<Deadline> m_result;
};

bool has(const QList<Entry> &entries, const QString &kind) {
    return std::any_of(entries.begin(), entries.end(),
                       [&kind](const Entry &entry) { return sameKind(entry.kind, kind); });
}

} // namespace

QStringList kinds() {
    return {kInitialExam,
            kPeriodicExam,
            kControlExam,
            kInitialTraining,
            kPeriodicTraining,
            QStringLiteral("Szkolenie z pierwszej pomocy"),
            QStringLiteral("Świadectwo kwalifikacyjne G1"),
            QStringLiteral("G2"),
            QStringLiteral("G3"),
            QStringLiteral("Uprawnienia UDT"),
            QStringLiteral("Inne")};
}

QList<Group> groups() {
    return {Group::Office,   Group::Manual,      Group::Dangerous,
            Group::Managers, Group::Engineering, Group::Safety};
}

QString groupName(Group group) {
    switch (group) {
    case Group::Office:
        return QStringLiteral("administracyjno-biurowe");
    case Group::Manual:
        return QStringLiteral("robotnicze");
    case Group::Dangerous:
        return QStringLiteral("prace szczególnie niebezpieczne");
    case Group::Managers:
        return QStringLiteral("kierujący pracownikami");
    case Group::Engineering:
        return QStringLiteral("inżynieryjno-techniczne");
    case Group::Safety:
        return QStringLiteral("służba BHP");
    case Group::None:
        break;
    }
    return {};
}

Group groupFromName(const QString &name) {
    const QList<Group> all = groups();
    const auto found = std::find_if(
        all.begin(), all.end(), [&name](Group group) { return sameKind(name, groupName(group)); });
    return found == all.end() ? Group::None : *found;
}

int trainingYears(Group group) {
    switch (group) {
    case Group::Office:
        return 6;
    case Group::Manual:
        return 3;
    case Group::Dangerous:
        return 1;
    case Group::Managers:
    case Group::Engineering:
    case Group::Safety:
        return 5;
    case Group::None:
        break;
    }
    return 0;
}

int firstTrainingMonths(Group group) {
    return group == Group::Managers ? 6 : 12;
}

Proposal propose(const QString &kind, const QDate &done, Group group, const QDate &hired) {
    if (isMedical(kind))
        return {QDate(), QStringLiteral("Badania lekarskie: datę następnego badania wpisuje lekarz "
                                        "w orzeczeniu (art. 229 KP) – przepisz ją z orzeczenia.")};
    if (sameKind(kind, kPeriodicTraining)) {
        if (group == Group::None || !done.isValid())
            return {QDate(), QStringLiteral("Wybierz grupę stanowisk i datę szkolenia, by "
                                            "zaproponować termin następnego szkolenia.\n") +
                                 kOfficeExemption};
        const int years = trainingYears(group);
        const QString every = years == 1  ? QStringLiteral("co roku")
                              : years < 5 ? QStringLiteral("co %1 lata").arg(years)
                                          : QStringLiteral("co %1 lat").arg(years);
        return {done.addYears(years),
                QStringLiteral("Szkolenie okresowe BHP %1 (stanowiska: %2; %3).\n")
                        .arg(every, groupName(group), kTrainingRegulation) +
                    kOfficeExemption};
    }
    if (sameKind(kind, kInitialTraining)) {
        const int months = firstTrainingMonths(group);
        const QString basis =
            QStringLiteral("Pierwsze szkolenie okresowe BHP do %1 miesięcy od rozpoczęcia pracy%2 "
                           "(%3).\n")
                .arg(months)
                .arg(months == 6 ? QStringLiteral(" dla kierujących pracownikami") : QString(),
                     kTrainingRegulation) +
            kOfficeExemption;
        return {hired.isValid() ? hired.addMonths(months) : QDate(), basis};
    }
    if (isCertificate(kind))
        return {done.isValid() ? done.addYears(5) : QDate(),
                QStringLiteral("Świadectwo kwalifikacyjne G1–G3 ważne 5 lat od wydania "
                               "(Prawo energetyczne, art. 54).")};
    return {};
}

QList<LongSickLeave> controlExamsRequired(QList<Absence> sickLeaves, const QList<Entry> &entries) {
    for (Absence &leave : sickLeaves)
        if (!leave.to.isValid())
            leave.to = leave.from;
    sickLeaves.removeIf(
        [](const Absence &leave) { return !leave.from.isValid() || leave.to < leave.from; });
    std::sort(sickLeaves.begin(), sickLeaves.end(),
              [](const Absence &a, const Absence &b) { return a.from < b.from; });

    QList<LongSickLeave> spans;
    for (const Absence &leave : std::as_const(sickLeaves)) {
        if (!spans.isEmpty() && leave.from <= spans.last().to.addDays(1)) {
            spans.last().to = std::max(spans.last().to, leave.to);
            continue;
        }
        spans.append({leave.from, leave.to, 0});
    }
    // The control examination is for the return to work (art. 229 § 2 KP): one dated after a
    // leave's last day clears it, one during the leave does not. The latest one tells.
    QDate examined;
    for (const Entry &entry : entries)
        if (sameKind(entry.kind, kControlExam))
            examined = std::max(examined, entry.done);
    QList<LongSickLeave> result;
    for (LongSickLeave &span : spans) {
        span.days = int(span.from.daysTo(span.to)) + 1;
        if (span.days > kLongSickLeaveDays && !(examined > span.to))
            result.append(span);
    }
    return result;
}

namespace {

// Every deadline of the employee, in no particular order.
QList<Deadline> collect(const Employee &employee, const QDate &today, bool described) {
    Collector collector(today, described);

    // Per chain, the latest entry that dates the next one; ties go to the longer validity. A
    // periodic training stored without a validity is dated by the group's interval; with no
    // group known it is undated, and said so rather than passed over.
    struct Latest {
        const Entry *entry = nullptr;
        QDate due;
    };
    QMap<QString, Latest> latest;
    for (const Entry &entry : employee.entries) {
        QDate due = entry.validUntil;
        if (!due.isValid()) {
            if (!entry.done.isValid() || !sameKind(entry.kind, kPeriodicTraining))
                continue;
            if (employee.group != Group::None)
                due = entry.done.addYears(trainingYears(employee.group));
        }
        Latest &slot = latest[chainOf(entry.kind)];
        if (!slot.entry || entry.done > slot.entry->done ||
            (entry.done == slot.entry->done && due > slot.due))
            slot = {&entry, due};
    }
    for (const Latest &slot : std::as_const(latest)) {
        const QString kind = slot.entry->kind.trimmed();
        if (slot.due.isValid()) {
            collector.dated(kind, kind + QStringLiteral(": ważne do "), slot.due,
                            Deadline::Source::Validity);
        } else if (Deadline *deadline =
                       collector.noted(kind, QDate(), Deadline::Source::Undated, State::Check)) {
            collector.describe(deadline,
                               QStringLiteral("Termin nieznany: brak grupy stanowiska (%1 z %2)")
                                   .arg(kind, slot.entry->done.toString(kDay)),
                               chainOf(kind));
        }
    }

    for (const LongSickLeave &span : controlExamsRequired(employee.sickLeaves, employee.entries))
        if (Deadline *deadline =
                collector.noted(kControlExam, span.to.addDays(1), Deadline::Source::ControlExam))
            collector.describe(deadline,
                               QStringLiteral("Wymagane badanie kontrolne (L4 od %1 do %2, %3 dni)")
                                   .arg(span.from.toString(kDay), span.to.toString(kDay))
                                   .arg(span.days),
                               QStringLiteral("kontrolne ") + span.from.toString(Qt::ISODate));

    if (!has(employee.entries, kInitialExam)) {
        if (Deadline *deadline =
                collector.noted(kInitialExam, employee.hired, Deadline::Source::Missing))
            collector.describe(deadline, QStringLiteral("Brak badania wstępnego"),
                               QStringLiteral("brak badania"));
    } else if (employee.hired.isValid()) {
        // The certificate must be there before the work starts (art. 229 § 4 KP): the earliest
        // initial examination tells.
        QDate first;
        for (const Entry &entry : employee.entries)
            if (entry.done.isValid() && sameKind(entry.kind, kInitialExam) &&
                (!first.isValid() || entry.done < first))
                first = entry.done;
        if (first > employee.hired)
            if (Deadline *deadline = collector.noted(kInitialExam, employee.hired,
                                                     Deadline::Source::AfterHire, State::Check))
                collector.describe(
                    deadline,
                    QStringLiteral("Badanie wstępne po dacie zatrudnienia (badanie %1, "
                                   "zatrudnienie %2)")
                        .arg(first.toString(kDay), employee.hired.toString(kDay)),
                    QStringLiteral("badanie po zatrudnieniu"));
    }
    if (!has(employee.entries, kInitialTraining))
        if (Deadline *deadline =
                collector.noted(kInitialTraining, employee.hired, Deadline::Source::Missing))
            collector.describe(deadline, QStringLiteral("Brak szkolenia wstępnego BHP"),
                               QStringLiteral("brak szkolenia"));
    // The first periodic training, unless a training entry already dates the next one.
    if (employee.hired.isValid() && !has(employee.entries, kPeriodicTraining) &&
        !latest.contains(chainOf(kPeriodicTraining)))
        collector.dated(kPeriodicTraining, QStringLiteral("Pierwsze szkolenie okresowe BHP do "),
                        employee.hired.addMonths(firstTrainingMonths(employee.group)),
                        Deadline::Source::FirstTraining);
    return std::move(collector.result());
}

} // namespace

QList<Deadline> deadlinesOf(const Employee &employee, const QDate &today) {
    QList<Deadline> result = collect(employee, today, true);
    std::stable_sort(result.begin(), result.end(), [](const Deadline &a, const Deadline &b) {
        if (a.state != b.state)
            return a.state > b.state;
        return a.due < b.due;
    });
    return result;
}

State worstOf(const Employee &employee, const QDate &today) {
    return worst(collect(employee, today, false));
}

State worst(const QList<Deadline> &deadlines) {
    State state = State::Fine;
    for (const Deadline &deadline : deadlines)
        state = std::max(state, deadline.state);
    return state;
}

} // namespace Deadlines
