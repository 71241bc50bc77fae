#include "personnel/PersonnelLink.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Driver.h"
#include "data/TableColumns.h"
#include "rules/CheckDigits.h"
#include "rules/PolishOrder.h"

#include <algorithm>

namespace PersonnelLink {

namespace {

bool hasColumn(Connection *connection, const QString &table, const QString &column) {
    connection->connect();
    return ::hasColumn(*connection->driver(), table, column);
}

// Reads files with the columns IDA, NAZWISKOIMIE, PESEL, then the birth date (or NULL where the
// file has no such column), then whatever `extra` the query adds.
QList<File> readFiles(Dataset &query, const QString &sql, const QStringList &parameters = {},
                      QList<qint64> *extra = nullptr) {
    query.reopen(sql, parameters);
    QList<File> result;
    for (int row = 0; row < query.rowCount(); ++row) {
        File file;
        file.id = query.value(row, 0).toLongLong();
        file.name = query.value(row, 1).toString();
        file.pesel = query.value(row, 2).toString();
        file.birthDate = birthDate(query.value(row, 3), file.pesel);
        result.append(file);
        if (extra)
            extra->append(query.value(row, 4).toLongLong());
    }
    query.close();
    return result;
}

QString birthColumn(Connection *connection) {
    return hasColumn(connection, QStringLiteral("akta"), QStringLiteral("DATAURODZ"))
               ? QStringLiteral("a.DATAURODZ")
               : QStringLiteral("NULL");
}

} // namespace

QString File::caption() const {
    const QString trimmed = pesel.trimmed();
    return trimmed.isEmpty() ? name : QStringLiteral("%1 (PESEL %2)").arg(name, trimmed);
}

QDate birthDate(const QVariant &stored, const QString &pesel) {
    const QDate date =
        stored.typeId() == QMetaType::QDateTime ? stored.toDateTime().date() : stored.toDate();
    return date.isValid() ? date : CheckDigits::peselBirthDate(pesel);
}

QList<File> files(Connection *connection) {
    Dataset query(QStringLiteral("qakta"), connection);
    QList<File> result =
        readFiles(query, QStringLiteral("select a.IDA, a.NAZWISKOIMIE, a.PESEL, %1 from akta a")
                             .arg(birthColumn(connection)));
    std::stable_sort(result.begin(), result.end(), [](const File &a, const File &b) {
        return PolishOrder::less(a.name, b.name);
    });
    return result;
}

std::optional<File> fileOf(Connection *connection, qint64 employeeId) {
    Dataset query(QStringLiteral("qprac"), connection);
    if (!hasColumn(connection, QStringLiteral("pracownicy"), QStringLiteral("IDAKTA")))
        return std::nullopt;
    const QList<File> found = readFiles(
        query,
        QStringLiteral("select a.IDA, a.NAZWISKOIMIE, a.PESEL, %1 from pracownicy p join akta a "
                       "on a.IDA = p.IDAKTA where p.ID = %2")
            .arg(birthColumn(connection), connection->driver()->parameter(1)),
        {QString::number(employeeId)});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QHash<qint64, QDate> birthDates(Connection *connection) {
    Dataset query(QStringLiteral("qprac"), connection);
    QHash<qint64, QDate> result;
    if (!hasColumn(connection, QStringLiteral("pracownicy"), QStringLiteral("IDAKTA")))
        return result;
    QList<qint64> employees;
    const QList<File> linked = readFiles(
        query,
        QStringLiteral("select a.IDA, a.NAZWISKOIMIE, a.PESEL, %1, p.ID from pracownicy p join "
                       "akta a on a.IDA = p.IDAKTA")
            .arg(birthColumn(connection)),
        {}, &employees);
    for (qsizetype i = 0; i < linked.size(); ++i)
        if (linked[i].birthDate.isValid())
            result.insert(employees[i], linked[i].birthDate);
    return result;
}

} // namespace PersonnelLink
