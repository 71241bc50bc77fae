#include "contractors/ContractorFolder.h"

#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <filesystem>
#include <system_error>

namespace ContractorFolder {

namespace {

#ifndef PATH_MAX
constexpr int PATH_MAX = 260;
#endif
#ifndef NAME_MAX
constexpr int NAME_MAX = 255;
#endif

[[noreturn]] void pathTooLong() {
    throw DbError(QStringLiteral("The specified path is too long"));
}

// Whether the system refuses `path` for its length, as a whole or in one of its parts.
bool isTooLong(const QString &path) {
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= PATH_MAX)
        return true;
    for (const QByteArray &part : encoded.split('/'))
        if (part.size() > NAME_MAX)
            return true;
    return false;
}

// A name that stands for one file directly inside a folder, not for the folder itself, its
// parent or a path through other folders.
bool isPlainFileName(const QString &name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(QDir::separator());
}

} // namespace

QString path(const QString &base, qint64 id) {
    return base + QStringLiteral("/rodo/") + QString::number(id);
}

void create(const QString &folder) {
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error == std::errc::filename_too_long)
        pathTooLong();
}

QString copyInto(const QString &source, const QString &folder) {
    if (isTooLong(source))
        pathTooLong();
    const QFileInfo from(source);
    const QString name = from.fileName();
    if (!from.isFile() || !isPlainFileName(name))
        throw DbError(QStringLiteral("The specified file was not found"));
    const QString target = QDir(folder).filePath(name);
    if (isTooLong(target))
        pathTooLong();
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("The specified path was not found"));
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink())
        throw DbError(QStringLiteral("The specified file already exists"));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(in.errorString());
    // Created here or not at all: the open fails on any name already there, a dangling link
    // included, so nothing is overwritten or written through a link.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QFileInfo now(target);
        if (now.exists() || now.isSymLink())
            throw DbError(QStringLiteral("The specified file already exists"));
        throw DbError(out.errorString());
    }
    const auto fail = [&out](const QString &message) {
        out.close();
        out.remove();
        throw DbError(message);
    };
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(block.data(), block.size());
        if (read < 0)
            fail(in.errorString());
        if (read == 0)
            break;
        if (out.write(block.constData(), read) != read)
            fail(out.errorString());
    }
    if (!out.flush())
        fail(out.errorString());
    // The copy keeps the date of the document, which a failure to set does not spoil.
    out.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
    out.unsetError();
    out.close();
    if (out.error() != QFileDevice::NoError)
        fail(out.errorString());
    out.setPermissions(from.permissions());
    return name;
}

QString removeFile(const QString &filePath) {
    const QFileInfo info(filePath);
    if (!info.exists() && !info.isSymLink())
        return {};
    QString inTrash;
    if (QFile::moveToTrash(filePath, &inTrash))
        return inTrash;
    QFile file(filePath);
    if (!file.remove())
        throw DbError(QStringLiteral("Nie udało się usunąć pliku „%1”: %2")
                          .arg(info.fileName(), file.errorString()));
    return {};
}

void restoreFromTrash(const QString &pathInTrash, const QString &filePath) {
    const QString name = QFileInfo(filePath).fileName();
    const auto fail = [&name](const QString &reason) {
        throw DbError(QStringLiteral("Nie udało się przywrócić pliku „%1”: %2").arg(name, reason));
    };
    const QFileInfo trashed(pathInTrash);
    if (!trashed.exists() && !trashed.isSymLink())
        fail(QStringLiteral("nie ma go już w koszu"));
    const QFileInfo target(filePath);
    if (target.exists() || target.isSymLink())
        fail(QStringLiteral("w folderze jest już plik o tej nazwie"));
    create(target.path());
    // A rename never replaces a file that appeared in the meantime; across disks it copies.
    QFile file(pathInTrash);
    if (!file.rename(filePath))
        fail(file.errorString());
    // The trash keeps a record of each file beside the folder of the files themselves.
    const QDir files = trashed.dir();
    if (files.dirName() == QStringLiteral("files"))
        QFile::remove(
            files.absoluteFilePath(QStringLiteral("../info/%1.trashinfo").arg(trashed.fileName())));
}

} // namespace ContractorFolder
