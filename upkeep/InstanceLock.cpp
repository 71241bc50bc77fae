#include "upkeep/InstanceLock.h"

#include "data/RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a lock file says of its program; `pid` is 0 when it names nobody.
struct Holder {
    qint64 pid = 0;
    QString host;
    QByteArray bootId;
};

// The lines of a lock file: the process id, the program's name, the host name, the machine id
// and the boot id.
Holder parse(const QByteArray &contents) {
    const QList<QByteArray> lines = contents.split('\n');
    Holder holder;
    bool number = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&number);
    const QString host = QString::fromUtf8(lines.value(2)).trimmed();
    if (!number || pid <= 0 || host.isEmpty())
        return {};
    holder.pid = pid;
    holder.host = host;
    holder.bootId = lines.value(4).trimmed();
    return holder;
}

bool running(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QByteArray readAll(int fd) {
    QByteArray contents;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; contents.size() < 65536 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        contents.append(buffer, got);
    return contents;
}

bool sameFile(int fd, const QByteArray &path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

InstanceLock::Computer InstanceLock::thisComputer() {
    return {QSysInfo::machineHostName(), QSysInfo::bootUniqueId()};
}

InstanceLock::InstanceLock(const QString &folder, Computer self)
    : m_path(folder + u'/' + FileName)
    , m_self(std::move(self)) {}

InstanceLock::~InstanceLock() {
    if (m_fd < 0)
        return;
    const QByteArray path = QFile::encodeName(m_path);
    if (sameFile(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
}

QByteArray InstanceLock::contents(qint64 pid, const Computer &computer) {
    return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
           computer.host.toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + computer.bootId +
           '\n';
}

InstanceLock::Result InstanceLock::lock() {
    if (m_fd >= 0)
        return Result::Locked;
    m_error.clear();
    m_holderHost.clear();
    const QByteArray path = QFile::encodeName(m_path);
    // A stale lock removed, the next attempt makes the file; another program may have been
    // quicker, and holds it then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            const QByteArray mine = contents(QCoreApplication::applicationPid(), m_self);
            if (::write(fd, mine.constData(), size_t(mine.size())) != ssize_t(mine.size())) {
                m_error = systemError();
                ::unlink(path.constData());
                ::close(fd);
                return Result::Failed;
            }
            m_fd = fd;
            return Result::Locked;
        }
        if (errno != EEXIST) {
            m_error = systemError();
            return Result::Failed;
        }
        // Opened without waiting, as a pipe put there would have it wait; only a regular file
        // is a lock another program may hold.
        const int existing = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int openError = errno;
        struct stat opened {};
        if (existing < 0 && openError == ENOENT && RegularFile::problem(m_path).isEmpty())
            continue;
        if (existing < 0 || ::fstat(existing, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            const QString problem = RegularFile::problem(m_path);
            errno = openError;
            m_error = problem.isEmpty() ? systemError() : problem;
            if (existing >= 0)
                ::close(existing);
            return Result::Failed;
        }
        const QByteArray found = readAll(existing);
        ::close(existing);
        m_holderHost = parse(found).host;
        if (!stale(found) || !removeStale(found))
            return Result::Held;
    }
    return Result::Held;
}

bool InstanceLock::stale(const QByteArray &contents) const {
    const Holder holder = parse(contents);
    if (holder.pid == 0) {
        const QDateTime changed = QFileInfo(m_path).lastModified();
        return changed.isValid() &&
               changed.secsTo(QDateTime::currentDateTime()) >= UnnamedLockSeconds;
    }
    const bool thisComputer =
        holder.host == m_self.host && !holder.bootId.isEmpty() && holder.bootId == m_self.bootId;
    return thisComputer && !running(holder.pid);
}

// Removes the lock file judged stale, unless a program holds it or it has changed since.
bool InstanceLock::removeStale(const QByteArray &judged) {
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path) &&
                         readAll(fd) == judged && ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
}

QString InstanceLock::holderUser() const {
    // The lock file belongs to the user whose program made it.
    return QFileInfo(m_path).owner();
}
