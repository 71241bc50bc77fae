#pragma once

#include <QLockFile>
#include <QString>

// One program per data folder: two programs on the same files would overwrite each other's
// edits, since each writes whole rows from memory. The lock is a file in the data folder, held
// for the whole run; a lock whose program no longer runs on this computer is stale and taken
// over.
class InstanceLock {
public:
    static inline const QString FileName = QStringLiteral("kompendor.lock");

    explicit InstanceLock(const QString &folder);

    // True when this program now holds the lock.
    bool tryLock();
    // Where the program that holds the lock runs: its computer and the user that started it
    // (empty texts when the lock file does not tell).
    QString holderHost() const;
    QString holderUser() const;

private:
    QLockFile m_lock;
};
