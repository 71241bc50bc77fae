#include "StoreBackend.h"
#include "tests/common/ErrorOf.h"

#include "data/DataSource.h"
#include "data/Dataset.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString Schema = QStringLiteral(
    "CREATE TABLE osoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAZWISKO VARCHAR(30) NOT NULL,"
    " URLOP INTEGER, DATAZAT DATE, UWAGI TEXT, STAWKA NUMERIC(10,2), AKTYWNY BOOLEAN,"
    " ZDJECIE BLOB, WAGA REAL);"
    "CREATE TABLE urlopy (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPrac INTEGER, od DATE);");

// Every kind holds a value, so that a value read and compared back would show a false conflict.
const QString Rows = QStringLiteral(
    "INSERT INTO osoby (ID, NAZWISKO, URLOP, DATAZAT, UWAGI, STAWKA, AKTYWNY, ZDJECIE, WAGA)"
    " VALUES (1, 'Adamczyk', 20, '2019-03-14', 'Uwagi: żółć', 1234.50, 'Y', decode('00ff10', "
    "'hex'), 72.25),"
    " (2, 'Żak', 26, '2020-01-02', 'druga', 0.10, 'N', decode('01', 'hex'), 0.1),"
    " (3, 'Łoś', 13, NULL, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO urlopy (ID, IDPrac, od) VALUES (1, 1, '2024-07-01');");

const QString Changed =
    QStringLiteral("Ten rekord zmienił w międzyczasie inny użytkownik. Dane zostały odczytane "
                   "ponownie — wprowadź zmianę jeszcze raz.");
const QString Deleted = QStringLiteral("Ten rekord usunął w międzyczasie inny użytkownik.");

} // namespace

// Two workstations on one server: each has its own connection and its own copy of the rows.
// Whatever order their reads and writes come in, no write undoes the other's unseen.
class ConcurrencyTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void interleavedWrites_data();
    void interleavedWrites();
    void conflictReadsRowAgainAndEditGoesOn();
    void deletedRowLeavesGridOfEditor();
    void detailOfMasterDeletedElsewhereRefused();
    void othersWritesAreReadWithinASecond();
    void readingWaitsForPendingRecord();
    void listenerComesBackByItself_data();
    void listenerComesBackByItself();

private:
    std::unique_ptr<Dataset> open(Connection *connection, const QString &name);
    QStringList table() {
        return m_db->rows(QStringLiteral("select id, nazwisko, urlop from osoby order by id"));
    }

    std::unique_ptr<StoreBackend> m_db;
    std::unique_ptr<Connection> m_second;
    std::unique_ptr<Dataset> m_a;
    std::unique_ptr<Dataset> m_b;
};

void ConcurrencyTest::init() {
    m_db = std::make_unique<StoreBackend>();
    QVERIFY2(m_db->make(StoreBackend::postgresql(), Schema, Rows),
             "the database could not be made; see the warning above");
    m_second = std::make_unique<Connection>(QStringLiteral("Zkompd"));
    m_second->setServer(StoreBackend::server().address());
    m_a = open(m_db->connection(), QStringLiteral("qosoby"));
    m_b = open(m_second.get(), QStringLiteral("qosoby"));
}

void ConcurrencyTest::cleanup() {
    m_a.reset();
    m_b.reset();
    m_second.reset();
    m_db.reset();
}

std::unique_ptr<Dataset> ConcurrencyTest::open(Connection *connection, const QString &name) {
    auto set = std::make_unique<Dataset>(name, connection);
    set->setSql(QStringLiteral("select * from osoby order by id"));
    set->open();
    return set;
}

// A writes first, then B, each on the row its own copy shows. `bRow` and `aRow` are rows of the
// copies (0 = ID 1); an action is "edit" (NAZWISKO for A, URLOP for B) or "delete". `bBegins`:
// whether B begins its edit before A writes (a write during the other's edit) or after (read,
// read, write, write).
void ConcurrencyTest::interleavedWrites_data() {
    QTest::addColumn<QString>("aAction");
    QTest::addColumn<int>("aRow");
    QTest::addColumn<QString>("bAction");
    QTest::addColumn<int>("bRow");
    QTest::addColumn<bool>("bBegins");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("rows");

    const QString edit = QStringLiteral("edit"), del = QStringLiteral("delete");
    const QString one = QStringLiteral("1|Adamczyk|20"), two = QStringLiteral("2|Żak|26"),
                  three = QStringLiteral("3|Łoś|13");
    QTest::newRow("edits of different rows")
        << edit << 0 << edit << 1 << false << QString()
        << QStringList{QStringLiteral("1|A|20"), QStringLiteral("2|Żak|1"), three};
    QTest::newRow("edit during edit of another row")
        << edit << 0 << edit << 2 << true << QString()
        << QStringList{QStringLiteral("1|A|20"), two, QStringLiteral("3|Łoś|1")};
    QTest::newRow("edits of one row") << edit << 1 << edit << 1 << false << Changed
                                      << QStringList{one, QStringLiteral("2|A|26"), three};
    QTest::newRow("edit during edit of the row")
        << edit << 1 << edit << 1 << true << Changed
        << QStringList{one, QStringLiteral("2|A|26"), three};
    QTest::newRow("delete during edit")
        << del << 1 << edit << 1 << true << Deleted << QStringList{one, three};
    QTest::newRow("delete of an edited row") << edit << 1 << del << 1 << false << Changed
                                             << QStringList{one, QStringLiteral("2|A|26"), three};
    QTest::newRow("deletes of one row")
        << del << 0 << del << 0 << false << Deleted << QStringList{two, three};
    QTest::newRow("deletes of different rows")
        << del << 0 << del << 1 << false << QString() << QStringList{three};
    QTest::newRow("edit of a row deleted by the other")
        << edit << 2 << del << 0 << false << QString()
        << QStringList{two, QStringLiteral("3|A|13")};
}

void ConcurrencyTest::interleavedWrites() {
    QFETCH(QString, aAction);
    QFETCH(int, aRow);
    QFETCH(QString, bAction);
    QFETCH(int, bRow);
    QFETCH(bool, bBegins);
    QFETCH(QString, message);
    QFETCH(QStringList, rows);

    m_b->moveTo(bRow);
    if (bBegins && bAction == QStringLiteral("edit"))
        m_b->edit();
    m_a->moveTo(aRow);
    if (aAction == QStringLiteral("edit")) {
        m_a->edit();
        m_a->setFieldValue(QStringLiteral("NAZWISKO"), QStringLiteral("A"));
        m_a->post();
    } else {
        m_a->remove();
    }
    const int before = m_b->recordCount();
    QString error;
    if (bAction == QStringLiteral("edit")) {
        m_b->edit();
        m_b->setFieldValue(QStringLiteral("URLOP"), 1);
        error = errorOf([this] { m_b->post(); });
    } else {
        error = errorOf([this] { m_b->remove(); });
    }
    QCOMPARE(error, message);
    QCOMPARE(table(), rows);
    if (message == Deleted) {
        QCOMPARE(m_b->state(), Dataset::State::Browsing);
        QCOMPARE(m_b->recordCount(), before - 1);
    } else if (message == Changed) {
        // The row shows what the server holds; nothing of B's reached it.
        QCOMPARE(m_b->recordCount(), before);
        QCOMPARE(m_b->value(bRow, m_b->field(QStringLiteral("NAZWISKO"))).toString(),
                 QStringLiteral("A"));
    }
}

// After a conflict the edit stays open on the server's values: the change entered again is
// posted and neither user's change is lost.
void ConcurrencyTest::conflictReadsRowAgainAndEditGoesOn() {
    m_b->edit();
    m_b->setFieldValue(QStringLiteral("URLOP"), 1);
    m_a->edit();
    m_a->setFieldValue(QStringLiteral("UWAGI"), QStringLiteral("od A"));
    m_a->post();
    QCOMPARE(errorOf([this] { m_b->post(); }), Changed);
    QCOMPARE(m_b->state(), Dataset::State::Editing);
    QVERIFY(!m_b->isModified());
    QCOMPARE(m_b->fieldValue(QStringLiteral("UWAGI")).toString(), QStringLiteral("od A"));
    QCOMPARE(m_b->fieldValue(QStringLiteral("URLOP")).toInt(), 20);
    m_b->setFieldValue(QStringLiteral("URLOP"), 1);
    m_b->post();
    QCOMPARE(m_db->rows(QStringLiteral("select urlop, uwagi, stawka, aktywny, zdjecie, waga "
                                       "from osoby where id = 1")),
             QStringList{QStringLiteral("1|od A|1234.50|t|\\x00ff10|72.25")});
    // Both copies go on writing the row without a false conflict.
    m_a->edit();
    m_a->setFieldValue(QStringLiteral("URLOP"), 2);
    QCOMPARE(errorOf([this] { m_a->post(); }), Changed);
    m_a->setFieldValue(QStringLiteral("URLOP"), 2);
    m_a->post();
    m_a->moveTo(1);
    m_a->edit();
    m_a->setFieldValue(QStringLiteral("URLOP"), 3);
    m_a->post();
    QCOMPARE(table(), (QStringList{QStringLiteral("1|Adamczyk|2"), QStringLiteral("2|Żak|3"),
                                   QStringLiteral("3|Łoś|13")}));
}

void ConcurrencyTest::deletedRowLeavesGridOfEditor() {
    m_b->moveTo(1);
    m_b->edit();
    m_b->setFieldValue(QStringLiteral("URLOP"), 1);
    m_a->moveTo(1);
    m_a->remove();
    QCOMPARE(errorOf([this] { m_b->post(); }), Deleted);
    QCOMPARE(m_b->recordCount(), 2);
    QCOMPARE(m_b->currentRow(), 1);
    QCOMPARE(m_b->fieldValue(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("Łoś"));
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from osoby")),
             QStringList{QStringLiteral("2")});
}

// A leave entry for an employee that the other workstation deleted is refused, not stored
// pointing at nobody; for an employee still there it is stored.
void ConcurrencyTest::detailOfMasterDeletedElsewhereRefused() {
    DataSource staff(QStringLiteral("dosoby"), m_b.get());
    Dataset leave(QStringLiteral("qurlop"), m_second.get());
    leave.setSql(QStringLiteral("select * from urlopy order by od"));
    leave.setMaster(&staff, {QStringLiteral("ID")}, {QStringLiteral("IDPrac")});
    leave.open();
    m_b->moveTo(1);
    m_a->moveTo(1);
    m_a->remove();
    leave.append();
    leave.setFieldValue(QStringLiteral("od"), QDate(2025, 1, 2));
    const QString error = errorOf([&leave] { leave.post(); });
    QVERIFY2(error.contains(QStringLiteral("usunął w międzyczasie inny użytkownik")),
             qPrintable(error));
    QCOMPARE(leave.state(), Dataset::State::Inserting);
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from urlopy")),
             QStringList{QStringLiteral("1")});

    leave.cancel();
    m_b->moveTo(0);
    leave.append();
    leave.setFieldValue(QStringLiteral("od"), QDate(2025, 1, 3));
    leave.post();
    QCOMPARE(m_db->rows(QStringLiteral("select idprac, od from urlopy order by id")),
             (QStringList{QStringLiteral("1|2024-07-01"), QStringLiteral("1|2025-01-03")}));
    // The check left no transaction open: the other connection writes at once.
    m_a->moveTo(0);
    m_a->remove();
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from osoby")),
             QStringList{QStringLiteral("1")});
}

// Without a call: B's rows follow A's insert, edit and delete, on the record B was on. A's own
// rows are not read again for its own writes.
void ConcurrencyTest::othersWritesAreReadWithinASecond() {
    m_a->setSql(QStringLiteral("select * from osoby order by nazwisko"));
    m_a->open();
    m_b->moveTo(2); // Łoś
    QSignalSpy ownReads(m_a.get(), &Dataset::reset);
    m_a->append();
    m_a->setFieldValue(QStringLiteral("NAZWISKO"), QStringLiteral("Babacka"));
    m_a->post();
    QTRY_COMPARE_WITH_TIMEOUT(m_b->recordCount(), 4, 1000);
    QCOMPARE(m_b->fieldValue(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("Łoś"));

    m_a->first(); // Adamczyk
    m_a->edit();
    m_a->setFieldValue(QStringLiteral("URLOP"), 3);
    m_a->post();
    QTRY_COMPARE_WITH_TIMEOUT(m_b->value(0, m_b->field(QStringLiteral("URLOP"))).toInt(), 3, 1000);
    m_a->remove();
    QTRY_COMPARE_WITH_TIMEOUT(m_b->recordCount(), 3, 1000);
    QCOMPARE(m_b->fieldValue(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("Łoś"));
    QCOMPARE(ownReads.count(), 0);
}

void ConcurrencyTest::listenerComesBackByItself_data() {
    QTest::addColumn<bool>("restart"); // the whole server, else only the listening backend ended
    QTest::newRow("the listening connection ended") << false;
    QTest::newRow("the server restarted") << true;
}

// B listens again by itself, with nobody touching it: within a few seconds it is no longer
// marked unreachable, and A's next write shows in B's list within a second.
void ConcurrencyTest::listenerComesBackByItself() {
    QFETCH(bool, restart);
    QSignalSpy reach(m_second.get(), &Connection::reachChanged);
    PgServer &server = StoreBackend::server();
    if (restart) {
        QCOMPARE(server.stop(), QString());
        QCOMPARE(server.restart(), QString());
    } else {
        QCOMPARE(server.exec(QStringLiteral("postgres"),
                             {QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                             "pg_stat_activity WHERE query LIKE 'LISTEN%'")}),
                 QString());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!reach.isEmpty() && !reach.first().at(0).toBool(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_second->isReachable(), 5000);
    // The first connection learns of the restart at its next statement, which fails once.
    if (restart)
        errorOf([this] { m_a->reopen(m_a->sql()); });
    m_a->reopen(m_a->sql());
    m_a->append();
    m_a->setFieldValue(QStringLiteral("NAZWISKO"), QStringLiteral("Babacka"));
    m_a->post();
    QTRY_COMPARE_WITH_TIMEOUT(m_b->recordCount(), 4, 1000);
}

// While B edits, its record and its pending values stay as they are; after the cancel the rows
// are read again.
void ConcurrencyTest::readingWaitsForPendingRecord() {
    m_b->moveTo(1);
    m_b->edit();
    m_b->setFieldValue(QStringLiteral("URLOP"), 1);
    m_a->moveTo(0);
    m_a->edit();
    m_a->setFieldValue(QStringLiteral("URLOP"), 2);
    m_a->post();
    QTest::qWait(500);
    QCOMPARE(m_b->state(), Dataset::State::Editing);
    QCOMPARE(m_b->fieldValue(QStringLiteral("URLOP")).toInt(), 1);
    QCOMPARE(m_b->value(0, m_b->field(QStringLiteral("URLOP"))).toInt(), 20);
    m_b->cancel();
    QTRY_COMPARE_WITH_TIMEOUT(m_b->value(0, m_b->field(QStringLiteral("URLOP"))).toInt(), 2, 1000);
    QCOMPARE(m_b->currentRow(), 1);
}

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "ConcurrencyTest.moc"
