#pragma once

#include <QString>

class QFile;

// Reading the program's own small files (settings, lock, category trees, folder marks) only when
// they are regular files: a named pipe, a device or a socket put in their place would make the
// program wait for ever in the middle of its start, or read without end.
namespace RegularFile {

// Empty when `path` is a regular file (a link to one too) or nothing is there; otherwise what is
// there instead: "nie jest zwykłym plikiem (to folder)".
QString reason(const QString &path);
// The same in a sentence that names the file and says what to do; empty when all is well.
QString problem(const QString &path);
// Opens `file` (named) for reading only when it is a regular file. The name is opened without
// waiting, as a pipe would have it wait, and checked on what was opened. False, and `file` left
// closed, when it is missing, cannot be opened or is no regular file.
bool openForReading(QFile &file);

} // namespace RegularFile
