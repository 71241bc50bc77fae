#include "forms/FormRecords.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "rules/Deadlines.h"
#include "rules/PolishOrder.h"

#include <algorithm>

namespace FormRecords {

namespace {

// The first row of the query, by column name in small letters; empty when there is none. `sql`
// has "%1" where the key goes, which is bound as each engine marks a parameter.
QVariantHash rowByKey(Connection *connection, const QString &sql, qint64 key) {
    connection->connect();
    Dataset query(QStringLiteral("qwypelnij"), connection);
    query.reopen(sql.arg(connection->driver()->parameter(1)), {QString::number(key)});
    QVariantHash row;
    if (query.rowCount() > 0) {
        const std::vector<Field> &fields = query.fields();
        for (int i = 0; i < static_cast<int>(fields.size()); ++i)
            row.insert(fields[i].name.toLower(), query.value(0, i));
    }
    query.close();
    return row;
}

QDate dayOf(const QVariant &value) {
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

// The employee's latest sick leave of more than 30 days, entries with no day between them taken
// as one, as the control examination counts it (art. 229 § 2 KP); empty when there is none.
QVariantHash latestLongSickLeave(Connection *connection, qint64 employee) {
    Dataset query(QStringLiteral("qwypelnij"), connection);
    query.reopen(QStringLiteral("select DATAROZ, DATAZAK from l4 where IDP = %1")
                     .arg(connection->driver()->parameter(1)),
                 {QString::number(employee)});
    QList<Deadlines::Absence> leaves;
    for (int row = 0; row < query.rowCount(); ++row)
        leaves.append({dayOf(query.value(row, 0)), dayOf(query.value(row, 1))});
    query.close();
    const QList<Deadlines::LongSickLeave> spans = Deadlines::controlExamsRequired(leaves, {});
    if (spans.isEmpty())
        return {};
    return {{QStringLiteral("l4od"), spans.last().from}, {QStringLiteral("l4do"), spans.last().to}};
}

void addRow(FormFields::Rows &rows, const QString &table, const QVariantHash &row) {
    if (!row.isEmpty())
        rows.insert(table, row);
}

QString withPesel(const QString &name, const QString &pesel) {
    return pesel.trimmed().isEmpty() ? name
                                     : QStringLiteral("%1 (PESEL %2)").arg(name, pesel.trimmed());
}

void sortByName(QList<Choice> &choices) {
    std::stable_sort(choices.begin(), choices.end(), [](const Choice &a, const Choice &b) {
        return PolishOrder::less(a.name, b.name);
    });
}

} // namespace

QList<Choice> people(Connection *connection) {
    QList<Choice> result;
    Dataset query(QStringLiteral("qwypelnij"), connection);
    query.reopen(QStringLiteral("select p.ID, p.NAZWISKOIMIE, a.IDA, a.NAZWISKOIMIE, a.PESEL from "
                                "pracownicy p left join akta a on a.IDA = p.IDAKTA"));
    for (int row = 0; row < query.rowCount(); ++row) {
        Choice choice;
        choice.employee = query.value(row, 0).toLongLong();
        choice.personnelFile = query.value(row, 2).toLongLong();
        choice.name = query.value(row, 1).toString().simplified();
        if (choice.name.isEmpty())
            choice.name = query.value(row, 3).toString().simplified();
        choice.caption = withPesel(choice.name, query.value(row, 4).toString()) +
                         (choice.personnelFile ? QStringLiteral(" – pracownik, akta osobowe")
                                               : QStringLiteral(" – pracownik"));
        result << choice;
    }
    query.reopen(QStringLiteral("select IDA, NAZWISKOIMIE, PESEL from akta where IDA not in "
                                "(select IDAKTA from pracownicy where IDAKTA is not null)"));
    for (int row = 0; row < query.rowCount(); ++row) {
        Choice choice;
        choice.personnelFile = query.value(row, 0).toLongLong();
        choice.name = query.value(row, 1).toString().simplified();
        choice.caption = withPesel(choice.name, query.value(row, 2).toString()) +
                         QStringLiteral(" – akta osobowe");
        result << choice;
    }
    query.close();
    sortByName(result);
    return result;
}

QList<Choice> contractors(Connection *connection) {
    QList<Choice> result;
    Dataset query(QStringLiteral("qwypelnij"), connection);
    query.reopen(QStringLiteral("select id, NAZWA, MIASTO from kontr"));
    for (int row = 0; row < query.rowCount(); ++row) {
        Choice choice;
        choice.contractor = query.value(row, 0).toLongLong();
        choice.name = query.value(row, 1).toString().simplified();
        const QString town = query.value(row, 2).toString().simplified();
        choice.caption =
            town.isEmpty() ? choice.name : QStringLiteral("%1 (%2)").arg(choice.name, town);
        result << choice;
    }
    query.close();
    sortByName(result);
    return result;
}

void readFirm(Connection *connection, FormFields::Rows &rows) {
    addRow(
        rows, QStringLiteral("firma"),
        rowByKey(connection, QStringLiteral("select * from firma where ID >= %1 order by ID"), 0));
}

void readChoice(Connection *connection, const Choice &choice, FormFields::Rows &rows) {
    if (choice.contractor)
        addRow(rows, QStringLiteral("kontr"),
               rowByKey(connection, QStringLiteral("select * from kontr where id = %1"),
                        choice.contractor));
    QVariantHash employee;
    if (choice.employee)
        employee = rowByKey(connection, QStringLiteral("select * from pracownicy where ID = %1"),
                            choice.employee);
    else if (choice.personnelFile)
        employee = rowByKey(
            connection, QStringLiteral("select * from pracownicy where IDAKTA = %1 order by ID"),
            choice.personnelFile);
    addRow(rows, QStringLiteral("pracownicy"), employee);
    if (const qint64 id = employee.value(QStringLiteral("id")).toLongLong())
        addRow(rows, FormFields::kWorkedOut, latestLongSickLeave(connection, id));
    // The employee's own link decides which file is read, as the staff register shows it.
    const qint64 file = choice.employee ? employee.value(QStringLiteral("idakta")).toLongLong()
                                        : choice.personnelFile;
    if (file)
        addRow(rows, QStringLiteral("akta"),
               rowByKey(connection, QStringLiteral("select * from akta where IDA = %1"), file));
}

} // namespace FormRecords
