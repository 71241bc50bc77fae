#pragma once

#include "data/Driver.h"
#include "data/Field.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Connection;

// Writes the rows of one dataset back to its table: learns the table's columns, key and
// defaults from the database, and keeps each of its three statements prepared while
// the statement's text stays the same. On a shared database each write is a transaction of
// its own with the notice that tells the other programs of it.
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
    // Whether other programs write the same table (known once prepared).
    bool isShared() const { return m_shared; }

    // Gives the NULL columns that have a default in the table their default value.
    void applyDefaults(std::vector<QVariant> &values);
    // The row of a master that a new detail row names, as its table holds it.
    struct MasterRow {
        QString table;
        QStringList columns;
        std::vector<StoredValue> values;
    };
    // The values are given per field, as the file is to hold them. With `master`, on a shared
    // database, the row is written only while the master row is still there: the check and the
    // insert run in one transaction that keeps the master from being deleted between them.
    void insert(const std::vector<StoredValue> &values, const MasterRow *master = nullptr);
    // Index of the field that the database numbers on insert, or -1.
    int autoNumberField() const { return m_autoNumber; }
    // The key the database gave the row of the last insert.
    qint64 insertedKey() const { return m_insertedKey; }
    // `stored`: the row as the file holds it, which locates it. `changedOnly`: write only the
    // columns whose value differs from it. On a shared database the location also holds the
    // read value of every other column, so a row that another program changed or deleted since
    // it was read is left as it is: then both return false, having changed nothing.
    bool update(const std::vector<StoredValue> &stored, const std::vector<StoredValue> &values,
                bool changedOnly);
    bool remove(const std::vector<StoredValue> &stored);
    // Reads the row that `stored` located again by its primary key alone and hands `read` the
    // statement standing on it; false when the row is gone (or the table has no primary key to
    // find it by).
    bool readBack(const std::vector<StoredValue> &stored,
                  const std::function<void(DriverStatement &)> &read);
    // The column of readBack()'s row that holds `field`, or -1.
    int readBackColumn(int field) const;

    QString table() const { return m_table; }
    // The table named in the FROM clause of `query`, or an empty text.
    static QString tableOf(const QString &query);
    // The fields of the columns that locate a row.
    std::vector<int> keyFields() const;
    // The table's name of the column that holds `field`, or an empty text.
    QString columnName(int field) const;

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
    // `wholeRow`: every column's read value, not only the key's.
    QString whereClause(const std::vector<StoredValue> &stored, std::vector<int> &boundKeys,
                        bool wholeRow) const;
    qint64 run(DriverStatement *stmt, bool zeroAllowed);
    // Runs `write` with its change notice in a transaction of its own on a shared database,
    // unless one is open already: the write and its notice are stored together or not at all,
    // and the outcome of a COMMIT whose answer was lost is found out, never guessed.
    template <typename Write> auto inOwnTransaction(Write write);
    void insertRow(const std::vector<StoredValue> &values);
    void announce();
    bool masterRowHeld(const MasterRow &master);

    Connection *m_connection;
    QString m_datasetName;
    bool m_prepared = false;
    QString m_table;
    std::vector<Field> m_fields;
    std::vector<Column> m_columns; // the writable columns, in result order
    std::vector<int> m_keys;       // indexes into m_columns
    bool m_primaryKey = false;     // m_keys is the table's primary key
    bool m_shared = false;
    int m_autoNumber = -1;
    qint64 m_insertedKey = 0;
    int m_firstKeyParameter = 0; // parameters before those of the location condition
    Statement m_insert;
    Statement m_update;
    Statement m_delete;
    Statement m_readBack;
    Statement m_masterCheck;
};
