#include "contractors/Trash.h"

#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Trash {

namespace {

// Makes `path` and every missing folder above it, each readable by its owner alone as the
// desktop's folders of user data are.
bool makePrivatePath(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !makePrivatePath(parent))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString moveToTrash(const QString &filePath) {
    // The home trash, as the desktop keeps it under the user's data folder. Qt 6.4 writes the
    // trash's "files" and "info" into the working folder when that trash is missing.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash");
    const QString name = QFileInfo(filePath).fileName();
    if (!makePrivatePath(trash + QStringLiteral("/files")) ||
        !makePrivatePath(trash + QStringLiteral("/info"))) {
        throw DbError(QStringLiteral("Nie można przenieść pliku „%1” do kosza: nie można założyć "
                                     "kosza w folderze %2.")
                          .arg(name, QDir::toNativeSeparators(trash)));
    }
    QString inTrash;
    if (!QFile::moveToTrash(filePath, &inTrash))
        throw DbError(QStringLiteral("Nie można przenieść pliku „%1” do kosza.").arg(name));
    return inTrash;
}

} // namespace Trash
