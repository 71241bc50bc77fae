#pragma once

#include "rules/Deadlines.h"

#include <QHash>
#include <QList>

class Connection;

// Reads every employee with their examinations, training and sick leave from the staff file and
// works out their deadlines, for the employee list's colours, the overview of deadlines, the
// diary and the calendar export. Three plain queries, one per table; failures are DbError
// exceptions.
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

    // In the order of the employees' keys.
    static QList<Person> read(Connection *connection, const QDate &today);
    static QHash<qint64, Person> byId(const QList<Person> &people);
};
