#pragma once

#include "data/StoredValue.h"

#include <QByteArray>
#include <QString>

class ChangeFeed;

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// One prepared statement of a driver. Parameters are numbered from 1, result columns from 0.
// Failures are DbError exceptions carrying the message the user is shown.
class DriverStatement {
public:
    virtual ~DriverStatement() = default;

    virtual int parameterCount() const = 0;
    virtual void bind(int index, const StoredValue &value) = 0;
    // Runs the statement on its first call, then moves on: true while there is a row to read.
    virtual bool step() = 0;
    // Ready to run again with the same bindings or new ones; drops any unread rows.
    virtual void reset() = 0;
    // Whether running it can change nothing in the database.
    virtual bool isReadOnly() const = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The type name the table declares for a result column, empty for an expression.
    virtual QString declaredType(int column) const = 0;
    // The value of the current row: its storage class, then its number or its bytes (a text as
    // UTF-8; for a number its decimal text). Valid until the next step.
    virtual StoredValue::Type columnType(int column) const = 0;
    virtual qint64 columnInteger(int column) const = 0;
    virtual double columnReal(int column) const = 0;
    virtual std::string_view columnBytes(int column) const = 0;
};

// A column of a table as the database describes it.
struct TableColumn {
    QString name;
    QString declaredType;
    QString defaultValue; // SQL text
    bool hasDefault = false;
    int primaryKey = 0; // position in the primary key, 0 when not part of it
    bool autoNumber = false;
};

// The engine under a connection: a database file or a database server. Nothing above this
// interface knows which one it speaks to.
class Driver {
public:
    virtual ~Driver() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Prepares exactly one statement; an empty text fails with "SQL Query is empty", a text
    // with more than one statement with "Cannot execute more then one query".
    virtual std::unique_ptr<DriverStatement> prepare(const QString &sql) = 0;
    // Runs statements that return nothing (setup, transactions).
    virtual void execute(const QString &sql) = 0;

    // Rows changed by the last write, and the key the database gave the last inserted row.
    virtual qint64 changes() const = 0;
    virtual qint64 lastInsertedKey() const = 0;

    virtual std::vector<TableColumn> tableColumns(const QString &table) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Between begin() and its commit() or rollback().
    virtual bool inTransaction() const = 0;

    // The latest error: the engine's code (SQLite's result code, the server's SQLSTATE as
    // text) and its full message as the user is shown it.
    virtual QString errorCode() const = 0;
    virtual QString errorText() const = 0;

    // How a write statement spells a parameter, a table or column name, and the tail of an
    // INSERT that hands back the new row's key (empty where the database keeps it otherwise).
    virtual QString parameter(int index) const = 0;
    virtual QString identifier(const QString &name) const = 0;
    virtual QString returningKey(const QString &column) const = 0;
    // Whether other programs write the same rows at the same time, so that a write must check
    // that its row is still as it was read.
    virtual bool isShared() const = 0;
    // Tells the other programs on a shared database that rows of `table` were written.
    virtual void announce(const QString &table) = 0;
    // Starts listening for the writes of other programs; null where there are none.
    virtual std::unique_ptr<ChangeFeed> changeFeed() = 0;
    // Called when the database cannot be reached any more (with the reason) and when a
    // statement reaches it again (with an empty reason).
    void setReachObserver(std::function<void(bool reached, const QString &reason)> observer) {
        m_reachObserver = std::move(observer);
    }
    // Whether an auto-number column left NULL must be left out of an INSERT for the database
    // to number it.
    virtual bool omitsNullAutoNumber() const = 0;

protected:
    void reportReach(bool reached, const QString &reason) {
        if (m_reachObserver)
            m_reachObserver(reached, reason);
    }

private:
    std::function<void(bool, const QString &)> m_reachObserver;
};
