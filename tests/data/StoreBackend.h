#pragma once

#include "SqlFile.h"

#include "data/Connection.h"
#include "tests/common/PgServer.h"
#include "upkeep/ServerSchema.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One database of a test on either engine: a file in a temporary folder, or the database
// `kadrel` of a server that the test started, emptied for each test. Tables are made from an
// SQLite script, which the server gets in its own form; rows are read back over the engine's
// plain interface, apart from the data store.
class StoreBackend {
public:
    static QString sqlite() { return QStringLiteral("sqlite"); }
    static QString postgresql() { return QStringLiteral("postgresql"); }

    // The server shared by every test of the program, started by the first that needs it.
    static PgServer &server() {
        static PgServer instance;
        return instance;
    }
    static QString startServer() {
        static const QString failure = server().start();
        return failure;
    }

    // `schema`: CREATE statements in SQLite's form; `rows`: INSERT statements both engines run.
    bool make(const QString &engine, const QString &schema, const QString &rows) {
        m_engine = engine;
        m_connection = std::make_unique<Connection>(QStringLiteral("Zkompd"));
        if (engine == sqlite()) {
            m_path = m_dir.filePath(QStringLiteral("kadry.db"));
            QFile::remove(m_path);
            m_file = std::make_unique<SqlFile>(m_path);
            m_connection->setDatabase(m_path);
            return m_file->exec(schema + rows);
        }
        const QString failure = startServer();
        if (!failure.isEmpty()) {
            qWarning("%s", qPrintable(failure));
            return false;
        }
        const ServerSchema serverSchema(schema);
        const QString reset = server().exec(
            QStringLiteral("kadrel"), QStringList{QStringLiteral("DROP SCHEMA public CASCADE"),
                                                  QStringLiteral("CREATE SCHEMA public"),
                                                  QStringLiteral("GRANT ALL ON SCHEMA public TO "
                                                                 "public"),
                                                  serverSchema.script(), rows} +
                                          serverSchema.keySequenceStatements());
        if (!reset.isEmpty())
            qWarning("%s", qPrintable(reset));
        m_connection->setServer(server().address());
        return reset.isEmpty();
    }

    bool isServer() const { return m_engine == postgresql(); }
    Connection *connection() const { return m_connection.get(); }

    // The rows of a query as the database holds them, each as its values joined by "|" (NULL
    // as "∅"; whole numbers and dates as both engines spell them).
    QStringList rows(const QString &sql) {
        return isServer() ? server().rows(QStringLiteral("kadrel"), sql) : m_file->rows(sql);
    }
    bool exec(const QString &sql) {
        if (!isServer())
            return m_file->exec(sql);
        const QString failure = server().exec(QStringLiteral("kadrel"), {sql});
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        return failure.isEmpty();
    }

private:
    QTemporaryDir m_dir;
    QString m_engine;
    QString m_path;
    std::unique_ptr<SqlFile> m_file;
    std::unique_ptr<Connection> m_connection;
};
