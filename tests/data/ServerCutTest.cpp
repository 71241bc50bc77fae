/*
 * Runs the data layer against a PostgreSQL server through a proxy that cuts the connection at a
 * chosen message. init starts the server, fills it and points m_connection at the proxy. The tests
 * arm a cut, write, and compare the error the program gives with the rows counted through
 * m_server, which does not use m_connection. Covered are a posted Dataset record, a
 * RowSnapshot::restore of several rows, a refused change notice, and the return of notices after a
 * cut. Datasets have to go before the connection they were opened on.
 */
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/RowSnapshot.h"
#include "tests/common/CutProxy.h"
#include "tests/common/ErrorOf.h"
#include "tests/common/PgServer.h"
#include "upkeep/ServerSchema.h"

#include <QTest>

#include <memory>

// Lets CutProxy::When be a column type in the test tables, which hold their values by metatype.
Q_DECLARE_METATYPE(CutProxy::When)

namespace {

// The part of the error text that tells the user nothing of the write was kept. The tests tie it
// to a count of 0 on the server, so a change of the program's wording has to be made here too.
const QString NotKept = QStringLiteral("nic z tego zapisu nie zostało zachowane");

} // namespace

// The network between the program and the server cut at every moment of a write: a write the
// program acknowledges is on the server once, one it reports failed is not there at all, and
// trying again stores it once.
class ServerCutTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void writeIsStoredOnceOrNotAtAll_data();
    void writeIsStoredOnceOrNotAtAll();
    void restoreIsWholeOrNothing_data();
    void restoreIsWholeOrNothing();
    void refusedNoticeFailsTheWrite();
    void othersAreSeenAgainAfterACut();

private:
    // Asks through m_server and not through the connection under test, so the answer does not
    // depend on a cut. Gives the first row as text, or an empty string when there is none.
    QString count(const QString &sql) {
        const QStringList rows = m_server->rows(QStringLiteral("kadrel"), sql);
        return rows.isEmpty() ? QString() : rows.first();
    }
    // Opens a dataset on the present m_connection and hands it to the caller. It was given a raw
    // pointer, so it must be gone before m_connection is replaced or reset; the tests hold it in a
    // local variable.
    std::unique_ptr<Dataset> open(const QString &name, const QString &sql) {
        auto set = std::make_unique<Dataset>(name, m_connection.get());
        set->setSql(sql);
        set->open();
        return set;
    }

    std::unique_ptr<PgServer> m_server;
    std::unique_ptr<CutProxy> m_proxy;
    std::unique_ptr<Connection> m_connection;
};

// Gives the test a server with one employee, one personnel file and two history rows with id 1.
// start, exec and the proxy's start report failure as text, empty on success, and a failed check
// leaves init at once.
void ServerCutTest::init() {
    m_server = std::make_unique<PgServer>();
    const QString failure = m_server->start();
    QVERIFY2(failure.isEmpty(),
             qPrintable(QStringLiteral("the test server did not start: ") + failure));
    const QString made = m_server->exec(
        QStringLiteral("kadrel"),
        {ServerSchema::staff().script(),
         QStringLiteral("INSERT INTO pracownicy (nazwiskoimie) VALUES ('Kowalski Jan')"),
         QStringLiteral("INSERT INTO akta (nazwiskoimie, pesel) VALUES ('Nowak Anna', "
                        "'02070803628')"),
         QStringLiteral("INSERT INTO zatrudnienie (id, pracodawca, od) VALUES (1, 'Piekarnia "
                        "Łan', '2010-02-01'), (1, 'Biuro Rachunkowe Ćma', '2015-09-01')")});
    QVERIFY2(made.isEmpty(), qPrintable(made));
    // The proxy is told where the server's socket is and has a socket directory of its own. The
    // connection gets the proxy's directory, so its traffic can be cut.
    m_proxy = std::make_unique<CutProxy>(m_server->socketDir(), m_server->address().port);
    QCOMPARE(m_proxy->start(), QString());
    m_connection = std::make_unique<Connection>(QStringLiteral("Zkompd"));
    m_connection->setServer(PgServer::addressAt(m_proxy->socketDir()));
}

void ServerCutTest::cleanup() {
    m_connection.reset();
    m_proxy.reset();
    m_server.reset();
}

// A write sends an INSERT, a change notice and COMMIT, and the rows cut around these. Until COMMIT
// arrives the server rolls the open transaction back when the connection is lost, so post must
// fail. Once COMMIT has run the row is there, and post has to succeed although the answer was
// lost.
void ServerCutTest::writeIsStoredOnceOrNotAtAll_data() {
    QTest::addColumn<QByteArray>("at"); // a text of the message at which the cut comes
    QTest::addColumn<CutProxy::When>("when");
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<int>("downMs");      // how long the network stays down after the cut
    const QByteArray value = "Zięba Ola"; // bound to the INSERT
    const QByteArray notice = "pg_notify";
    const QByteArray commit = "COMMIT";
    QTest::newRow("before the INSERT") << value << CutProxy::When::Before << false << 0;
    QTest::newRow("after the INSERT, before its answer")
        << value << CutProxy::When::After << false << 0;
    QTest::newRow("before the change notice") << notice << CutProxy::When::Before << false << 0;
    QTest::newRow("after the change notice") << notice << CutProxy::When::After << false << 0;
    QTest::newRow("COMMIT lost on the way") << commit << CutProxy::When::Before << false << 0;
    // To the program a lost COMMIT and a lost answer look alike, so after reconnecting it has to
    // learn from the server which of them happened.
    QTest::newRow("COMMIT done, its answer lost") << commit << CutProxy::When::After << true << 0;
    QTest::newRow("COMMIT done, its answer lost, the network down a second")
        << commit << CutProxy::When::After << true << 1000;
}

// A new employee posted while the connection is cut at one moment of the write.
void ServerCutTest::writeIsStoredOnceOrNotAtAll() {
    QFETCH(QByteArray, at);
    QFETCH(CutProxy::When, when);
    QFETCH(bool, acknowledged);
    QFETCH(int, downMs);
    const auto set = open(QStringLiteral("qprac"),
                          QStringLiteral("select * from pracownicy order by nazwiskoimie"));
    const QString stored =
        QStringLiteral("select count(*) from pracownicy where nazwiskoimie = 'Zięba Ola'");
    set->append();
    set->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Zięba Ola"));
    // Armed after the dataset was opened and right before post, so the cut falls on a message of
    // this write and not on earlier traffic.
    m_proxy->cutAt(at, when, downMs);
    const QString failure = errorOf([&] { set->post(); });
    // Proves the cut came; without this check the acknowledged rows would also pass on an
    // undisturbed connection.
    QCOMPARE(m_proxy->cuts(), 1);
    if (acknowledged) {
        QCOMPARE(failure, QString());
        QCOMPARE(set->state(), Dataset::State::Browsing);
        QCOMPARE(count(stored), QStringLiteral("1"));
        // The seeded employee and the new one: the dataset must not show the row twice either.
        QCOMPARE(set->recordCount(), 2);
        return;
    }
    QVERIFY2(failure.contains(NotKept), qPrintable(failure));
    QCOMPARE(count(stored), QStringLiteral("0"));
    // The dialog stays open with what was typed; its second "Ok" stores the row once.
    QCOMPARE(set->state(), Dataset::State::Inserting);
    QCOMPARE(set->fieldValue(QStringLiteral("NAZWISKOIMIE")).toString(),
             QStringLiteral("Zięba Ola"));
    // The same dataset posts again after the cut. A count of 1 also rules out a leftover from the
    // first try.
    set->post();
    QCOMPARE(count(stored), QStringLiteral("1"));
}

// The cuts are tied to the second history row. A restore that stored its rows one by one, with no
// common transaction, would leave the earlier ones behind.
void ServerCutTest::restoreIsWholeOrNothing_data() {
    QTest::addColumn<QByteArray>("at");
    QTest::addColumn<CutProxy::When>("when");
    QTest::addColumn<bool>("acknowledged");
    const QByteArray second = "Biuro Rachunkowe Ćma"; // the second history row
    QTest::newRow("before the second history row") << second << CutProxy::When::Before << false;
    QTest::newRow("after the second history row") << second << CutProxy::When::After << false;
    QTest::newRow("COMMIT done, its answer lost")
        << QByteArray("COMMIT") << CutProxy::When::After << true;
}

// A personnel file with its history, all deleted, is brought back ("Cofnij") while the
// connection is cut: the file with all its history, or nothing; never the history without its
// file or a row twice.
void ServerCutTest::restoreIsWholeOrNothing() {
    QFETCH(QByteArray, at);
    QFETCH(CutProxy::When, when);
    QFETCH(bool, acknowledged);
    const auto files = open(QStringLiteral("qakta"), QStringLiteral("select * from akta"));
    const auto history =
        open(QStringLiteral("qzatr"), QStringLiteral("select * from zatrudnienie order by od"));
    // Both snapshots are taken while the rows exist, before the DELETE below. The second holds the
    // history rows whose ID is 1, which are both seeded ones.
    const RowSnapshot file = RowSnapshot::ofCurrent(files.get());
    const RowSnapshot rows = RowSnapshot::ofRows(history.get(), QStringLiteral("ID"), 1);
    QCOMPARE(m_server->exec(QStringLiteral("kadrel"), {QStringLiteral("DELETE FROM zatrudnienie"),
                                                       QStringLiteral("DELETE FROM akta")}),
             QString());
    // Puts the two counts in one text: 1+2 is the file with its full history, 0+0 is nothing, and
    // a result such as 0+1 would be a partial restore.
    const QString whole = QStringLiteral("select (select count(*) from akta) || '+' || "
                                         "(select count(*) from zatrudnienie)");
    m_proxy->cutAt(at, when);
    // Both snapshots go into one call, so its success or failure has to hold for the file and its
    // history together.
    const QString failure = errorOf([&] { RowSnapshot::restore({&file, &rows}); });
    QCOMPARE(m_proxy->cuts(), 1);
    if (acknowledged) {
        QCOMPARE(failure, QString());
        QCOMPARE(count(whole), QStringLiteral("1+2"));
        return;
    }
    QVERIFY2(failure.contains(NotKept), qPrintable(failure));
    QCOMPARE(count(whole), QStringLiteral("0+0"));
    // A failed restore must leave the snapshots usable, since the second try works from the same
    // two objects.
    RowSnapshot::restore({&file, &rows});
    QCOMPARE(count(whole), QStringLiteral("1+2"));
    // A count of 2 could also be one row stored twice; the employers' names joined by date rule
    // that out.
    QCOMPARE(count(QStringLiteral("select string_agg(pracodawca, ', ' order by od) from "
                                  "zatrudnienie where id = 1")),
             QStringLiteral("Piekarnia Łan, Biuro Rachunkowe Ćma"));
}

// A server that refuses this login the change notices refuses its writes with them: none is
// acknowledged and missing.
void ServerCutTest::refusedNoticeFailsTheWrite() {
    // PostgreSQL lets PUBLIC execute functions by default, so the right is taken from PUBLIC;
    // revoking it from haslo alone would leave it in force. The grants on tables and sequences
    // keep the row change itself from being what is refused.
    QCOMPARE(m_server->exec(
                 QStringLiteral("kadrel"),
                 {QStringLiteral("REVOKE EXECUTE ON FUNCTION pg_notify(text, text) FROM PUBLIC"),
                  QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO haslo"),
                  QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO haslo")}),
             QString());
    ServerAddress address = PgServer::addressAt(m_proxy->socketDir(), QStringLiteral("kadrel"),
                                                QStringLiteral("haslo"));
    *address.password = QStringLiteral("tajne");
    // The login belongs to the connection, so the one from init is replaced. This has to come
    // before open, because a dataset is given a pointer to the connection it starts with.
    m_connection = std::make_unique<Connection>(QStringLiteral("Zkompd"));
    m_connection->setServer(address);
    const auto set = open(QStringLiteral("qprac"), QStringLiteral("select * from pracownicy"));
    set->edit();
    set->setFieldValue(QStringLiteral("URLOP"), 26);
    const QString failure = errorOf([&] { set->post(); });
    QVERIFY2(failure.contains(QStringLiteral("pg_notify")), qPrintable(failure));
    QCOMPARE(set->state(), Dataset::State::Editing);
    // With one employee the query gives one value, and coalesce turns an unset URLOP into 0. A 26
    // here would mean the change was stored despite the error.
    QCOMPARE(count(QStringLiteral("select coalesce(urlop, 0) from pracownicy")),
             QStringLiteral("0"));
}

// A workstation whose every connection was cut listens again by itself and sees another's
// write within a few seconds, with nobody touching it.
void ServerCutTest::othersAreSeenAgainAfterACut() {
    const auto set = open(QStringLiteral("qprac"), QStringLiteral("select * from pracownicy"));
    m_proxy->cutNow();
    // The QTRY macros process events while they wait, which gives the proxy and the connection a
    // chance to act.
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy->cuts(), 1, 1000);
    // The loss has to be seen first; otherwise the next check could pass on the state from before
    // the cut was noticed.
    QTRY_VERIFY_WITH_TIMEOUT(!m_connection->isReachable(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_connection->isReachable(), 5000);
    // Plays the other workstation and goes straight to the server, past the proxy. theirs is
    // declared after other and so is destroyed before it.
    Connection other(QStringLiteral("Zkompd"));
    other.setServer(m_server->address());
    Dataset theirs(QStringLiteral("qprac"), &other);
    theirs.setSql(QStringLiteral("select * from pracownicy"));
    theirs.open();
    theirs.append();
    theirs.setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Sowa Ewa"));
    theirs.post();
    // Nothing calls refresh on set, so the second row has to reach it through the connection that
    // recovered by itself.
    QTRY_COMPARE_WITH_TIMEOUT(set->recordCount(), 2, 5000);
}

QTEST_GUILESS_MAIN(ServerCutTest)
#include "ServerCutTest.moc"
