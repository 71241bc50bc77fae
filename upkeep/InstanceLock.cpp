#include "upkeep/InstanceLock.h"

#include <QFileInfo>

InstanceLock::InstanceLock(const QString &folder)
    : m_lock(folder + u'/' + FileName) {
    // The program holds the lock as long as it runs, however long: only a lock whose process is
    // gone is stale, never one that is merely old.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::tryLock() {
    return m_lock.tryLock(100);
}

QString InstanceLock::holderHost() const {
    qint64 pid = 0;
    QString host;
    QString application;
    m_lock.getLockInfo(&pid, &host, &application);
    return host;
}

QString InstanceLock::holderUser() const {
    // The lock file belongs to the user whose program made it.
    return QFileInfo(m_lock.fileName()).owner();
}
