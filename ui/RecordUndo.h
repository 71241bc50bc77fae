#pragma once

#include <QString>

#include <vector>

class Dataset;
class UndoBar;

// "Usuń" that a slip cannot cost: the current record of a list is read as the file holds it,
// deleted as the list's delete does it, and offered back on the page's undo bar. "Cofnij"
// writes it back with its key and every value, reads the list again and makes the record
// current, wherever the list stands by then.
namespace RecordUndo {

// Deletes the current record of `data` and offers it back as `name`. `belonging`: details of
// `data` whose rows of this record come back with it where they are gone by then. A pending
// new record is only dropped, as the delete does.
void removeCurrent(UndoBar *bar, Dataset *data, const QString &name,
                   const std::vector<Dataset *> &belonging = {});

} // namespace RecordUndo
