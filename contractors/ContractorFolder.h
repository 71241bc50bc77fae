#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The document folders of the contractors, `<id>` in the contractors' folder (`rodo` beside the
// data, or the shared folder that `kompendor.ini` names), and the file operations on them. The
// system keeps no record of the files: the folder is the record. Failures throw DbError with the
// message the user is shown.
namespace ContractorFolder {

// The file in each folder that says whose the folder is; never listed.
inline constexpr char MarkerName[] = ".kontrahent";

// The folder of the contractor with key `id` in the contractors' folder `rodo` (no trailing
// separator).
QString path(const QString &rodo, qint64 id);

// Creates `folder` with every missing folder above it, marked as `owner`'s. A path too long for
// the system throws "The specified path is too long"; any other failure is left to the step that
// needs the folder, which then reports it.
void create(const QString &folder, const QString &owner);

// Throws, naming the folder and what to do, unless `folder` may be shown as `owner`'s: it is a
// real folder inside `rodo` (not a link out of it, not a file), and it was made for `owner`. A
// folder without a mark (made by an older program) is marked as `owner`'s; a folder that existed
// before its contractor was added, or was made for another contractor, is refused.
void checkOwner(const QString &folder, const QString &owner);

// A new contractor, `owner`, has just been stored with the key of `folder`: a folder already
// there was made for an earlier contractor with that key and is marked so, never to be shown.
void claimForNew(const QString &folder, const QString &owner, const QDateTime &now);

// The contractor was renamed: its folder's mark follows, if the folder is its own.
void rename(const QString &folder, const QString &from, const QString &to);

// Throws, naming the file, when `filePath` leads out of its folder (a link to elsewhere).
void checkFileInside(const QString &filePath);

// Copies `source` into `folder` under the source's own file name and returns that name. An
// existing file of that name is never overwritten, and nothing can land outside `folder`; a
// copy that fails halfway leaves no partial file behind.
QString copyInto(const QString &source, const QString &folder);

// A path the file operations can take for the file `name` (the bytes of its name on disk) in
// `folder`. A name that is not valid UTF-8 is first renamed to the name the list shows for it
// (its undecodable bytes written as \xNN), so that the file can be handled and then restored.
QString usablePath(const QString &folder, const QByteArray &name);

// Deletes the file for good. A file that is already gone counts as removed.
void deleteFile(const QString &filePath);

// The largest key that names a folder in `rodo`; 0 when there is none.
qint64 largestFolderKey(const QString &rodo);

// Keeps the key sequence of the contractors in the staff file `database` past every key that
// names a folder in `rodo`, so that a new contractor never gets a folder made for another (after
// an older copy of the file was restored). Cheap: one listing and one statement.
void keepKeysPastFolders(const QString &database, const QString &rodo);

// Moves a file that the panel put in the trash back to `filePath`, never over a file of that
// name there, and takes its entry out of the trash's records.
void restoreFromTrash(const QString &pathInTrash, const QString &filePath);

} // namespace ContractorFolder
