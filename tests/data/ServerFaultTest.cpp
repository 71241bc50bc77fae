#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Driver.h"
#include "tests/common/ErrorOf.h"
#include "tests/common/PgServer.h"
#include "upkeep/ServerSchema.h"

#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <csignal>
#include <sys/types.h>

// What a user meets when the server goes away, is slow, refuses the login or lacks a table.
// Each test has a server of its own, which it may stop.
class ServerFaultTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stoppedServerFailsPostAndNextCommandReconnects();
    void lostConnectionInsideBracketKeepsRecordPending();
    void datasetGoesWhileServerIsAway();
    void writesAfterReconnectKeepTheirValues();
    void statementTimeoutFailsOpenAndLeavesDatasetClosed();
    void wrongPasswordAskedThriceRightOneKept();
    void missingTablesAreNamed();
    void transactionOutcomeIsNeverGuessed_data();
    void transactionOutcomeIsNeverGuessed();
    void writeCutBeforeItsAnswerSaysItMayBeStored();

private:
    bool openEmployees();
    QStringList stored() {
        return m_server->rows(QStringLiteral("kadrel"),
                              QStringLiteral("select id, nazwiskoimie, urlop from pracownicy "
                                             "order by id"));
    }

    std::unique_ptr<PgServer> m_server;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Dataset> m_set;
};

void ServerFaultTest::init() {
    m_server = std::make_unique<PgServer>();
    const QString failure = m_server->start();
    QVERIFY2(failure.isEmpty(),
             qPrintable(QStringLiteral("the test server did not start: ") + failure));
    const QString made = m_server->exec(
        QStringLiteral("kadrel"),
        {ServerSchema::staff().script(),
         QStringLiteral("INSERT INTO pracownicy (nazwiskoimie, urlop) VALUES ('Kowalski Jan', 26),"
                        " ('Nowak Anna', 20)")});
    QVERIFY2(made.isEmpty(), qPrintable(made));
    m_connection = std::make_unique<Connection>(QStringLiteral("Zkompd"));
    m_connection->setServer(m_server->address());
}

void ServerFaultTest::cleanup() {
    m_set.reset();
    m_connection.reset();
    m_server.reset();
}

bool ServerFaultTest::openEmployees() {
    m_set = std::make_unique<Dataset>(QStringLiteral("qprac"), m_connection.get());
    m_set->setSql(QStringLiteral("select * from pracownicy order by nazwiskoimie"));
    m_set->open();
    return m_set->recordCount() == 2;
}

void ServerFaultTest::stoppedServerFailsPostAndNextCommandReconnects() {
    QVERIFY(openEmployees());
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 30);
    QCOMPARE(m_server->stop(), QString());
    const QString message = errorOf([this] { m_set->post(); });
    QVERIFY2(message.startsWith(u"SQL Error: utracono połączenie z serwerem "),
             qPrintable(message));
    QCOMPARE(m_set->state(), Dataset::State::Editing);
    QCOMPARE(m_set->fieldValue(QStringLiteral("URLOP")).toInt(), 30);
    // The status line turns red with the reason until a statement gets through again.
    QVERIFY(!m_connection->isReachable());
    QVERIFY(!m_connection->unreachableReason().isEmpty());

    QCOMPARE(m_server->restart(), QString());
    m_set->post();
    QVERIFY(m_connection->isReachable());
    QCOMPARE(stored(),
             (QStringList{QStringLiteral("1|Kowalski Jan|30"), QStringLiteral("2|Nowak Anna|20")}));
    // The statements prepared before the break are prepared again.
    m_set->append();
    m_set->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Żak Łucja"));
    m_set->post();
    // The server's numbering may skip ahead after a crash, never back.
    const qint64 key = m_set->fieldValue(QStringLiteral("ID")).toLongLong();
    QVERIFY(key > 2);
    QCOMPARE(stored().last(), QStringLiteral("%1|Żak Łucja|∅").arg(key));
}

void ServerFaultTest::transactionOutcomeIsNeverGuessed_data() {
    QTest::addColumn<bool>("connectionLost"); // else a statement of it failed
    QTest::newRow("a failure inside it, passed over: COMMIT is answered ROLLBACK") << false;
    QTest::newRow("the connection lost inside it, passed over: not made again") << true;
}

// A write whose transaction did not hold is never taken for stored: the failure of a statement
// inside it that a caller passed over (as a change notice's may be) makes the COMMIT fail, and
// so does a connection lost inside it, which is not made again for the rest of the transaction.
// The next write connects again and goes through.
void ServerFaultTest::transactionOutcomeIsNeverGuessed() {
    QFETCH(bool, connectionLost);
    m_connection->connect();
    Driver *driver = m_connection->driver();
    const QStringList before = stored();
    driver->begin();
    driver->execute(QStringLiteral("INSERT INTO pracownicy (nazwiskoimie) VALUES ('Zięba Ola')"));
    if (connectionLost)
        QCOMPARE(m_server->exec(QStringLiteral("kadrel"),
                                {QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                                "pg_stat_activity WHERE application_name = "
                                                "'kompendor'")}),
                 QString());
    QVERIFY(!errorOf([&] {
                 driver->execute(connectionLost ? QStringLiteral("SELECT 1")
                                                : QStringLiteral("SELECT 1/0"));
             }).isEmpty());
    if (connectionLost)
        QVERIFY(!errorOf([&] {
                     driver->execute(
                         QStringLiteral("INSERT INTO pracownicy (nazwiskoimie) VALUES ('Sowa')"));
                 }).isEmpty());
    const QString failure = errorOf([&] { driver->commit(); });
    QVERIFY2(failure.contains(QStringLiteral("nic z tego zapisu nie zostało zachowane")),
             qPrintable(failure));
    QCOMPARE(stored(), before);

    driver->execute(QStringLiteral("INSERT INTO pracownicy (nazwiskoimie) VALUES ('Zięba Ola')"));
    QCOMPARE(stored().size(), before.size() + 1);
}

// The connection is cut while a write runs on its own, its backend gone without a word as on a
// network cut: the program cannot know whether the write was done, and says so rather than
// inviting the user to store it twice. A reading cut so says nothing of the kind.
void ServerFaultTest::writeCutBeforeItsAnswerSaysItMayBeStored() {
    m_connection->connect();
    Driver *driver = m_connection->driver();
    const auto cutWhileRunning = [driver](const QString &sql) {
        const std::unique_ptr<DriverStatement> pid =
            driver->prepare(QStringLiteral("SELECT pg_backend_pid()"));
        pid->step();
        const auto backend = static_cast<pid_t>(pid->columnInteger(0));
        std::thread cut([backend] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(backend, SIGKILL);
        });
        const QString failure = errorOf([driver, &sql] { driver->prepare(sql)->step(); });
        cut.join();
        return failure;
    };
    const QString writing = cutWhileRunning(
        QStringLiteral("INSERT INTO pracownicy (nazwiskoimie) SELECT 'Sowa' FROM pg_sleep(3)"));
    QVERIFY2(writing.contains(QStringLiteral("utracono połączenie")) &&
                 writing.contains(QStringLiteral("Zapis mógł już dotrzeć do serwera")),
             qPrintable(writing));
    // The server starts again after the lost backend; the next reading connects again.
    QTRY_VERIFY_WITH_TIMEOUT(
        errorOf([driver] { driver->prepare(QStringLiteral("SELECT 1"))->step(); }).isEmpty(),
        20000);
    const QString reading = cutWhileRunning(QStringLiteral("SELECT pg_sleep(3)"));
    QVERIFY2(!reading.isEmpty() && !reading.contains(QStringLiteral("Zapis mógł")),
             qPrintable(reading));
}

void ServerFaultTest::lostConnectionInsideBracketKeepsRecordPending() {
    QVERIFY(openEmployees());
    m_connection->startTransaction();
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Kowalska Ewa"));
    // Another session ends ours, as an administrator or a network fault would.
    QCOMPARE(m_server->exec(QStringLiteral("kadrel"),
                            {QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                            "pg_stat_activity WHERE application_name = "
                                            "'kompendor'")}),
             QString());
    QVERIFY(!errorOf([this] { m_set->post(); }).isEmpty());
    QCOMPARE(m_set->state(), Dataset::State::Editing);
    QCOMPARE(stored().first(), QStringLiteral("1|Kowalski Jan|26"));
    // The dialog's second "Ok" goes through on a new connection.
    m_set->post();
    m_connection->commit();
    QCOMPARE(stored().first(), QStringLiteral("1|Kowalska Ewa|26"));
}

// A user who gives up after failed posts, or closes the program, while the server is still
// away: the statements of the broken connection are dropped without a word to the server, and
// the next dataset works once it is back.
void ServerFaultTest::datasetGoesWhileServerIsAway() {
    QVERIFY(openEmployees());
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 29);
    m_set->post();
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 30);
    QCOMPARE(m_server->stop(), QString());
    for (int attempt = 0; attempt < 2; ++attempt)
        QVERIFY(errorOf([this] { m_set->post(); }).startsWith(u"SQL Error: utracono połączenie"));
    m_set->cancel();
    m_set.reset();
    QCOMPARE(m_server->restart(), QString());
    QVERIFY(openEmployees());
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 31);
    m_set->post();
    QCOMPARE(stored().first(), QStringLiteral("1|Kowalski Jan|31"));
}

// The insert and the update were prepared on the connection that broke; prepared again on the
// new one, they write the values of the post, not empty ones.
void ServerFaultTest::writesAfterReconnectKeepTheirValues() {
    QVERIFY(openEmployees());
    m_set->append();
    m_set->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Adamczyk Ewa"));
    m_set->post();
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 5);
    m_set->post();
    QCOMPARE(m_server->exec(QStringLiteral("kadrel"),
                            {QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                            "pg_stat_activity WHERE application_name = "
                                            "'kompendor'")}),
             QString());
    QTRY_COMPARE(m_server->rows(QStringLiteral("kadrel"),
                                QStringLiteral("select count(*) from pg_stat_activity where "
                                               "application_name = 'kompendor'")),
                 QStringList{QStringLiteral("0")});
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 6);
    // The first statement on the broken connection may learn of the break by failing.
    if (!errorOf([this] { m_set->post(); }).isEmpty())
        m_set->post();
    m_set->append();
    m_set->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Bąk Zofia"));
    m_set->setFieldValue(QStringLiteral("URLOP"), 7);
    m_set->post();
    QCOMPARE(stored(),
             (QStringList{QStringLiteral("1|Kowalski Jan|26"), QStringLiteral("2|Nowak Anna|20"),
                          QStringLiteral("3|Adamczyk Ewa|6"), QStringLiteral("4|Bąk Zofia|7")}));
}

void ServerFaultTest::statementTimeoutFailsOpenAndLeavesDatasetClosed() {
    QCOMPARE(m_server->exec(QStringLiteral("postgres"),
                            {QStringLiteral("ALTER DATABASE kadrel SET statement_timeout = "
                                            "'300ms'")}),
             QString());
    Dataset slow(QStringLiteral("qdok"), m_connection.get());
    const QString message =
        errorOf([&slow] { slow.reopen(QStringLiteral("select *, pg_sleep(2) from pracownicy")); });
    QVERIFY2(message.startsWith(QLatin1String("SQL Error: ")) && message.contains(u"timeout"),
             qPrintable(message));
    QVERIFY(!slow.isOpen());
    QVERIFY(openEmployees());
}

void ServerFaultTest::wrongPasswordAskedThriceRightOneKept() {
    ServerAddress address = m_server->address(QStringLiteral("kadrel"), QStringLiteral("haslo"));
    QStringList asked;
    QString answer = QStringLiteral("zle");
    address.askPassword = [&asked, &answer](const QString &reason) {
        asked << reason;
        return answer;
    };
    Connection wrong(QStringLiteral("Zkompd"));
    wrong.setServer(address);
    const QString message = errorOf([&wrong] { wrong.connect(); });
    QVERIFY2(message.startsWith(QLatin1String("SQL Error: ")) && message.contains(u"haslo"),
             qPrintable(message));
    QVERIFY(!message.contains(u"zle"));
    // Three tries, each asked in the user's words.
    QCOMPARE(asked.size(), 3);
    QVERIFY2(asked[0].contains(QStringLiteral("wymaga hasła użytkownika haslo")),
             qPrintable(asked[0]));
    QVERIFY2(asked[2].contains(QStringLiteral("nie przyjął hasła")) &&
                 asked[2].contains(QStringLiteral("próba 3 z 3")),
             qPrintable(asked[2]));
    for (const QString &reason : asked)
        QVERIFY2(!reason.contains(QStringLiteral("fe_sendauth")), qPrintable(reason));
    QVERIFY(!wrong.isConnected());

    answer = QStringLiteral("tajne");
    address.password = std::make_shared<QString>();
    Connection first(QStringLiteral("Zkompd"));
    first.setServer(address);
    first.connect();
    // The second connection of the run takes the password from memory.
    Connection second(QStringLiteral("Zkompd"));
    second.setServer(address);
    second.connect();
    QCOMPARE(asked.size(), 4);
    QVERIFY(second.isConnected());
}

void ServerFaultTest::missingTablesAreNamed() {
    QCOMPARE(m_server->exec(QStringLiteral("kadrel"),
                            {QStringLiteral("DROP TABLE kompendor_schemat, pracownicy")}),
             QString());
    m_connection->connect();
    const QString schema = errorOf([this] { ServerSchema::versionOf(*m_connection->driver()); });
    QVERIFY2(schema.contains(u"kompendor_schemat"), qPrintable(schema));
    const QString open = errorOf([this] { openEmployees(); });
    QVERIFY2(open.startsWith(QLatin1String("SQL Error: ")) && open.contains(u"pracownicy"),
             qPrintable(open));
}

QTEST_GUILESS_MAIN(ServerFaultTest)
#include "ServerFaultTest.moc"
