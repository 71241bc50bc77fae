#include "upkeep/BackupRotation.h"

#include "data/DbError.h"
#include "upkeep/OnlineCopy.h"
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

// A copy's name: the file's base name, the time stamp, an optional number that keeps two copies
// of the same second apart, an optional suffix, and ".db".
QRegularExpression copyPattern(const QString &databaseFile) {
    return QRegularExpression(
        QStringLiteral("^%1_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:-(\\d+))?(_%2)?\\.db$")
            .arg(QRegularExpression::escape(baseName(databaseFile)),
                 QRegularExpression::escape(BackupRotation::UpgradeSuffix)));
}

} // namespace

BackupRotation::BackupRotation(QString folder, Clock clock)
    : m_folder(std::move(folder))
    , m_clock(std::move(clock)) {}

QStringList BackupRotation::copies(const QString &databaseFile, bool withUpgrades) const {
    const QRegularExpression pattern = copyPattern(databaseFile);
    struct Copy {
        QString stamp;
        int number;
        QString path;
    };
    std::vector<Copy> found;
    const QDir dir(m_folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch() || (!withUpgrades && match.capturedLength(3) > 0))
            continue;
        found.push_back({match.captured(1), match.captured(2).toInt(), dir.filePath(name)});
    }
    std::sort(found.begin(), found.end(), [](const Copy &a, const Copy &b) {
        return std::tie(a.stamp, a.number) > std::tie(b.stamp, b.number);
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

bool BackupRotation::copiedToday(const QString &databaseFile) const {
    const QString prefix =
        baseName(databaseFile) + u'_' + now().date().toString(QStringLiteral("yyyy-MM-dd")) + u'_';
    const QStringList daily = dailyCopies(databaseFile);
    return std::any_of(daily.begin(), daily.end(), [&prefix](const QString &copy) {
        return QFileInfo(copy).fileName().startsWith(prefix);
    });
}

QString BackupRotation::newCopyPath(const QString &databaseFile, const QString &suffix) const {
    const QString stem =
        m_folder + u'/' + baseName(databaseFile) + u'_' + now().toString(StampFormat);
    const QString tail = (suffix.isEmpty() ? QString() : u'_' + suffix) + QStringLiteral(".db");
    QString path = stem + tail;
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = stem + u'-' + QString::number(number) + tail;
    return path;
}

QStringList BackupRotation::prune(const QString &databaseFile) const {
    const QStringList daily = dailyCopies(databaseFile);
    QStringList removed;
    for (qsizetype i = Kept; i < daily.size(); ++i) {
        if (QFile::remove(daily[i]))
            removed << daily[i];
    }
    return removed;
}

QString BackupRotation::newestGoodCopy(const QString &databaseFile) const {
    for (const QString &copy : allCopies(databaseFile)) {
        try {
            if (SqliteFile(copy, SqliteFile::Mode::ReadWrite).damage().isEmpty())
                return copy;
        } catch (const DbError &) {
            // A copy that cannot be opened is no good copy; try the one before it.
        }
    }
    return {};
}

QString BackupRotation::backUp(const QString &databaseFile) const {
    if (copiedToday(databaseFile))
        return {};
    if (!QDir().mkpath(m_folder))
        throw DbError(QStringLiteral("nie można utworzyć folderu %1").arg(m_folder));
    const QString target = newCopyPath(databaseFile);
    OnlineCopy::copy(databaseFile, target);
    prune(databaseFile);
    return target;
}
