#pragma once

#include <QByteArray>
#include <QString>

// One program per data folder: two programs on the same files would overwrite each other's
// edits, since each writes whole rows from memory. The lock is a file in the data folder, made
// anew and held (with a lock of the system's as well) for the whole run. It names its program:
// the process, the computer's host name and the id of the computer's current boot. A lock is
// taken over only when its program is proven gone: it ran on this very computer since its last
// start (host name and boot id both the same: computers cloned from one disk share everything
// else) and runs no more. A lock file that names nobody (empty, cut short) is taken over once
// it is a few seconds old and nothing holds it.
class InstanceLock {
public:
    static inline const QString FileName = QStringLiteral("kompendor.lock");
    // How old a lock file that names nobody must be before it counts as left behind: the
    // program that makes a lock file writes it at once.
    static constexpr qint64 UnnamedLockSeconds = 5;

    // A computer as a lock names it.
    struct Computer {
        QString host;
        QByteArray bootId;
    };
    static Computer thisComputer();

    enum class Result { Locked, Held, Failed };

    explicit InstanceLock(const QString &folder, Computer self = thisComputer());
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    const QString &fileName() const { return m_path; }
    // Locked: this program now holds the lock. Held: another program does, or may (see the
    // holder). Failed: the lock file cannot be made or read (see error()).
    Result lock();
    // True when this program now holds the lock.
    bool tryLock() { return lock() == Result::Locked; }
    // Why the lock could not be made, after Failed.
    const QString &error() const { return m_error; }
    // Where the program that holds the lock runs: its computer and the user that started it
    // (empty texts when the lock file does not tell).
    QString holderHost() const { return m_holderHost; }
    QString holderUser() const;

    // The contents that a lock file of this program on `computer` has.
    static QByteArray contents(qint64 pid, const Computer &computer);

private:
    bool stale(const QByteArray &contents) const;
    bool removeStale(const QByteArray &judged);

    QString m_path;
    Computer m_self;
    int m_fd = -1;
    QString m_holderHost;
    QString m_error;
};
