#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The dated copies of the database files in the backup folder ("kopie" beside "db"): one copy of
// each file a day, made at that day's first start, of which the last `Kept` are kept. A copy is
// named after its file and the time it was made ("kadrel_2024-03-05_08-15-00.db"); the copy made
// before a schema upgrade carries a suffix and is never removed by the rotation. The clock is
// given, so that tests can set the day.
class BackupRotation {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int Kept = 14;
    static inline const QString UpgradeSuffix = QStringLiteral("przed-aktualizacja");

    explicit BackupRotation(QString folder, Clock clock = &QDateTime::currentDateTime);

    const QString &folder() const { return m_folder; }
    QDateTime now() const { return m_clock(); }

    // The daily copies of a database file, newest first.
    QStringList dailyCopies(const QString &databaseFile) const;
    // Every copy of the file, the daily ones and those made before an upgrade, newest first.
    QStringList allCopies(const QString &databaseFile) const;
    // Whether the file has a daily copy of today.
    bool copiedToday(const QString &databaseFile) const;
    // The full path a new copy of the file gets now (with the suffix, if any), not yet taken.
    QString newCopyPath(const QString &databaseFile, const QString &suffix = {}) const;
    // Removes the oldest daily copies beyond `Kept`; returns those removed.
    QStringList prune(const QString &databaseFile) const;
    // The newest copy of the file that passes `PRAGMA quick_check`; empty when there is none.
    QString newestGoodCopy(const QString &databaseFile) const;

    // The day's round for one file, all at once: a checked copy unless one was made today, then
    // the rotation. Returns the new copy, or an empty text when today's copy exists already.
    QString backUp(const QString &databaseFile) const;

private:
    QStringList copies(const QString &databaseFile, bool withUpgrades) const;

    QString m_folder;
    Clock m_clock;
};
