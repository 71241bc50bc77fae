#pragma once

#include "forms/FormFields.h"

#include <QList>
#include <QString>

class Connection;

// Reads the records a form is filled from on the staff file's connection: the firm's details,
// a person (an employee with the personnel file linked to it, or a personnel file with the
// employee linked to it; never matched by name) and a contractor. Each call reads afresh;
// failures are DbError exceptions.
namespace FormRecords {

// One record the user may choose.
struct Choice {
    QString caption;
    QString name;             // what the filled file is named after
    qint64 employee = 0;      // pracownicy.ID, 0 when none
    qint64 personnelFile = 0; // akta.IDA, 0 when none
    qint64 contractor = 0;    // kontr.id, 0 when none
};

// Every employee (with the file linked to it) and every personnel file no employee is linked
// to, in Polish order of names.
QList<Choice> people(Connection *connection);
// Every contractor, in Polish order of names.
QList<Choice> contractors(Connection *connection);

// Adds the rows of `choice` (and the firm's details) to `rows`.
void readFirm(Connection *connection, FormFields::Rows &rows);
void readChoice(Connection *connection, const Choice &choice, FormFields::Rows &rows);

} // namespace FormRecords
