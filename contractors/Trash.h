#pragma once

#include <QString>

// The user's trash, where deleted documents go so that they can be brought back (by the
// desktop's file manager, or by the program's undo).
namespace Trash {

// Moves the file to the trash and returns where it now lies. The trash folders are made first
// where missing, so nothing is ever written beside the program or the file. Throws DbError,
// naming the file, when the file cannot go to the trash; the file is then where it was.
QString moveToTrash(const QString &filePath);

} // namespace Trash
