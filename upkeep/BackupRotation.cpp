#include "upkeep/BackupRotation.h"

#include "data/DbError.h"
#include "upkeep/OnlineCopy.h"
#include "upkeep/SchemaUpgrade.h"
#include "upkeep/SqliteFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString StampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// "kadrel" for ".../kadrel.db".
QString baseName(const QString &databaseFile) {
    return QFileInfo(databaseFile).completeBaseName();
}

// ".db" for ".../kadrel.db", ".dump" for a server's dump.
QString extension(const QString &databaseFile) {
    return u'.' + QFileInfo(databaseFile).suffix();
}

// A copy's name: the file's base name, the time stamp, an optional number that keeps two copies
// of the same second apart, an optional suffix, and the file's extension.
QRegularExpression copyPattern(const QString &databaseFile) {
    return QRegularExpression(
        QStringLiteral("^%1_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:-(\\d+))?(_%2)?%3$")
            .arg(QRegularExpression::escape(baseName(databaseFile)),
                 QRegularExpression::escape(BackupRotation::UpgradeSuffix),
                 QRegularExpression::escape(extension(databaseFile))));
}

} // namespace

BackupRotation::BackupRotation(QString folder, Clock clock)
    : m_folder(std::move(folder))
    , m_clock(std::move(clock)) {}

QStringList BackupRotation::copies(const QString &databaseFile, bool withUpgrades) const {
    const QRegularExpression pattern = copyPattern(databaseFile);
    struct Copy {
        bool sinceClock;
        QString stamp;
        int number;
        QString path;
    };
    std::vector<Copy> found;
    const QDir dir(m_folder);
    // A copy whose time is ahead of the clock was made before the clock was put back (or while
    // it ran ahead): it is older than every copy made since, whatever its name says.
    const QString latest = now().addSecs(ClockSlackSeconds).toString(StampFormat);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch() || (!withUpgrades && match.capturedLength(3) > 0))
            continue;
        found.push_back({match.captured(1) <= latest, match.captured(1), match.captured(2).toInt(),
                         dir.filePath(name)});
    }
    std::sort(found.begin(), found.end(), [](const Copy &a, const Copy &b) {
        return std::tie(a.sinceClock, a.stamp, a.number) >
               std::tie(b.sinceClock, b.stamp, b.number);
    });
    QStringList paths;
    for (const Copy &copy : found)
        paths << copy.path;
    return paths;
}

QStringList BackupRotation::dailyCopies(const QString &databaseFile) const {
    return copies(databaseFile, false);
}

QStringList BackupRotation::allCopies(const QString &databaseFile) const {
    return copies(databaseFile, true);
}

bool BackupRotation::copiedToday(const QString &databaseFile,
                                 const std::function<bool(const QString &)> &sound) const {
    const QString prefix =
        baseName(databaseFile) + u'_' + now().date().toString(QStringLiteral("yyyy-MM-dd")) + u'_';
    const QStringList daily = dailyCopies(databaseFile);
    return std::any_of(daily.begin(), daily.end(), [&prefix, &sound](const QString &copy) {
        return QFileInfo(copy).fileName().startsWith(prefix) && (!sound || sound(copy));
    });
}

QString BackupRotation::newCopyPath(const QString &databaseFile, const QString &suffix) const {
    const QString stem =
        m_folder + u'/' + baseName(databaseFile) + u'_' + now().toString(StampFormat);
    const QString tail = (suffix.isEmpty() ? QString() : u'_' + suffix) + extension(databaseFile);
    QString path = stem + tail;
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = stem + u'-' + QString::number(number) + tail;
    return path;
}

QStringList BackupRotation::ranked(const QString &databaseFile, const QString &made) const {
    QStringList list = dailyCopies(databaseFile);
    if (list.removeAll(made) > 0)
        list.prepend(made);
    return list;
}

QStringList BackupRotation::prune(const QStringList &ranked,
                                  const std::function<bool(const QString &)> &good) {
    QStringList removed;
    int kept = 0;
    for (const QString &copy : ranked) {
        if (kept < Kept) {
            if (good(copy))
                ++kept;
        } else if (QFile::remove(copy)) {
            removed << copy;
        }
    }
    return removed;
}

QString BackupRotation::newestGoodCopy(const QString &databaseFile) const {
    for (const QString &copy : allCopies(databaseFile)) {
        if (fault(copy, databaseFile).isEmpty())
            return copy;
    }
    return {};
}

QDateTime BackupRotation::aheadOfClock(const QString &databaseFile) const {
    const QRegularExpression pattern = copyPattern(databaseFile);
    QString newest;
    for (const QString &copy : dailyCopies(databaseFile))
        newest = std::max(newest, pattern.match(QFileInfo(copy).fileName()).captured(1));
    const QDateTime time = QDateTime::fromString(newest, StampFormat);
    return time.isValid() && now().secsTo(time) > ClockSlackSeconds ? time : QDateTime();
}

QStringList BackupRotation::removeLeftovers(const QString &databaseFile) const {
    // The lock keeps a second program off the folder: no copy is under way but this one's.
    QString pattern = copyPattern(databaseFile).pattern();
    pattern.chop(1);
    const QRegularExpression leftover(pattern + QStringLiteral("\\.part(?:-journal)?$"));
    const QDir dir(m_folder);
    QStringList removed;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch() && QFile::remove(dir.filePath(name)))
            removed << dir.filePath(name);
    }
    return removed;
}

QString BackupRotation::fault(const QString &path, const QString &databaseFile, Check check) {
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("brak pliku");
    if (info.size() == 0)
        return EmptyFile;
    try {
        SqliteFile file(path, SqliteFile::Mode::ReadWrite);
        const QString damage = check == Check::Whole ? file.damage() : QString();
        if (!damage.isEmpty())
            return damage;
        const QStringList present =
            file.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        const QStringList ours = SchemaUpgrade::tablesFor(databaseFile);
        const bool holdsOurs = std::any_of(ours.begin(), ours.end(), [&present](const QString &t) {
            return present.contains(t, Qt::CaseInsensitive);
        });
        return holdsOurs ? QString() : ForeignFile;
    } catch (const DbError &error) {
        return error.message();
    }
}

QString BackupRotation::backUp(const QString &databaseFile) const {
    if (copiedToday(databaseFile, [&databaseFile](const QString &copy) {
            return fault(copy, databaseFile).isEmpty();
        }))
        return {};
    const QString problem = fault(databaseFile, databaseFile, Check::TablesOnly);
    if (!problem.isEmpty())
        throw DbError(problem);
    if (!QDir().mkpath(m_folder))
        throw DbError(QStringLiteral("nie można utworzyć folderu %1").arg(m_folder));
    removeLeftovers(databaseFile);
    const QString target = newCopyPath(databaseFile);
    OnlineCopy::copy(databaseFile, target);
    prune(ranked(databaseFile, target),
          [&databaseFile](const QString &copy) { return fault(copy, databaseFile).isEmpty(); });
    return target;
}
