#pragma once

#include "upkeep/BackupRotation.h"
#include "upkeep/DataFolder.h"

#include <QObject>
#include <QStringList>

#include <memory>

class DailyBackup;
class InstanceLock;

// The start-up steps that guard the data before any window opens: one program per data folder,
// the first fill of a user's data folder, the check of every database file and the upgrade of
// older ones; and, once the window is on screen, the day's backup copies. Each problem is told
// in one message box.
class DataStart : public QObject {
    Q_OBJECT
public:
    // The data folder of the running program: beside it, or the user's data location.
    static DataFolder locate();

    explicit DataStart(DataFolder folder, BackupRotation::Clock clock = &QDateTime::currentDateTime,
                       QObject *parent = nullptr);
    ~DataStart() override;

    const DataFolder &folder() const { return m_folder; }

    // False when the program must end at once and leave the files alone: another program works
    // on them, or the data folder cannot be made.
    bool prepare();
    // The files that failed their check at start (damaged, or holding nothing of the
    // program's); they are neither upgraded nor copied.
    const QStringList &damaged() const { return m_damaged; }

    // Starts the day's backup copies of the sound files; they are made from the event loop.
    void startBackup();
    DailyBackup *backup() const { return m_backup.get(); }

private:
    bool lock();
    void check(const QString &file);
    void upgrade(const QString &file);

    DataFolder m_folder;
    BackupRotation m_rotation;
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<DailyBackup> m_backup;
    QStringList m_damaged;
    // The files missing at start: the opening of their datasets makes them empty and says so.
    QStringList m_missing;
};
