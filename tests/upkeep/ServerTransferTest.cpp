/*
 * Moves a SQLite staff file into a PostgreSQL database and compares both sides row by row. init
 * gives each test a new, empty kadrel database and a new file, so the tests do not depend on their
 * order; the server itself is started once. transfer() opens the connection, runs ServerTransfer
 * and turns a DbError into its message, so an empty string means success. The last test leaves the
 * file aside and drives ServerSchema::upgrade on a database of an older version.
 */
#include "upkeep/ServerTransfer.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "tests/common/BundledScript.h"
#include "tests/common/PgServer.h"
#include "tests/common/RawSql.h"
#include "upkeep/ServerSchema.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The local staff file moved to an empty server database: all or nothing.
class ServerTransferTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void copiesEveryRowWithItsKey();
    void refusesDatabaseWithRows();
    void failureLeavesServerEmpty();
    void upgradesOlderSchema();

private:
    QString transfer() {
        // Local to this call, so the session ends with it: PostgreSQL refuses to drop a database
        // that is in use, and the next init drops this one.
        Connection server(QStringLiteral("serwer"));
        server.setServer(m_server.address());
        try {
            server.connect();
            ServerTransfer(m_file, *server.driver()).run();
        } catch (const DbError &error) {
            return error.message();
        }
        return {};
    }
    QStringList serverRows(const QString &sql) {
        return m_server.rows(QStringLiteral("kadrel"), sql);
    }
    QStringList fileRows(const QString &sql) { return sqlRows(m_file, sql, QStringLiteral("∅")); }

    PgServer m_server;
    QTemporaryDir m_dir;
    QString m_file;
};

void ServerTransferTest::initTestCase() {
    const QString failure = m_server.start();
    QVERIFY2(failure.isEmpty(),
             qPrintable(QStringLiteral("the test server did not start: ") + failure));
}

// The bundled file with keys that have gaps (rows deleted) and Polish text in every table.
void ServerTransferTest::init() {
    // Sent through the postgres database, since a session cannot drop the database it is connected
    // to. The new one has no tables, so a transfer has to create them itself.
    QCOMPARE(m_server.exec(QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE kadrel"),
                                                        QStringLiteral("CREATE DATABASE kadrel")}),
             QString());
    m_file = m_dir.filePath(QStringLiteral("kadrel.db"));
    QFile::remove(m_file);
    QVERIFY(sqlExec(m_file, bundledScript(QStringLiteral("kadrel.sql")) +
                                bundledScript(QStringLiteral("kadrel-sample.sql"))));
    // Key 40 lies far past the sample's rows, so a copy that numbered the rows anew would be
    // noticed. Row 17 of kontr carries a line break inside a value and is changed again by the
    // failure test.
    QVERIFY(sqlExec(
        m_file, QStringLiteral(
                    "DELETE FROM pracownicy WHERE ID IN (2, 4);"
                    "INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, DATAZAT, URLOP) VALUES"
                    " (40, 'Źdźbło Łucja', 'Główna księgowa „Ż”', '2024-02-29', 26);"
                    "INSERT INTO urlopy (IDPrac, od, do) VALUES (40, '2025-01-02', '2025-01-03');"
                    "INSERT INTO kontr (id, NAZWA, NOTATKI) VALUES (17, 'Żuraw sp. z o.o.',"
                    " 'Pierwsza linia\nDruga: ąęćłńóśźż');"
                    "DELETE FROM urlopy WHERE ID = 1;")));
}

void ServerTransferTest::copiesEveryRowWithItsKey() {
    QCOMPARE(transfer(), QString());
    const ServerSchema schema = ServerSchema::staff();
    // The table names come from the schema, so a table added there is compared without a change
    // here. Sorting by the first column gives both databases the same order.
    for (const QString &table : schema.tables()) {
        const QString sql = QStringLiteral("select * from %1 order by 1").arg(table);
        QCOMPARE(serverRows(sql), fileRows(sql));
    }
    QCOMPARE(serverRows(QStringLiteral("select nazwiskoimie from pracownicy where id = 40")),
             QStringList{QStringLiteral("Źdźbło Łucja")});
    // A new row takes a key past the largest one moved.
    QCOMPARE(serverRows(QStringLiteral("insert into pracownicy (nazwiskoimie) values ('Nowy') "
                                       "returning id")),
             QStringList{QStringLiteral("41")});
    // The transfer also records the schema version, which a later upgrade can compare with its
    // own.
    QCOMPARE(serverRows(QStringLiteral("select wersja from kompendor_schemat")),
             QStringList{QString::number(schema.version())});
}

void ServerTransferTest::refusesDatabaseWithRows() {
    const ServerSchema schema = ServerSchema::staff();
    // One row in a single table is enough for the refusal. The message must name that table, and
    // the row must survive.
    QCOMPARE(m_server.exec(QStringLiteral("kadrel"),
                           {schema.script(), QStringLiteral("INSERT INTO kontr (nazwa) VALUES "
                                                            "('Już tu jest')")}),
             QString());
    const QString message = transfer();
    QVERIFY2(message.contains(u"nie jest pusta") && message.contains(u"kontr"),
             qPrintable(message));
    QCOMPARE(serverRows(QStringLiteral("select count(*) from pracownicy")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(serverRows(QStringLiteral("select nazwa from kontr")),
             QStringList{QStringLiteral("Już tu jest")});
}

void ServerTransferTest::failureLeavesServerEmpty() {
    // The file lets a text run past its column's size; the server does not.
    QVERIFY(
        sqlExec(m_file, QStringLiteral("UPDATE kontr SET KOD = '00-950 Warszawa' WHERE id = 17")));
    // The copying starts and then breaks at kontr, because PostgreSQL enforces the length of a
    // column and SQLite does not.
    const QString message = transfer();
    QVERIFY2(message.contains(u"tabela kontr"), qPrintable(message));
    // Tables are counted, not rows: creating them must be undone together with the copying, which
    // PostgreSQL allows within one transaction.
    QCOMPARE(serverRows(QStringLiteral("select count(*) from pg_tables where schemaname = "
                                       "'public'")),
             QStringList{QStringLiteral("0")});
    // The file is as it was.
    QCOMPARE(fileRows(QStringLiteral("select count(*) from pracownicy")),
             QStringList{QStringLiteral("4")});
}

// A server database made by the previous version gains the new tables and keeps its rows.
void ServerTransferTest::upgradesOlderSchema() {
    QFile older(QStringLiteral(FIXTURE_DIR "/kadrel-version2.sql"));
    QVERIFY(older.open(QIODevice::ReadOnly));
    const ServerSchema previous(QString::fromUtf8(older.readAll()));
    QCOMPARE(
        m_server.exec(QStringLiteral("kadrel"),
                      {previous.script(), QStringLiteral("INSERT INTO pracownicy (nazwiskoimie) "
                                                         "VALUES ('Łęcka Żaneta')")}),
        QString());
    const ServerSchema current = ServerSchema::staff();
    // These two checks guard the fixture: if it were as new as the current schema or already had
    // badania, the upgrade below would prove nothing.
    QVERIFY(current.version() > previous.version());
    QVERIFY(!previous.tables().contains(QStringLiteral("badania")));

    Connection server(QStringLiteral("serwer"));
    server.setServer(m_server.address());
    server.connect();
    // The first call reports that it changed the database, the second that nothing was left to do,
    // so upgrading at every start is harmless.
    QVERIFY(current.upgrade(*server.driver()));
    QVERIFY(!current.upgrade(*server.driver()));
    QCOMPARE(serverRows(QStringLiteral("select wersja from kompendor_schemat")),
             QStringList{QString::number(current.version())});
    // The insert shows that the new table takes rows and numbers them from 1; idp 1 is the
    // employee added before the upgrade.
    QCOMPARE(serverRows(QStringLiteral("insert into badania (idp, rodzaj, waznedo) values (1, "
                                       "'Badanie okresowe', '2027-03-01') returning id")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(serverRows(QStringLiteral("select nazwiskoimie from pracownicy")),
             QStringList{QStringLiteral("Łęcka Żaneta")});
}

QTEST_GUILESS_MAIN(ServerTransferTest)
#include "ServerTransferTest.moc"
