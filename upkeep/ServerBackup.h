#pragma once

#include "data/ServerAddress.h"
#include "upkeep/BackupRotation.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <memory>

// The day's backup of the staff data kept on a server: `pg_dump --format=custom` into the backup
// folder as "kadrel_<time>.dump", once a day, each new dump checked with `pg_restore --list` and
// kept 14 deep as the file copies are. Made only where pg_dump and pg_restore are installed and
// may be run; elsewhere the server's backups are its administrator's job and nothing is said.
// The password typed at start goes to pg_dump in its environment, never on its command line.
class ServerBackup : public QObject {
    Q_OBJECT
public:
    // What the rotation knows the dumps by: their base name and extension.
    static QString dumpName() { return QStringLiteral("kadrel.dump"); }

    // `tools`: the folder of pg_dump and pg_restore; empty: they are looked up on the PATH.
    ServerBackup(BackupRotation rotation, ServerAddress address, QString tools = {},
                 QObject *parent = nullptr);
    ~ServerBackup() override;

    // Whether pg_dump and pg_restore are there and may be run.
    bool available() const;
    // Starts the day's dump unless one was made today or the tools are missing; `finished`
    // follows in every case.
    void start();
    bool isRunning() const { return m_running; }

    // What is wrong with a dump: empty when pg_restore reads its table of contents and finds the
    // program's tables in it.
    QString fault(const QString &dump) const;

signals:
    // The dump made (if any), and why the day's dump failed (if it did).
    void finished(const QStringList &copies, const QStringList &failures);

private:
    QString tool(const QString &name) const;
    void dumped();
    void finish(const QStringList &copies, const QStringList &failures);
    QString failure(const QString &reason) const;

    BackupRotation m_rotation;
    ServerAddress m_address;
    QString m_tools;
    std::unique_ptr<QProcess> m_dump;
    QString m_target;
    bool m_running = false;
};
