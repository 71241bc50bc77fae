#pragma once

#include "upkeep/SqliteFile.h"

#include <QString>

#include <memory>

struct sqlite3_backup;

// A copy of a database file made with SQLite's online backup, a number of pages at a time, so
// that the program can go on working between the steps. The copy is written under a ".part"
// name, checked with `PRAGMA quick_check`, and only then given its own name: a file under that
// name is always a whole, sound copy. An unfinished copy is removed when the object goes.
class OnlineCopy {
public:
    OnlineCopy(const QString &source, const QString &target);
    ~OnlineCopy();
    OnlineCopy(const OnlineCopy &) = delete;
    OnlineCopy &operator=(const OnlineCopy &) = delete;

    // Copies up to `pages` pages (all when negative); true once the whole file is copied. A
    // source that a writer holds locked just waits for the next step.
    bool step(int pages);
    // Checks the finished copy and gives it its name; throws when the check fails.
    void finish();

    // Copies the whole file at once, checked and named.
    static void copy(const QString &source, const QString &target);

    const QString &target() const { return m_target; }

private:
    void release();

    QString m_target;
    QString m_part;
    std::unique_ptr<SqliteFile> m_source;
    std::unique_ptr<SqliteFile> m_copy;
    sqlite3_backup *m_backup = nullptr;
    bool m_done = false;
};
