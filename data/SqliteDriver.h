#pragma once

#include "data/DbError.h"
#include "data/Driver.h"

struct sqlite3;

// A database file through SQLite's C interface, text as UTF-8. SQLite stays in its own
// auto-commit mode unless begin() is called, so each write is durable when it ends.
class SqliteDriver : public Driver {
public:
    explicit SqliteDriver(QString path);
    ~SqliteDriver() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }

    std::unique_ptr<DriverStatement> prepare(const QString &sql) override;
    void execute(const QString &sql) override;
    qint64 changes() const override;
    qint64 lastInsertedKey() const override;
    std::vector<TableColumn> tableColumns(const QString &table) override;
    void begin() override { execute(QStringLiteral("BEGIN")); }
    void commit() override { execute(QStringLiteral("COMMIT")); }
    void rollback() override { execute(QStringLiteral("ROLLBACK")); }
    bool inTransaction() const override;
    QString errorCode() const override { return QString::number(m_lastCode); }
    QString errorText() const override { return m_lastError; }
    QString parameter(int) const override { return QStringLiteral("?"); }
    QString identifier(const QString &name) const override { return name; }
    QString returningKey(const QString &) const override { return {}; }
    bool omitsNullAutoNumber() const override { return false; }
    bool isShared() const override { return false; }
    void announce(const QString &) override {}
    std::unique_ptr<ChangeFeed> changeFeed() override;

    sqlite3 *handle() const { return m_db; }
    // The failure SQLite reported: the text the failing call handed back, else the short text
    // of the code and the connection's latest message.
    DbError error(int code, const char *handedBack = nullptr);

private:
    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_lastCode = 0;
    QString m_lastError;
};
