#pragma once

#include "data/ServerAddress.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

// A PostgreSQL server of its own for a test: initdb into a fresh folder under /tmp, pg_ctl on a
// Unix socket in that folder, no TCP port. Run as root, the server runs as the unprivileged
// `postgres` user, who owns the folder. Stopped and removed when the object goes.
//
// Roles: `postgres` logs in without a password; `haslo` only with the password "tajne".
class PgServer {
public:
    PgServer() = default;
    ~PgServer() {
        stop();
        remove();
    }
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Empty when the server runs with the database `kadrel`, else why it does not.
    QString start() {
        char pattern[] = "/tmp/kompendor-pg-XXXXXX";
        if (!mkdtemp(pattern))
            return QStringLiteral("cannot make a folder under /tmp");
        m_dir = QString::fromLatin1(pattern);
        if (getuid() == 0) {
            const passwd *user = getpwnam("postgres");
            if (!user)
                return QStringLiteral("running as root, but there is no user postgres to run the "
                                      "server as");
            if (chown(pattern, user->pw_uid, user->pw_gid) != 0)
                return QStringLiteral("cannot give %1 to postgres").arg(m_dir);
            m_asUser = QStringLiteral("postgres");
        }
        QString failure =
            run(QStringLiteral("initdb"),
                {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("postgres"),
                 QStringLiteral("--auth=trust"), QStringLiteral("--encoding=UTF8"),
                 QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")});
        if (!failure.isEmpty())
            return failure;
        failure = writeHba();
        if (!failure.isEmpty())
            return failure;
        failure = startServer();
        if (!failure.isEmpty())
            return failure;
        return exec(QStringLiteral("postgres"),
                    {QStringLiteral("CREATE ROLE haslo LOGIN PASSWORD 'tajne'"),
                     QStringLiteral("CREATE DATABASE kadrel"),
                     QStringLiteral("GRANT ALL ON DATABASE kadrel TO haslo")});
    }

    QString stop() {
        if (m_dir.isEmpty() || !m_running)
            return {};
        m_running = false;
        // Run without Qt's process machinery, which is gone when a static server stops at exit.
        const QString user =
            m_asUser.isEmpty() ? QString() : QStringLiteral("runuser -u %1 --").arg(m_asUser);
        const QString command =
            QStringLiteral("%1 '" PG_BINDIR "/pg_ctl' -D '%2' -m immediate -w stop >/dev/null 2>&1")
                .arg(user, dataDir());
        return std::system(command.toLocal8Bit().constData()) == 0
                   ? QString()
                   : QStringLiteral("pg_ctl stop failed");
    }

    QString restart() { return startServer(); }

    QString socketDir() const { return m_dir; }

    ServerAddress address(const QString &database = QStringLiteral("kadrel"),
                          const QString &user = QStringLiteral("postgres")) const {
        return addressAt(m_dir, database, user);
    }

    // The address of a server of this kind whose socket is in `socketDir`: for a child process
    // that was handed the folder.
    static ServerAddress addressAt(const QString &socketDir,
                                   const QString &database = QStringLiteral("kadrel"),
                                   const QString &user = QStringLiteral("postgres")) {
        ServerAddress a;
        a.host = socketDir;
        a.port = Port;
        a.database = database;
        a.user = user;
        return a;
    }

    // Runs statements on `database` as postgres, each on its own; empty or the first failure.
    QString exec(const QString &database, const QStringList &statements) const {
        PGconn *conn = connect(database);
        QString failure;
        if (PQstatus(conn) != CONNECTION_OK)
            failure = QString::fromUtf8(PQerrorMessage(conn));
        for (const QString &sql : statements) {
            if (!failure.isEmpty())
                break;
            if (sql.trimmed().isEmpty())
                continue;
            PGresult *result = PQexec(conn, sql.toUtf8().constData());
            const ExecStatusType status = PQresultStatus(result);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                failure = sql + QStringLiteral(": ") + QString::fromUtf8(PQerrorMessage(conn));
            PQclear(result);
        }
        PQfinish(conn);
        return failure;
    }

    // The rows of a query, each as its values joined by "|" (NULL as "∅").
    QStringList rows(const QString &database, const QString &sql) const {
        PGconn *conn = connect(database);
        PGresult *result = PQexec(conn, sql.toUtf8().constData());
        QStringList rows;
        if (PQresultStatus(result) != PGRES_TUPLES_OK)
            rows << QStringLiteral("ERROR: ") + QString::fromUtf8(PQerrorMessage(conn));
        for (int r = 0; r < PQntuples(result); ++r) {
            QStringList values;
            for (int c = 0; c < PQnfields(result); ++c)
                values << (PQgetisnull(result, r, c) ? QStringLiteral("∅")
                                                     : QString::fromUtf8(PQgetvalue(result, r, c)));
            rows << values.join(u'|');
        }
        PQclear(result);
        PQfinish(conn);
        return rows;
    }

private:
    static constexpr int Port = 5432;

    QString dataDir() const { return m_dir + QStringLiteral("/data"); }

    PGconn *connect(const QString &database) const {
        const QByteArray host = m_dir.toUtf8();
        const QByteArray db = database.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "client_encoding", nullptr};
        const char *values[] = {host.constData(), "5432", db.constData(),
                                "postgres",       "UTF8", nullptr};
        return PQconnectdbParams(keys, values, 0);
    }

    QString startServer() {
        const QString options =
            QStringLiteral("-k %1 -c listen_addresses= -p %2 -c fsync=off").arg(m_dir).arg(Port);
        const QString failure =
            run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), dataDir(), QStringLiteral("-w"), QStringLiteral("-t"),
                 QStringLiteral("30"), QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"),
                 QStringLiteral("-o"), options, QStringLiteral("start")});
        m_running = failure.isEmpty();
        return failure;
    }

    QString writeHba() const {
        const QString hba = QStringLiteral("local all haslo scram-sha-256\n"
                                           "local all all trust\n");
        // Written by the server's user, who owns the folder.
        return run(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("printf '%1' > '%2/pg_hba.conf'")
                        .arg(QString(hba).replace(u'\n', QStringLiteral("\\n")), dataDir())},
                   false);
    }

    // Runs a server program (as the server's user); empty or its output as the reason.
    QString run(const QString &program, const QStringList &arguments,
                bool serverTool = true) const {
        const QString path = serverTool ? QStringLiteral(PG_BINDIR "/") + program : program;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(QStringLiteral("/tmp"));
        if (m_asUser.isEmpty())
            process.start(path, arguments);
        else
            process.start(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), m_asUser, QStringLiteral("--"), path} +
                              arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return program + QStringLiteral(" failed: ") +
                   QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return {};
    }

    void remove() {
        if (!m_dir.isEmpty())
            QDir(m_dir).removeRecursively();
        m_dir.clear();
    }

    QString m_dir;
    QString m_asUser;
    bool m_running = false;
};
