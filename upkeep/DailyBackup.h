#pragma once

#include "upkeep/BackupRotation.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

class OnlineCopy;

// The day's backup round over the database files, worked off from the event loop a few pages at
// a time: the window stays responsive, and since the copy runs on the program's own thread it
// never holds a file while the program writes to it. A file that has today's copy is left
// alone, and so is one without the tables of its schema (an empty file is nothing to keep).
// Each new copy is checked, and then the older ones are weighed one a step before the rotation
// removes any.
class DailyBackup : public QObject {
    Q_OBJECT
public:
    static constexpr int PagesPerStep = 256;

    DailyBackup(BackupRotation rotation, QStringList files, QObject *parent = nullptr);
    ~DailyBackup() override;

    void start();
    bool isRunning() const { return m_running; }

signals:
    // The clock is behind the newest copies (told once a round, before it finishes): `newest`
    // is the time of the newest copy.
    void clockBehind(const QDateTime &now, const QDateTime &newest);
    // The copies made, and each file that could not be copied with the reason.
    void finished(const QStringList &copies, const QStringList &failures);

private:
    void step();
    void next();
    void weigh();
    bool pending() const;

    BackupRotation m_rotation;
    QStringList m_files;
    int m_index = -1;
    std::unique_ptr<OnlineCopy> m_copy;
    // The copies of the current file that the rotation ranks, those weighed so far and how
    // many of them are good.
    QStringList m_ranked;
    QHash<QString, bool> m_good;
    int m_goodCount = 0;
    QDateTime m_newest;
    QStringList m_copies;
    QStringList m_failures;
    bool m_running = false;
};
