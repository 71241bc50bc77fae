#pragma once

#include "data/DbError.h"
#include "data/Driver.h"
#include "data/ServerAddress.h"

#include <QSet>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// A connection made with the address's settings and `password` (when not empty); the caller
// checks its status and finishes it.
PGconn *connectToServer(const ServerAddress &address, const QString &password);
// The same begun without waiting (PQconnectStartParams), to be carried on with PQconnectPoll.
PGconn *startConnectingToServer(const ServerAddress &address, const QString &password);

// A PostgreSQL server through libpq. Rows stream in one at a time (single-row mode), so a
// large result is never held twice. Every statement runs on its own, committed when it ends,
// unless begin() opened a transaction. A connection that broke is made again by the next
// statement; the statements prepared before are prepared again on their next run.
class PgDriver : public Driver {
public:
    explicit PgDriver(ServerAddress address);
    ~PgDriver() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }

    std::unique_ptr<DriverStatement> prepare(const QString &sql) override;
    void execute(const QString &sql) override;
    qint64 changes() const override { return m_changes; }
    qint64 lastInsertedKey() const override { return m_lastKey; }
    std::vector<TableColumn> tableColumns(const QString &table) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    QString errorCode() const override { return m_errorCode; }
    QString errorText() const override { return m_errorText; }
    QString parameter(int index) const override { return u'$' + QString::number(index); }
    QString identifier(const QString &name) const override;
    QString returningKey(const QString &column) const override;
    bool omitsNullAutoNumber() const override { return true; }
    bool isShared() const override { return true; }
    void announce(const QString &table) override;
    std::unique_ptr<ChangeFeed> changeFeed() override;

    // Used by the statements.
    PGconn *connection();
    // The connection as it is, never made again: null when there is none or it broke.
    PGconn *liveConnection() const;
    int generation() const { return m_generation; }
    QByteArray newStatementName();
    void setChanges(qint64 changes) { m_changes = changes; }
    void setLastKey(qint64 key) { m_lastKey = key; }
    // The failure of `result`, or of the connection when there is none.
    DbError error(const PGresult *result);
    // `failure` with the word that nothing of the transaction was kept, when it is the loss of
    // the connection inside one.
    DbError lostWrite(const DbError &failure) const;
    // A statement got its answer from the server.
    void reached();

private:
    enum class Outcome { Committed, RolledBack, Unknown };
    Outcome outcomeOf(qint64 id, int backend);
    bool reconnect();
    // How long the outcome of an unanswered COMMIT is sought before it is called unknown.
    static constexpr int OutcomeSeconds = 15;

    ServerAddress m_address;
    PGconn *m_conn = nullptr;
    int m_generation = 0;
    bool m_broken = false;
    bool m_unreachable = false;
    // Between BEGIN and its COMMIT or ROLLBACK: a connection lost then is not made again, as
    // the statements after it would run outside the transaction the server rolled back.
    bool m_inTransaction = false;
    static constexpr int PasswordTries = 3;
    // Marks the notices of this driver's writes, so that its own feed leaves them out.
    QByteArray m_tag;
    int m_statements = 0;
    qint64 m_changes = 0;
    qint64 m_lastKey = 0;
    QString m_errorCode;
    QString m_errorText;
    QSet<QString> m_reserved; // the server's reserved words
};
