#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Driver;

// The staff file's schema in the server's form, made from the same script as the files (so the
// two cannot drift): keys numbered by the server, INTEGER as bigint, DATE as date, the same
// indexes, plain names in small letters, and a table holding the schema version. A server
// database is made by this script and brought up to a newer one in one transaction.
class ServerSchema {
public:
    // The table that holds the schema version of a server database.
    static QString versionTable() { return QStringLiteral("kompendor_schemat"); }

    // `fileScript`: the SQLite script the bundled file is made from.
    explicit ServerSchema(const QString &fileScript);
    // The schema of the bundled staff file.
    static ServerSchema staff();

    int version() const { return m_version; }
    // The whole schema, as one script of statements ended by ";" and a line break.
    QString script() const;
    // The tables in the order they are made, each with its columns.
    QStringList tables() const;

    // Statements that set each table's key numbering past the largest key it holds.
    QStringList keySequenceStatements() const;

    // The version the server database holds; throws a DbError when it lacks our tables.
    static int versionOf(Driver &server);
    // Makes every table and index on an empty server database, inside the caller's
    // transaction.
    void create(Driver &server) const;
    // Adds what a database of an older version lacks, in one transaction; true when it did.
    bool upgrade(Driver &server) const;

private:
    struct Column {
        QString name;
        QString definition; // name, type and constraints
    };
    struct Table {
        QString name;
        std::vector<Column> columns;
        QStringList indexes; // CREATE INDEX statements
        QStringList indexNames;
        QString numberedKey; // the column the server numbers, if any
    };

    QString createTable(const Table &table) const;

    int m_version = 0;
    std::vector<Table> m_tables;
};
