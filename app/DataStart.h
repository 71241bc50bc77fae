#pragma once

#include "data/ServerAddress.h"
#include "upkeep/BackupRotation.h"
#include "upkeep/DataFolder.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class DailyBackup;
class InstanceLock;
class ServerBackup;

// The start-up steps that guard the data before any window opens: one program per data folder,
// the first fill of a user's data folder, the check of every database file and the upgrade of
// older ones, the contractors' folder; and, once the window is on screen, the day's backup copies
// (a dump of the server's data too, where pg_dump can make one). Each problem is told in one
// message box.
class DataStart : public QObject {
    Q_OBJECT
public:
    // The data folder of the running program: beside it, or the user's data location.
    static DataFolder locate();

    explicit DataStart(DataFolder folder, BackupRotation::Clock clock = &QDateTime::currentDateTime,
                       QObject *parent = nullptr);
    ~DataStart() override;

    const DataFolder &folder() const { return m_folder; }
    // The staff file is not used while its data lives on `server`: it is neither checked,
    // upgraded nor copied; the day's backup dumps the server's database instead.
    void setStaffServer(const ServerAddress &server) { m_server = server; }
    // Where pg_dump and pg_restore are looked for; by default the PATH.
    void setServerTools(const QString &folder) { m_serverTools = folder; }

    // False when the program must end at once and leave the files alone: another program works
    // on them, or the data folder cannot be made.
    bool prepare();
    // The files that failed their check at start (damaged, or holding nothing of the
    // program's); they are neither upgraded nor copied.
    const QStringList &damaged() const { return m_damaged; }

    // Starts the day's backup copies of the sound files; they are made from the event loop.
    void startBackup();
    DailyBackup *backup() const { return m_backup.get(); }
    ServerBackup *serverBackup() const { return m_serverBackup.get(); }

private:
    bool lock();
    void check(const QString &file);
    void upgrade(const QString &file);
    QStringList usedFiles() const;
    void keepContractorKeys();
    void checkContractorFolder();
    void tellFailures(const QStringList &failures);

    DataFolder m_folder;
    BackupRotation m_rotation;
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<DailyBackup> m_backup;
    std::unique_ptr<ServerBackup> m_serverBackup;
    QStringList m_damaged;
    // The files missing at start: the opening of their datasets makes them empty and says so.
    QStringList m_missing;
    std::optional<ServerAddress> m_server;
    QString m_serverTools;
};
