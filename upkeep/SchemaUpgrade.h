#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class BackupRotation;

// Brings a database file made by an older program up to the schema of the scripts that the
// program's own files are made from (the schema version is the file's `PRAGMA user_version`):
// the missing tables, columns and indexes are added, and every table whose key lacks
// AUTOINCREMENT is rebuilt with all its rows and keys, its sequence set past every key in use,
// so that a new row never takes a deleted row's number. This is the only place where the
// program changes a schema.
//
// The upgrade first copies the file into the backup folder, then works in one transaction that
// it commits only when `PRAGMA integrity_check` passes and every table holds as many rows as in
// the copy; any failure rolls it all back and leaves the file exactly as it was.
class SchemaUpgrade {
public:
    // The schema that a database file follows, by its name: the staff file's or, for the
    // three document bases, the document list's.
    static QString scriptFor(const QString &databaseFile);
    // The tables of that schema.
    static QStringList tablesFor(const QString &databaseFile);

    SchemaUpgrade(QString databaseFile, const QString &script);

    int targetVersion() const { return m_targetVersion; }
    // Whether the file is one of ours (it holds one of the schema's tables) and older than the
    // schema. A current file, or one that is empty or foreign, is left alone.
    bool needed() const;

    // A key value that a table's sequence must pass although no row of the file holds it any
    // more (a folder still named after a deleted row's key).
    void setKeyFloor(const QString &table, qint64 value);

    // Copies the file, then upgrades it; returns the copy. Throws a DbError whose message says
    // what failed; the file is then as it was.
    QString run(const BackupRotation &backups);

private:
    QString m_file;
    QString m_script;
    int m_targetVersion = 0;
    QMap<QString, qint64> m_keyFloors;
};
