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
    m_copies.clear();
    m_failures.clear();
    QTimer::singleShot(0, this, &DailyBackup::step);
}

void DailyBackup::step() {
    try {
        if (!m_copy) {
            if (m_index + 1 < m_files.size())
                next();
        } else if (m_copy->step(PagesPerStep)) {
            m_copy->finish();
            m_copies << m_copy->target();
            m_copy.reset();
            m_rotation.prune(m_files[m_index]);
        }
    } catch (const DbError &error) {
        m_copy.reset();
        m_failures << QFileInfo(m_files[m_index]).fileName() + QStringLiteral(": ") +
                          error.message();
    }
    if (m_copy || m_index + 1 < m_files.size()) {
        QTimer::singleShot(0, this, &DailyBackup::step);
        return;
    }
    m_running = false;
    emit finished(m_copies, m_failures);
}

void DailyBackup::next() {
    ++m_index;
    const QString &file = m_files[m_index];
    if (!QFileInfo::exists(file) || m_rotation.copiedToday(file))
        return;
    if (!QDir().mkpath(m_rotation.folder()))
        throw DbError(QStringLiteral("nie można utworzyć folderu %1").arg(m_rotation.folder()));
    m_copy = std::make_unique<OnlineCopy>(file, m_rotation.newCopyPath(file));
}
