#pragma once

#include "rules/Deadlines.h"

#include <QHash>
#include <QList>

#include <optional>

class Connection;

// Reads every employee with their examinations, training and sick leave from the staff file and
// works out their deadlines, for the employee list's colours, the overview of deadlines, the
// diary and the calendar export. Three plain queries, one per table, read column by column
// over the driver; failures are DbError exceptions.
class DeadlineReader {
public:
    struct Person {
        qint64 id = 0;
        QString name;
        QString position;
        QList<Deadlines::Deadline> deadlines;
        Deadlines::State state = Deadlines::State::Fine;
        // The tooltip of the employee's row: the deadlines that lapsed, are required or lapse
        // soon, one a line; empty when none does.
        QString warnings() const;
    };

    // What the employee list keeps of an employee: the worst state of their deadlines and the
    // record it was worked out from, so that the tooltip is put into words only when shown.
    struct Standing {
        Deadlines::State state = Deadlines::State::Fine;
        Deadlines::Employee employee;
        // Person::warnings() of the same employee on `today`.
        QString warnings(const QDate &today) const;
    };

    // In the order of the employees' keys.
    static QList<Person> read(Connection *connection, const QDate &today);
    static QHash<qint64, Person> byId(const QList<Person> &people);

    // Every employee's standing by their key.
    static QHash<qint64, Standing> standings(Connection *connection, const QDate &today);
    // One employee's standing, read again after a post of theirs; none when there is no such
    // employee.
    static std::optional<Standing> standingOf(Connection *connection, qint64 employee,
                                              const QDate &today);
};
