#pragma once

#include "data/Driver.h"
#include "data/Field.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class Connection;

// Writes the rows of one dataset back to its table: learns the table's columns, key and
// defaults from the database, and keeps each of its three statements prepared while
// the statement's text stays the same.
class TableWriter {
public:
    TableWriter(Connection *connection, QString datasetName);
    ~TableWriter();
    TableWriter(const TableWriter &) = delete;
    TableWriter &operator=(const TableWriter &) = delete;

    // Forgets the table and finalizes the statements (the query or its file changed).
    void reset();
    void prepareFor(const QString &query, const std::vector<Field> &fields);
    bool isPrepared() const { return m_prepared; }

    // Gives the NULL columns that have a default in the table their default value.
    void applyDefaults(std::vector<QVariant> &values);
    // The values are given per field, as the file is to hold them.
    void insert(const std::vector<StoredValue> &values);
    // Index of the field that the database numbers on insert, or -1.
    int autoNumberField() const { return m_autoNumber; }
    // The key the database gave the row of the last insert.
    qint64 insertedKey() const { return m_insertedKey; }
    // `stored`: the row as the file holds it, which locates it. `changedOnly`: write only the
    // columns whose value differs from it.
    void update(const std::vector<StoredValue> &stored, const std::vector<StoredValue> &values,
                bool changedOnly);
    void remove(const std::vector<StoredValue> &stored);

private:
    struct Column {
        int field = -1;
        QString name;
        QString defaultValue;
        bool hasDefault = false;
    };
    struct Statement {
        QString text;
        std::unique_ptr<DriverStatement> handle;
    };

    Driver &driver() const;
    DriverStatement *statement(Statement &cache, const QString &text);
    QString whereClause(const std::vector<StoredValue> &stored, std::vector<int> &boundKeys) const;
    void run(DriverStatement *stmt);

    Connection *m_connection;
    QString m_datasetName;
    bool m_prepared = false;
    QString m_table;
    std::vector<Field> m_fields;
    std::vector<Column> m_columns; // the writable columns, in result order
    std::vector<int> m_keys;       // indexes into m_columns
    int m_autoNumber = -1;
    qint64 m_insertedKey = 0;
    int m_firstKeyParameter = 0; // parameters before those of the location condition
    Statement m_insert;
    Statement m_update;
    Statement m_delete;
};
