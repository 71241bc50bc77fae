#pragma once

#include "forms/FormFields.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// Fills a document's fields with values: finds the fields in the RTF as the build wrote them,
// writes each value in their place as the build writes text, and names and writes the filled
// copy. The document itself is only read.
namespace FormFill {

// What a field whose value is empty leaves for the user to complete by hand.
QString blank();

// The names of the fields in an RTF document, each once, in the order they first appear.
QStringList fieldsIn(const QByteArray &rtf);
// Whether the document file holds a field; false when it cannot be read.
bool hasFields(const QString &path);
// The records that the fields of a document need chosen.
QList<FormFields::Record> recordsNeeded(const QStringList &fields);

struct Result {
    QByteArray rtf;
    QStringList blank; // the captions of the fields left blank, each once
};
// The document with every field replaced by its value in `rows`, or by the blank.
Result fill(const QByteArray &rtf, const FormFields::Rows &rows);

// "<document> – <name> – <yyyy-mm-dd>.rtf", without the name when it is empty; characters that a
// file name cannot hold become spaces, format marks (a right-to-left override) are left out, and
// each part is cut to 100 bytes of UTF-8, never inside a character.
QString fileName(const QString &document, const QString &name, const QDate &day);
// Writes `bytes` as a new file `fileName` in `folder` (made when missing, refused when it is a
// link); when the name is taken, " (2)", " (3)"… goes before the extension. Never writes over a
// file. Returns the path; throws a DbError saying why it could not write.
QString writeNew(const QString &folder, const QString &fileName, const QByteArray &bytes);

} // namespace FormFill
