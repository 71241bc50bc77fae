#include "staff/DeadlineReader.h"

#include "data/Dataset.h"

#include <QMap>

namespace {

QDate dateOf(const QVariant &value) {
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

} // namespace

QString DeadlineReader::Person::warnings() const {
    QStringList lines;
    for (const Deadlines::Deadline &deadline : deadlines)
        if (deadline.state != Deadlines::State::Fine)
            lines << deadline.text;
    return lines.join(u'\n');
}

QList<DeadlineReader::Person> DeadlineReader::read(Connection *connection, const QDate &today) {
    struct Record {
        Person person;
        Deadlines::Employee employee;
        QDate groupDay; // the date of the entry the group was taken from
    };
    QMap<qint64, Record> records;
    Dataset query(QStringLiteral("qterminy"), connection);

    query.reopen(QStringLiteral("select ID, NAZWISKOIMIE, forma, DATAZAT from pracownicy"));
    for (int row = 0; row < query.rowCount(); ++row) {
        Record &record = records[query.value(row, 0).toLongLong()];
        record.person.id = query.value(row, 0).toLongLong();
        record.person.name = query.value(row, 1).toString();
        record.person.position = query.value(row, 2).toString();
        record.employee.hired = dateOf(query.value(row, 3));
    }

    // An employee's group is the one chosen for their latest entry that names one.
    query.reopen(QStringLiteral("select IDP, RODZAJ, DATA, WAZNEDO, GRUPA from badania"));
    for (int row = 0; row < query.rowCount(); ++row) {
        const auto found = records.find(query.value(row, 0).toLongLong());
        if (found == records.end())
            continue;
        const Deadlines::Entry entry{query.value(row, 1).toString(), dateOf(query.value(row, 2)),
                                     dateOf(query.value(row, 3))};
        found->employee.entries.append(entry);
        const Deadlines::Group group = Deadlines::groupFromName(query.value(row, 4).toString());
        if (group != Deadlines::Group::None &&
            (found->employee.group == Deadlines::Group::None || entry.done >= found->groupDay)) {
            found->employee.group = group;
            found->groupDay = entry.done;
        }
    }

    query.reopen(QStringLiteral("select IDP, DATAROZ, DATAZAK from l4"));
    for (int row = 0; row < query.rowCount(); ++row) {
        const auto found = records.find(query.value(row, 0).toLongLong());
        if (found != records.end())
            found->employee.sickLeaves.append(
                {dateOf(query.value(row, 1)), dateOf(query.value(row, 2))});
    }
    query.close();

    QList<Person> people;
    people.reserve(records.size());
    for (Record &record : records) {
        record.person.deadlines = Deadlines::deadlinesOf(record.employee, today);
        record.person.state = Deadlines::worst(record.person.deadlines);
        people.append(std::move(record.person));
    }
    return people;
}

QHash<qint64, DeadlineReader::Person> DeadlineReader::byId(const QList<Person> &people) {
    QHash<qint64, Person> result;
    result.reserve(people.size());
    for (const Person &person : people)
        result.insert(person.id, person);
    return result;
}
