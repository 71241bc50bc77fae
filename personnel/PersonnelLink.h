#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class Connection;

// The link from an employee of the staff register to a personnel file (`pracownicy.IDAKTA`
// holds `akta.IDA`), and what the file tells about the person. A link to a file since deleted
// counts as no link; a person is never found by name. Each call reads the file afresh; failures
// are DbError exceptions. A file made before the link existed simply has no links.
namespace PersonnelLink {

struct File {
    qint64 id = 0;
    QString name;
    QString pesel;
    QDate birthDate; // null when neither the stored date nor the PESEL gives one

    // How the employee dialog offers the file: the name, with the PESEL to tell namesakes apart.
    QString caption() const;
};

// The birth date of a personnel file: its stored "Data urodzenia", or else the date its PESEL
// encodes; null when neither gives one.
QDate birthDate(const QVariant &stored, const QString &pesel);

// Every personnel file, in Polish order of names.
QList<File> files(Connection *connection);

// The personnel file linked from the employee with the key `employeeId`.
std::optional<File> fileOf(Connection *connection, qint64 employeeId);

// The birth date of every employee whose linked file gives one, by the employee's key.
QHash<qint64, QDate> birthDates(Connection *connection);

} // namespace PersonnelLink
