#pragma once

#include <QString>

#include <functional>

class Connection;
class QWidget;

// The command "Wypełnij danymi…" of the document lists: asks for what the document's fields need
// (a person, a contractor), fills a copy with the records of the staff file and the firm's
// details, writes it into "wypelnione" in the data folder and hands it to `open`. When some
// fields had no value it says which; they stay dotted blanks for the user to complete.
namespace DocumentFill {

// The folder of the filled copies, below the data folder.
QString folderIn(const QString &dataFolder);

// `documentPath`: the bundled document, which is only read. Throws a DbError saying what failed;
// nothing is written then. Returns the filled copy's path, or an empty one when the user
// cancelled or the document has no fields.
QString run(const QString &documentPath, Connection *staff, const QString &dataFolder,
            const std::function<void(const QString &)> &open, QWidget *parent);

} // namespace DocumentFill
