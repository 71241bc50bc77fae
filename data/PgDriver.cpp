#include "data/PgDriver.h"

#include "data/PgChangeFeed.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// How a column of each server type reaches the dataset: the type name whose kind it takes
// (with its size where the type carries one) and how its text is held.
struct ServerType {
    Oid oid;
    const char *declared;
    bool sized;
    StoredValue::Type storage;
};

constexpr ServerType ServerTypes[] = {
    {16, "BOOLEAN", false, StoredValue::Type::Text},     // bool
    {17, "BLOB", false, StoredValue::Type::Blob},        // bytea
    {20, "BIGINT", false, StoredValue::Type::Integer},   // int8
    {21, "SMALLINT", false, StoredValue::Type::Integer}, // int2
    {23, "INT", false, StoredValue::Type::Integer},      // int4
    {25, "TEXT", false, StoredValue::Type::Text},        // text
    {700, "REAL", false, StoredValue::Type::Real},       // float4
    {701, "DOUBLE", false, StoredValue::Type::Real},     // float8
    {1042, "CHAR", true, StoredValue::Type::Text},       // bpchar
    {1043, "VARCHAR", true, StoredValue::Type::Text},    // varchar
    {1082, "DATE", false, StoredValue::Type::Text},
    {1083, "TIME", false, StoredValue::Type::Text},
    {1114, "TIMESTAMP", false, StoredValue::Type::Text},
    {1184, "TIMESTAMP", false, StoredValue::Type::Text}, // timestamptz
    // numeric keeps its digits: held as text, written back as read unless changed.
    {1700, "NUMERIC", false, StoredValue::Type::Text},
};

const ServerType *serverType(Oid oid) {
    for (const ServerType &type : ServerTypes)
        if (type.oid == oid)
            return &type;
    return nullptr;
}

// Whether anything but blanks and comments follows the first statement of `sql`.
bool holdsSeveralStatements(const QByteArray &sql) {
    const qsizetype n = sql.size();
    bool ended = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = sql[i];
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == '\'' || c == '"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end;
            if (ended)
                return true;
        } else if (c == ';') {
            ended = true;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && ended) {
            return true;
        }
    }
    return false;
}

bool startsWithWord(const QString &sql, const char *word) {
    return sql.trimmed().startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

class PgStatement : public DriverStatement {
public:
    PgStatement(PgDriver &driver, QByteArray sql)
        : m_driver(driver)
        , m_sql(std::move(sql)) {
        const QString text = QString::fromUtf8(m_sql);
        m_readOnly = startsWithWord(text, "select") || startsWithWord(text, "values") ||
                     startsWithWord(text, "table") || startsWithWord(text, "show");
        m_insert = startsWithWord(text, "insert");
        prepare();
    }

    // A statement of a connection that broke went with it; nothing is made again to drop it.
    ~PgStatement() override {
        finish();
        PGconn *conn = m_driver.liveConnection();
        if (conn && m_generation == m_driver.generation() &&
            PQtransactionStatus(conn) == PQTRANS_IDLE) {
            const QByteArray deallocate = "DEALLOCATE " + m_name;
            PQclear(PQexec(conn, deallocate.constData()));
        }
    }

    int parameterCount() const override { return static_cast<int>(m_values.size()); }

    void bind(int index, const StoredValue &value) override {
        const size_t i = static_cast<size_t>(index - 1);
        if (i >= m_values.size())
            return;
        m_null[i] = value.type == StoredValue::Type::Null;
        m_formats[i] = value.type == StoredValue::Type::Blob ? 1 : 0;
        switch (value.type) {
        case StoredValue::Type::Null:
            m_values[i].clear();
            break;
        case StoredValue::Type::Integer:
            m_values[i] = QByteArray::number(value.integer);
            break;
        case StoredValue::Type::Real:
            m_values[i] = QByteArray::number(value.real, 'g', 17);
            break;
        case StoredValue::Type::Text:
        case StoredValue::Type::Blob:
            m_values[i] = value.bytes;
            break;
        }
    }

    bool step() override {
        if (m_done)
            return false;
        PGconn *conn = m_driver.connection();
        if (!m_running) {
            if (m_generation != m_driver.generation())
                prepare();
            std::vector<const char *> values(m_values.size());
            std::vector<int> lengths(m_values.size());
            for (size_t i = 0; i < m_values.size(); ++i) {
                values[i] = m_null[i] ? nullptr : m_values[i].constData();
                lengths[i] = static_cast<int>(m_values[i].size());
            }
            if (!PQsendQueryPrepared(conn, m_name.constData(), static_cast<int>(values.size()),
                                     values.data(), lengths.data(), m_formats.data(), 0))
                throw m_driver.error(nullptr);
            PQsetSingleRowMode(conn);
            m_running = true;
        }
        clearRow();
        while (PGresult *result = PQgetResult(conn)) {
            switch (PQresultStatus(result)) {
            case PGRES_SINGLE_TUPLE:
                m_driver.reached();
                m_row = result;
                if (m_insert)
                    m_driver.setLastKey(columnInteger(0));
                return true;
            case PGRES_TUPLES_OK:
            case PGRES_COMMAND_OK:
                m_driver.reached();
                m_driver.setChanges(std::atoll(PQcmdTuples(result)));
                PQclear(result);
                break;
            default: {
                DbError failure = m_driver.error(result);
                PQclear(result);
                finish();
                // A write sent on its own whose answer never came may have been done all the
                // same: the user is told to look before writing it again. Inside a transaction
                // the server rolls it back with the connection.
                if (m_driver.inTransaction())
                    failure = m_driver.lostWrite(failure);
                else if (!m_readOnly && m_driver.errorCode() == QLatin1String("08006"))
                    failure = DbError(failure.message() +
                                      QStringLiteral(". Zapis mógł już dotrzeć do serwera: zanim "
                                                     "zapiszesz go ponownie, odśwież listę (F5) i "
                                                     "sprawdź, czy już tam jest"));
                throw failure;
            }
            }
        }
        m_running = false;
        m_done = true;
        return false;
    }

    void reset() override {
        finish();
        m_done = false;
    }

    bool isReadOnly() const override { return m_readOnly; }
    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    QString columnName(int column) const override { return m_columns[size_t(column)].name; }
    QString declaredType(int column) const override { return m_columns[size_t(column)].declared; }

    StoredValue::Type columnType(int column) const override {
        if (!m_row || PQgetisnull(m_row, 0, column))
            return StoredValue::Type::Null;
        return m_columns[size_t(column)].storage;
    }

    qint64 columnInteger(int column) const override {
        const std::string_view text = raw(column);
        qint64 value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

    double columnReal(int column) const override {
        return std::strtod(PQgetvalue(m_row, 0, column), nullptr);
    }

    std::string_view columnBytes(int column) const override {
        if (m_columns[size_t(column)].storage != StoredValue::Type::Blob)
            return raw(column);
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char *>(PQgetvalue(m_row, 0, column)), &size);
        QByteArray &buffer = m_blobs[size_t(column)];
        buffer = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return {buffer.constData(), size_t(buffer.size())};
    }

private:
    struct Column {
        QString name;
        QString declared;
        StoredValue::Type storage;
    };

    std::string_view raw(int column) const {
        if (!m_row)
            return {};
        return {PQgetvalue(m_row, 0, column), size_t(PQgetlength(m_row, 0, column))};
    }

    void prepare() {
        PGconn *conn = m_driver.connection();
        m_name = m_driver.newStatementName();
        m_generation = m_driver.generation();
        PGresult *prepared = PQprepare(conn, m_name.constData(), m_sql.constData(), 0, nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
            const DbError failure = m_driver.lostWrite(m_driver.error(prepared));
            PQclear(prepared);
            throw failure;
        }
        PQclear(prepared);
        PGresult *described = PQdescribePrepared(conn, m_name.constData());
        if (PQresultStatus(described) != PGRES_COMMAND_OK) {
            const DbError failure = m_driver.lostWrite(m_driver.error(described));
            PQclear(described);
            throw failure;
        }
        // Prepared again on a new connection, the statement keeps the values bound for the run
        // that is about to start.
        const size_t parameters = size_t(PQnparams(described));
        if (m_values.size() != parameters) {
            m_values.assign(parameters, {});
            m_null.assign(parameters, true);
            m_formats.assign(parameters, 0);
        }
        m_columns.clear();
        for (int c = 0; c < PQnfields(described); ++c) {
            const ServerType *type = serverType(PQftype(described, c));
            QString declared;
            // A column of a table has the type its table declares; an expression has none.
            if (type && PQftable(described, c) != InvalidOid) {
                declared = QLatin1String(type->declared);
                const int modifier = PQfmod(described, c);
                if (type->sized && modifier > 4)
                    declared += QStringLiteral("(%1)").arg(modifier - 4);
                else if (type->sized)
                    declared = QStringLiteral("TEXT");
            }
            m_columns.push_back({QString::fromUtf8(PQfname(described, c)), declared,
                                 type ? type->storage : StoredValue::Type::Text});
        }
        m_blobs.assign(m_columns.size(), {});
        PQclear(described);
    }

    void clearRow() {
        PQclear(m_row);
        m_row = nullptr;
    }

    // Reads what is left of a run, keeping its count of changed rows. A run on a connection
    // that broke has nothing left to read.
    void finish() {
        clearRow();
        if (!m_running)
            return;
        m_running = false;
        PGconn *conn = m_driver.liveConnection();
        if (!conn || m_generation != m_driver.generation())
            return;
        while (PGresult *result = PQgetResult(conn)) {
            if (PQresultStatus(result) == PGRES_TUPLES_OK ||
                PQresultStatus(result) == PGRES_COMMAND_OK)
                m_driver.setChanges(std::atoll(PQcmdTuples(result)));
            PQclear(result);
        }
    }

    PgDriver &m_driver;
    QByteArray m_sql;
    QByteArray m_name;
    int m_generation = 0;
    bool m_readOnly = false;
    bool m_insert = false;
    bool m_running = false;
    bool m_done = false;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
    std::vector<int> m_formats;
    std::vector<Column> m_columns;
    mutable std::vector<QByteArray> m_blobs;
    PGresult *m_row = nullptr;
};

QString trimmedMessage(const char *message) {
    return QString::fromUtf8(message).trimmed();
}

} // namespace

PgDriver::PgDriver(ServerAddress address)
    : m_address(std::move(address))
    , m_tag(QByteArray::number(QRandomGenerator::global()->generate64(), 36)) {}

PgDriver::~PgDriver() {
    close();
}

namespace {

PGconn *connectionTo(const ServerAddress &address, const QString &password, bool wait) {
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    const QByteArray database = address.database.toUtf8();
    const QByteArray user = address.user.toUtf8();
    const QByteArray sslmode = address.sslmode.toUtf8();
    const QByteArray secret = password.toUtf8();
    std::vector<const char *> keys, values;
    const auto add = [&keys, &values](const char *key, const QByteArray &value) {
        if (!value.isEmpty()) {
            keys.push_back(key);
            values.push_back(value.constData());
        }
    };
    add("host", host);
    add("port", address.port > 0 ? port : QByteArray());
    add("dbname", database);
    add("user", user);
    add("sslmode", sslmode);
    add("password", secret);
    add("client_encoding", QByteArrayLiteral("UTF8"));
    // Dates are read in the layout the data store writes them.
    add("options", QByteArrayLiteral("-c DateStyle=ISO,YMD"));
    add("application_name", QByteArrayLiteral("kompendor"));
    add("connect_timeout", QByteArrayLiteral("10"));
    // A network cut is noticed within about a minute, idle or in the middle of a statement,
    // rather than when the system's own TCP timeouts end, many minutes later.
    add("keepalives", QByteArrayLiteral("1"));
    add("keepalives_idle", QByteArrayLiteral("30"));
    add("keepalives_interval", QByteArrayLiteral("10"));
    add("keepalives_count", QByteArrayLiteral("3"));
    add("tcp_user_timeout", QByteArrayLiteral("60000"));
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: a database name is a name, never a connection string.
    return wait ? PQconnectdbParams(keys.data(), values.data(), 0)
                : PQconnectStartParams(keys.data(), values.data(), 0);
}

} // namespace

PGconn *connectToServer(const ServerAddress &address, const QString &password) {
    return connectionTo(address, password, true);
}

PGconn *startConnectingToServer(const ServerAddress &address, const QString &password) {
    return connectionTo(address, password, false);
}

void PgDriver::open() {
    if (m_conn)
        return;
    QString &password = *m_address.password;
    PGconn *conn = connectToServer(m_address, password);
    // The password is asked in the user's words (never libpq's "fe_sendauth"), up to three
    // times while the server refuses the one typed; giving up ends the asking.
    if (PQstatus(conn) != CONNECTION_OK && PQconnectionNeedsPassword(conn) && password.isEmpty() &&
        m_address.askPassword) {
        QString reason =
            QStringLiteral("Serwer %1 wymaga hasła użytkownika %2, a nie ma go w pliku .pgpass.")
                .arg(m_address.label(), m_address.user);
        for (int attempt = 1; attempt <= PasswordTries; ++attempt) {
            const QString typed = m_address.askPassword(reason);
            if (typed.isEmpty())
                break;
            PQfinish(conn);
            conn = connectToServer(m_address, typed);
            if (PQstatus(conn) == CONNECTION_OK) {
                password = typed;
                break;
            }
            if (!PQconnectionUsedPassword(conn))
                break;
            reason = QStringLiteral("Serwer %1 nie przyjął hasła użytkownika %2. Wpisz je "
                                    "ponownie (próba %3 z %4).")
                         .arg(m_address.label(), m_address.user)
                         .arg(attempt + 1)
                         .arg(PasswordTries);
        }
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        m_errorCode = QStringLiteral("08001");
        const QString reason = trimmedMessage(PQerrorMessage(conn));
        m_errorText = QStringLiteral("SQL Error: ") + reason;
        PQfinish(conn);
        m_unreachable = true;
        reportReach(false, reason);
        throw DbError(m_errorText);
    }
    m_conn = conn;
    ++m_generation;
    if (m_reserved.isEmpty()) {
        PGresult *words =
            PQexec(conn, "SELECT word FROM pg_get_keywords() WHERE catcode IN ('R', 'T')");
        for (int row = 0; row < PQntuples(words); ++row)
            m_reserved.insert(QString::fromUtf8(PQgetvalue(words, row, 0)));
        PQclear(words);
    }
}

void PgDriver::close() {
    if (!m_conn)
        return;
    PQfinish(m_conn);
    m_conn = nullptr;
}

// A connection that broke is made again before the next statement; one that still cannot be
// made fails that statement.
PGconn *PgDriver::connection() {
    if (!m_conn) {
        open();
    } else if (m_broken || PQstatus(m_conn) == CONNECTION_BAD) {
        // The transaction went with the connection: every statement of it fails until it ends
        // with COMMIT (failing too) or ROLLBACK, and the next command connects again.
        if (m_inTransaction)
            throw DbError(QStringLiteral("utracono połączenie z serwerem %1 w trakcie zapisu: "
                                         "nic z tego zapisu nie zostało zachowane")
                              .arg(m_address.label()));
        if (!reconnect())
            throw error(nullptr);
    }
    return m_conn;
}

PGconn *PgDriver::liveConnection() const {
    return m_conn && !m_broken && PQstatus(m_conn) == CONNECTION_OK ? m_conn : nullptr;
}

QByteArray PgDriver::newStatementName() {
    return "k" + QByteArray::number(++m_statements);
}

std::unique_ptr<DriverStatement> PgDriver::prepare(const QString &sql) {
    const QByteArray utf8 = sql.toUtf8();
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("SQL Query is empty"));
    if (holdsSeveralStatements(utf8))
        throw DbError(QStringLiteral("Cannot execute more then one query"));
    return std::make_unique<PgStatement>(*this, utf8);
}

void PgDriver::execute(const QString &sql) {
    PGconn *conn = connection();
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const DbError failure = lostWrite(error(result));
        PQclear(result);
        throw failure;
    }
    reached();
    m_changes = std::atoll(PQcmdTuples(result));
    PQclear(result);
}

void PgDriver::reached() {
    if (!m_unreachable)
        return;
    m_unreachable = false;
    reportReach(true, QString());
}

// The notice goes out when the write's transaction ends; a write outside one has ended.
void PgDriver::announce(const QString &table) {
    PGconn *conn = connection();
    const QByteArray channel = PgChangeFeed::Channel;
    const QByteArray notice = m_tag + ' ' + table.toUtf8();
    const char *values[] = {channel.constData(), notice.constData()};
    PGresult *result =
        PQexecParams(conn, "SELECT pg_notify($1, $2)", 2, nullptr, values, nullptr, nullptr, 0);
    const bool sent = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!sent) {
        const DbError failure = lostWrite(error(result));
        PQclear(result);
        throw failure;
    }
    PQclear(result);
}

std::unique_ptr<ChangeFeed> PgDriver::changeFeed() {
    return std::make_unique<PgChangeFeed>(m_address, m_tag);
}

void PgDriver::begin() {
    execute(QStringLiteral("BEGIN"));
    m_inTransaction = true;
}

// The server's answer to COMMIT says what became of the transaction: "ROLLBACK" when a statement
// of it had failed, which is no success however quietly it was answered. An answer that never
// came leaves the outcome to be asked of the server over a new connection.
void PgDriver::commit() {
    PGconn *conn = nullptr;
    try {
        conn = connection();
    } catch (const DbError &) {
        m_inTransaction = false;
        throw;
    }
    m_inTransaction = false;
    // The id of a transaction that wrote anything, and the backend that holds it.
    qint64 id = 0;
    const int backend = PQbackendPID(conn);
    if (PQtransactionStatus(conn) == PQTRANS_INTRANS) {
        PGresult *assigned = PQexec(conn, "SELECT txid_current_if_assigned()");
        if (PQresultStatus(assigned) != PGRES_TUPLES_OK) {
            const DbError failure = error(assigned);
            PQclear(assigned);
            throw DbError(failure.message() +
                          QStringLiteral(": nic z tego zapisu nie zostało zachowane"));
        }
        if (!PQgetisnull(assigned, 0, 0))
            id = std::atoll(PQgetvalue(assigned, 0, 0));
        PQclear(assigned);
    }
    PGresult *result = PQexec(conn, "COMMIT");
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        const DbError failure = error(result);
        PQclear(result);
        if (m_errorCode != QLatin1String("08006") || id == 0)
            throw failure;
        switch (outcomeOf(id, backend)) {
        case Outcome::Committed:
            return;
        case Outcome::RolledBack:
            throw DbError(failure.message() +
                          QStringLiteral(": nic z tego zapisu nie zostało zachowane"));
        case Outcome::Unknown:
            throw DbError(failure.message() +
                          QStringLiteral(". Nie wiadomo, czy zapis został zachowany: zanim "
                                         "zapiszesz go ponownie, odśwież listę (F5) i sprawdź, "
                                         "czy już tam jest"));
        }
    }
    const bool committed = std::strcmp(PQcmdStatus(result), "COMMIT") == 0;
    PQclear(result);
    reached();
    if (!committed)
        throw DbError(QStringLiteral("serwer %1 wycofał zapis zamiast go zatwierdzić: nic z "
                                     "tego zapisu nie zostało zachowane")
                          .arg(m_address.label()));
}

// Asks the server, over a new connection, what became of transaction `id` whose COMMIT went
// unanswered. One still running belongs to a backend that has not yet noticed its client is
// gone: it is ended, which rolls the transaction back, unless it was this program's COMMIT
// that the server is finishing, which then ends as committed.
PgDriver::Outcome PgDriver::outcomeOf(qint64 id, int backend) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(OutcomeSeconds);
    while (!reconnect()) {
        if (Clock::now() >= deadline)
            return Outcome::Unknown;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const QByteArray transaction = QByteArray::number(id);
    const QByteArray process = QByteArray::number(backend);
    const char *values[] = {transaction.constData(), process.constData()};
    bool ended = false;
    for (;;) {
        PGresult *status = PQexecParams(m_conn, "SELECT txid_status($1::bigint)", 1, nullptr,
                                        values, nullptr, nullptr, 0);
        const bool answered = PQresultStatus(status) == PGRES_TUPLES_OK;
        const QByteArray state = answered ? QByteArray(PQgetvalue(status, 0, 0)) : QByteArray();
        PQclear(status);
        if (!answered)
            return Outcome::Unknown;
        if (state == "committed")
            return Outcome::Committed;
        if (state == "aborted")
            return Outcome::RolledBack;
        if (state != "in progress" || Clock::now() >= deadline)
            return Outcome::Unknown;
        if (!ended) {
            // Only the backend that still runs this very transaction.
            PGresult *end =
                PQexecParams(m_conn,
                             "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = "
                             "$2::int AND backend_xid::text::bigint = $1::bigint % 4294967296",
                             2, nullptr, values, nullptr, nullptr, 0);
            PQclear(end);
            ended = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Makes the connection again; false when the server cannot be reached yet.
bool PgDriver::reconnect() {
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        return false;
    m_broken = false;
    ++m_generation;
    reached();
    return true;
}

void PgDriver::rollback() {
    // A transaction that its COMMIT ended, or that was never begun, has nothing to roll back.
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    // A transaction on a connection that broke is gone with it; the server rolled it back.
    if (m_conn && (m_broken || PQstatus(m_conn) == CONNECTION_BAD))
        return;
    execute(QStringLiteral("ROLLBACK"));
}

std::vector<TableColumn> PgDriver::tableColumns(const QString &table) {
    const std::unique_ptr<DriverStatement> stmt = prepare(
        QStringLiteral("SELECT a.attname::text, format_type(a.atttypid, a.atttypmod), "
                       "pg_get_expr(d.adbin, d.adrelid), "
                       "coalesce((SELECT k.n FROM unnest(i.indkey) WITH ORDINALITY k(attnum, n) "
                       "WHERE k.attnum = a.attnum), 0)::int, "
                       "(a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid), '') LIKE "
                       "'nextval(%')::int "
                       "FROM pg_attribute a "
                       "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                       "LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
                       "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
                       "ORDER BY a.attnum"));
    stmt->bind(1, StoredValue::text(identifier(table).toUtf8()));
    std::vector<TableColumn> result;
    while (stmt->step()) {
        const auto text = [&stmt](int column) {
            const std::string_view bytes = stmt->columnBytes(column);
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        };
        TableColumn column;
        column.name = text(0);
        column.declaredType = text(1);
        column.autoNumber = stmt->columnInteger(4) != 0;
        // A key the server numbers is left to the server, not fetched as a default.
        column.hasDefault = stmt->columnType(2) != StoredValue::Type::Null && !column.autoNumber;
        column.defaultValue = column.hasDefault ? text(2) : QString();
        column.primaryKey = int(stmt->columnInteger(3));
        result.push_back(column);
    }
    return result;
}

QString PgDriver::identifier(const QString &name) const {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString folded = name.toLower();
    if (plain.match(name).hasMatch()) {
        // The server folds a plain name to small letters, as the schema made it; a reserved
        // word such as "do" is a name only when quoted.
        if (!m_reserved.contains(folded))
            return name;
        return u'"' + folded + u'"';
    }
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString PgDriver::returningKey(const QString &column) const {
    return QStringLiteral(" RETURNING ") + identifier(column);
}

DbError PgDriver::lostWrite(const DbError &failure) const {
    if (!m_inTransaction || m_errorCode != QLatin1String("08006"))
        return failure;
    return DbError(failure.message() + QStringLiteral(": nic z tego zapisu nie zostało zachowane"));
}

DbError PgDriver::error(const PGresult *result) {
    const char *code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message = trimmedMessage(primary ? primary : PQerrorMessage(m_conn));
    // A failure that the server did not report (it has no SQLSTATE: the statement could not be
    // sent or its answer never came) is a lost connection: the next statement makes a new one.
    if (!code || PQstatus(m_conn) == CONNECTION_BAD) {
        m_broken = true;
        const QString reason = message.isEmpty() ? trimmedMessage(PQerrorMessage(m_conn)) : message;
        message =
            QStringLiteral("utracono połączenie z serwerem %1: %2").arg(m_address.label(), reason);
        code = "08006";
        m_unreachable = true;
        reportReach(false, reason);
    }
    m_errorCode = code ? QString::fromLatin1(code) : QString();
    m_errorText = QStringLiteral("SQL Error: ") + message;
    return DbError(m_errorText);
}
