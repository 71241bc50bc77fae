#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The dated copies of the database files in the backup folder ("kopie" beside "db"): one copy of
// each file a day, made at that day's first start, of which the newest `Kept` good ones are kept.
// A copy is named after its file and the time it was made ("kadrel_2024-03-05_08-15-00.db"); the
// copy made before a schema upgrade carries a suffix and is never removed by the rotation. A good
// copy opens, passes `PRAGMA quick_check` and holds tables of its file's schema: an empty or
// damaged copy is never counted, never offered for a restore, and never the reason that a good
// one goes. The clock is given, so that tests can set the day.
class BackupRotation {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int Kept = 14;
    // What `fault` says of a file that holds nothing of the program's.
    static inline const QString EmptyFile = QStringLiteral("plik jest pusty");
    static inline const QString ForeignFile =
        QStringLiteral("plik nie zawiera żadnej tabeli programu");
    // A copy may carry an hour that comes again after the change to winter time: only a clock
    // behind the newest copy by more than this is taken for a wrong one.
    static constexpr qint64 ClockSlackSeconds = 3600;
    static inline const QString UpgradeSuffix = QStringLiteral("przed-aktualizacja");

    explicit BackupRotation(QString folder, Clock clock = &QDateTime::currentDateTime);

    const QString &folder() const { return m_folder; }
    QDateTime now() const { return m_clock(); }

    // The daily copies of a database file, newest first: by the time in their names, but those
    // whose time is ahead of the clock last, since they were made before it was put back.
    QStringList dailyCopies(const QString &databaseFile) const;
    // Every copy of the file, the daily ones and those made before an upgrade, in that order.
    QStringList allCopies(const QString &databaseFile) const;
    // Whether the file has a daily copy of today that is `sound` (any, when no test is given):
    // an empty or damaged one does not stop the day's copy.
    bool copiedToday(const QString &databaseFile,
                     const std::function<bool(const QString &)> &sound = {}) const;
    // The full path a new copy of the file gets now (with the suffix, if any), not yet taken.
    QString newCopyPath(const QString &databaseFile, const QString &suffix = {}) const;
    // The daily copies in the order in which the rotation keeps them: `made`, the copy just
    // made, first whatever its name says (the clock may have been put back), then the others
    // newest first.
    QStringList ranked(const QString &databaseFile, const QString &made) const;
    // Removes, of `ranked` copies, every one after the `Kept`-th good one; `good` is asked in
    // order and no further than that. Returns those removed.
    static QStringList prune(const QStringList &ranked,
                             const std::function<bool(const QString &)> &good);
    // The newest good copy of the file; empty when there is none.
    QString newestGoodCopy(const QString &databaseFile) const;
    // When the clock is behind the newest daily copy of the file by more than the slack, that
    // copy's time; else an invalid time.
    QDateTime aheadOfClock(const QString &databaseFile) const;
    // Removes what copies of the file cut short left behind (".part" and its journal); returns
    // those removed.
    QStringList removeLeftovers(const QString &databaseFile) const;

    // What is wrong with `path`, a database file or a copy of `databaseFile`: empty when it
    // opens, passes `PRAGMA quick_check` (unless only its tables are asked for: a file about to
    // be copied, whose copy is checked) and holds a table of that file's schema.
    enum class Check { Whole, TablesOnly };
    static QString fault(const QString &path, const QString &databaseFile,
                         Check check = Check::Whole);

    // The day's round for one file, all at once: a checked copy unless one was made today, then
    // the rotation. Returns the new copy, or an empty text when today's copy exists already.
    QString backUp(const QString &databaseFile) const;

private:
    QStringList copies(const QString &databaseFile, bool withUpgrades) const;

    QString m_folder;
    Clock m_clock;
};
