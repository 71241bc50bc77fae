#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The values a document can be filled with: every field a document source may name, where its
// value comes from and how it is written. A document names a field in guillemets
// («Pracownik.NazwiskoImie»); the part before the dot says which record it needs.
namespace FormFields {

enum class Format {
    Text,    // as stored, on one line
    Date,    // dd.mm.yyyy
    Number,  // a whole number
    Address, // street, then postcode and town: "ul. Polna 3, 00-950 Warszawa"
};

// What a document's fields need the user to choose.
enum class Record {
    Firm,       // "Dane firmy", never chosen
    Person,     // an employee or a personnel file, each with the other one linked to it
    Contractor, // a contractor of the list
    Asked,      // a date the records do not hold, asked when the document is filled
};

struct Field {
    QString name;    // as the documents write it
    QString caption; // how the fill names it when its value is blank
    Record record;
    // "table.COLUMN": the columns tried in order, the first that holds a value giving it; for an
    // address, the street, the postcode and the town.
    QStringList columns;
    Format format;
};

// The rows a fill reads, by table: each row's values by the column's name in small letters.
using Rows = QHash<QString, QVariantHash>;

// Every field, grouped by record.
const std::vector<Field> &all();
// The field of that name, or null.
const Field *find(const QString &name);
// The record a field name needs chosen, by its group; Firm for one that needs none (the firm's
// own fields, the asked ones, an unknown group).
Record recordOf(const QString &name);

// The field's value in `rows`, written in its format; empty when the rows do not give one.
QString value(const Field &field, const Rows &rows);

// Where the answers to the asked fields go in the rows, and where the values worked out from a
// person's records are (the latest long sick leave).
inline const QString kAnswers = QStringLiteral("pytania");
inline const QString kWorkedOut = QStringLiteral("wyliczone");
// What is proposed for an asked field, from the records in `rows` and `today`; null when they
// suggest nothing.
QDate proposal(const Field &field, const Rows &rows, const QDate &today);
// The column of `rows[kAnswers]` that holds an asked field's answer.
QString answerColumn(const Field &field);

} // namespace FormFields
