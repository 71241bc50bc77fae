#include "upkeep/OnlineCopy.h"

#include "data/DbError.h"

#include <QFile>

#include <sqlite3.h>

OnlineCopy::OnlineCopy(const QString &source, const QString &target)
    : m_target(target)
    , m_part(target + QStringLiteral(".part")) {
    // A copy that an earlier run left unfinished is started again.
    QFile::remove(m_part);
    m_source = std::make_unique<SqliteFile>(source, SqliteFile::Mode::ReadWrite);
    m_copy = std::make_unique<SqliteFile>(m_part, SqliteFile::Mode::Create);
    m_backup = sqlite3_backup_init(m_copy->handle(), "main", m_source->handle(), "main");
    if (!m_backup) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_copy->handle()));
        release();
        throw DbError(QStringLiteral("SQL Error: ") + message);
    }
}

OnlineCopy::~OnlineCopy() {
    release();
}

void OnlineCopy::release() {
    if (m_backup)
        sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    m_copy.reset();
    m_source.reset();
    QFile::remove(m_part);
    QFile::remove(m_part + QStringLiteral("-journal"));
}

bool OnlineCopy::step(int pages) {
    if (m_done)
        return true;
    const int code = sqlite3_backup_step(m_backup, pages);
    if (code == SQLITE_DONE) {
        m_done = true;
        return true;
    }
    if (code == SQLITE_OK || code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errstr(code));
    release();
    throw DbError(QStringLiteral("SQL Error: ") + message);
}

void OnlineCopy::finish() {
    if (!m_done)
        throw DbError(QStringLiteral("kopia %1 nie jest kompletna").arg(m_target));
    const int code = sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    if (code != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_copy->handle()));
        release();
        throw DbError(QStringLiteral("SQL Error: ") + message);
    }
    const QString damage = m_copy->damage();
    if (!damage.isEmpty()) {
        release();
        throw DbError(QStringLiteral("kopia nie przeszła sprawdzenia (%1)").arg(damage));
    }
    m_copy.reset();
    m_source.reset();
    if (!QFile::rename(m_part, m_target)) {
        release();
        throw DbError(QStringLiteral("nie można nadać kopii nazwy %1").arg(m_target));
    }
}

void OnlineCopy::copy(const QString &source, const QString &target) {
    OnlineCopy copy(source, target);
    // A writer of another program may hold the file for a moment: wait for it, a while.
    for (int attempt = 0; !copy.step(-1); ++attempt) {
        if (attempt == 500)
            throw DbError(QStringLiteral("SQL Error: database is locked"));
        sqlite3_sleep(10);
    }
    copy.finish();
}
