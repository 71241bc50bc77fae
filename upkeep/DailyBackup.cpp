#include "upkeep/DailyBackup.h"

#include "data/DbError.h"
#include "upkeep/OnlineCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

DailyBackup::DailyBackup(BackupRotation rotation, QStringList files, QObject *parent)
    : QObject(parent)
    , m_rotation(std::move(rotation))
    , m_files(std::move(files)) {}

DailyBackup::~DailyBackup() = default;

void DailyBackup::start() {
    if (m_running)
        return;
    m_running = true;
    m_index = -1;
    m_newest = QDateTime();
    m_copies.clear();
    m_failures.clear();
    QTimer::singleShot(0, this, &DailyBackup::step);
}

bool DailyBackup::pending() const {
    return m_copy || !m_ranked.isEmpty() || m_index + 1 < m_files.size();
}

void DailyBackup::step() {
    try {
        if (m_copy) {
            if (m_copy->step(PagesPerStep)) {
                m_copy->finish();
                m_copies << m_copy->target();
                m_ranked = m_rotation.ranked(m_files[m_index], m_copy->target());
                m_good.clear();
                m_goodCount = 0;
                m_copy.reset();
            }
        } else if (!m_ranked.isEmpty()) {
            weigh();
        } else if (m_index + 1 < m_files.size()) {
            next();
        }
    } catch (const DbError &error) {
        m_copy.reset();
        m_ranked.clear();
        m_failures << QFileInfo(m_files[m_index]).fileName() + QStringLiteral(": ") +
                          error.message();
    }
    if (pending()) {
        QTimer::singleShot(0, this, &DailyBackup::step);
        return;
    }
    m_running = false;
    if (m_newest.isValid())
        emit clockBehind(m_rotation.now(), m_newest);
    emit finished(m_copies, m_failures);
}

// Checks one copy a step, up to the last one the rotation keeps, then lets the rotation remove
// the rest.
void DailyBackup::weigh() {
    const qsizetype weighed = m_good.size();
    if (m_goodCount < BackupRotation::Kept && weighed < m_ranked.size()) {
        const QString &copy = m_ranked[weighed];
        const bool good = BackupRotation::fault(copy, m_files[m_index]).isEmpty();
        m_good.insert(copy, good);
        m_goodCount += good ? 1 : 0;
        return;
    }
    BackupRotation::prune(m_ranked, [this](const QString &copy) { return m_good.value(copy); });
    m_ranked.clear();
}

void DailyBackup::next() {
    ++m_index;
    const QString &file = m_files[m_index];
    if (!QFileInfo::exists(file))
        return;
    const QDateTime ahead = m_rotation.aheadOfClock(file);
    if (ahead.isValid() && (!m_newest.isValid() || ahead > m_newest))
        m_newest = ahead;
    if (m_rotation.copiedToday(file, [&file](const QString &copy) {
            return BackupRotation::fault(copy, file).isEmpty();
        }))
        return;
    const QString problem = BackupRotation::fault(file, file, BackupRotation::Check::TablesOnly);
    if (!problem.isEmpty())
        throw DbError(problem);
    if (!QDir().mkpath(m_rotation.folder()))
        throw DbError(QStringLiteral("nie można utworzyć folderu %1").arg(m_rotation.folder()));
    m_rotation.removeLeftovers(file);
    m_copy = std::make_unique<OnlineCopy>(file, m_rotation.newCopyPath(file));
}
