#include "data/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile {

QString reason(const QString &path) {
    const QFileInfo info(path);
    if (info.isFile() || (!info.exists() && !info.isSymLink()))
        return {};
    if (info.isDir())
        return QStringLiteral("nie jest zwykłym plikiem (to folder)");
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("nie jest zwykłym plikiem (to dowiązanie do nieistniejącego pliku)");
    return QStringLiteral("nie jest zwykłym plikiem (to potok, urządzenie albo gniazdo)");
}

QString problem(const QString &path) {
    const QString why = reason(path);
    if (why.isEmpty())
        return {};
    return QStringLiteral("„%1” %2. Usuń go albo zastąp zwykłym plikiem.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), why);
}

bool openForReading(QFile &file) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
#endif
}

} // namespace RegularFile
