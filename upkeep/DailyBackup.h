#pragma once

#include "upkeep/BackupRotation.h"

#include <QObject>
#include <QStringList>

#include <memory>

class OnlineCopy;

// The day's backup round over the database files, worked off from the event loop a few pages at
// a time: the window stays responsive, and since the copy runs on the program's own thread it
// never holds a file while the program writes to it. A file that has today's copy is left
// alone; each new copy is checked before the oldest ones are removed.
class DailyBackup : public QObject {
    Q_OBJECT
public:
    static constexpr int PagesPerStep = 256;

    DailyBackup(BackupRotation rotation, QStringList files, QObject *parent = nullptr);
    ~DailyBackup() override;

    void start();
    bool isRunning() const { return m_running; }

signals:
    // The copies made, and each file that could not be copied with the reason.
    void finished(const QStringList &copies, const QStringList &failures);

private:
    void step();
    void next();

    BackupRotation m_rotation;
    QStringList m_files;
    int m_index = -1;
    std::unique_ptr<OnlineCopy> m_copy;
    QStringList m_copies;
    QStringList m_failures;
    bool m_running = false;
};
