#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The deadlines of an employee's medical examinations, BHP training and qualifications: the
// validity a new entry is proposed, and what has lapsed, lapses soon or is required (a control
// examination after a long sick leave, a missing initial examination or training, the first
// periodic training after hire). Pure functions of the entries and of "today".
namespace Deadlines {

// The kinds the dialog offers; any other text is a kind of its own.
inline const QString kInitialExam = QStringLiteral("Badanie wstępne");
inline const QString kPeriodicExam = QStringLiteral("Badanie okresowe");
inline const QString kControlExam = QStringLiteral("Badanie kontrolne");
inline const QString kInitialTraining = QStringLiteral("Szkolenie wstępne BHP");
inline const QString kPeriodicTraining = QStringLiteral("Szkolenie okresowe BHP");
QStringList kinds();

// The position groups that set how often the periodic BHP training is repeated.
enum class Group { None, Office, Manual, Dangerous, Managers, Engineering, Safety };
QString groupName(Group group);
// The group a stored caption names; Group::None for an empty or unknown one.
Group groupFromName(const QString &name);
QList<Group> groups();
// Years between periodic trainings; 0 for Group::None.
int trainingYears(Group group);
// Months from hire to the first periodic training: 6 for those who manage employees, else 12.
int firstTrainingMonths(Group group);

// What the dialog proposes for "Ważne do", and the basis it names in the tooltip. `validUntil`
// is null when the kind has no proposal (medical examinations take the physician's date).
struct Proposal {
    QDate validUntil;
    QString basis;
};
Proposal propose(const QString &kind, const QDate &done, Group group, const QDate &hired);

// One entry of the employee's record.
struct Entry {
    QString kind;
    QDate done;
    QDate validUntil; // null: no expiry
};
struct Absence {
    QDate from;
    QDate to; // null: one day
};

// A sick leave of more than 30 days, one entry or several with no day between them.
struct LongSickLeave {
    QDate from;
    QDate to;
    int days = 0;
};
constexpr int kLongSickLeaveDays = 30;
// The long sick leaves not yet followed by a control examination dated after their end.
QList<LongSickLeave> controlExamsRequired(QList<Absence> sickLeaves, const QList<Entry> &entries);

// Check: something to look into that no date settles (an unknown deadline, an examination made
// too late); shown as a warning, below what lapses soon.
enum class State { Fine, Check, Soon, Due };
constexpr int kSoonDays = 30;

struct Deadline {
    // What sets the date: an entry's validity, a long sick leave's return, the hire for a
    // missing initial examination or training, the hire for the first periodic training, the
    // hire that an initial examination came after; Undated: a periodic training that no
    // validity or group dates.
    enum class Source { Validity, ControlExam, Missing, FirstTraining, AfterHire, Undated };

    QString what; // the kind, or what is required
    QDate due;    // null when nothing dates it (a missing initial examination without hire date)
    State state = State::Fine;
    QString text; // the line a tooltip or a list shows: the title and, after a dash, the status
    Source source = Source::Validity;
    QString title;  // what is due by when, the same whatever the day
    QString status; // how it stands today ("upływa za 15 dni", "po terminie"); may be empty
    // What the deadline stands for, the same when the entry behind it is renewed (the kinds
    // whose validity replaces each other share it); unique among the employee's deadlines.
    QString key;
};

struct Employee {
    QDate hired;
    Group group = Group::None;
    QList<Entry> entries;
    QList<Absence> sickLeaves;
};
// Every deadline of the employee, the most urgent first: per kind, the validity of its latest
// entry that has one (the initial, periodic and control examinations count as one kind, since
// each certificate replaces the last; a periodic training without one is dated by the group);
// the required control examinations; a missing initial examination or training, or one made
// after the hire; the first periodic training while none is recorded.
QList<Deadline> deadlinesOf(const Employee &employee, const QDate &today);
// The worst state among them.
State worst(const QList<Deadline> &deadlines);
// The same as worst(deadlinesOf(employee, today)), without putting each deadline into words:
// what the employee list's colours need.
State worstOf(const Employee &employee, const QDate &today);

} // namespace Deadlines
