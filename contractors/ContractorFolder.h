#pragma once

#include <QString>
#include <QtGlobal>

// The document folders of the contractors, `rodo/<id>` under the data folder, and the file
// operations on them. The system keeps no record of the files: the folder is the record.
// Failures throw DbError with the message the user is shown.
namespace ContractorFolder {

// The folder of the contractor with key `id` under `base` (no trailing separator).
QString path(const QString &base, qint64 id);

// Creates `folder` with every missing folder above it. A path too long for the system throws
// "The specified path is too long"; any other failure is left to the step that needs the
// folder, which then reports it.
void create(const QString &folder);

// Copies `source` into `folder` under the source's own file name and returns that name. An
// existing file of that name is never overwritten, and nothing can land outside `folder`; a
// copy that fails halfway leaves no partial file behind.
QString copyInto(const QString &source, const QString &folder);

// Moves the file to the desktop's trash where there is one, so a wrong click can be undone,
// and deletes it otherwise. A file that is already gone counts as removed. Returns the file's
// path in the trash; empty when it was deleted outright or was gone.
QString removeFile(const QString &filePath);

// Moves a file that removeFile put in the trash back to `filePath`, never over a file of that
// name there, and takes its entry out of the trash's records.
void restoreFromTrash(const QString &pathInTrash, const QString &filePath);

} // namespace ContractorFolder
