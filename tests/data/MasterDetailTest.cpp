/*
 * Checks how a detail Dataset follows the current record of its master through a DataSource,
 * against a real SQLite file. init builds the chain of connection, staff dataset, staff source,
 * leave dataset and leave source. A test then opens the datasets, moves or edits the master, and
 * reads the outcome from the detail and, through a separate SqlFile, from the database itself. Two
 * modes are covered: by default a detail begun under an unsaved master links to 0, and with
 * setStoresMasterFirst the master is stored first so that its number can be used.
 */
#include "SqlFile.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Employees and their sick leave, linked by the employee's number.
class MasterDetailTest : public QObject {
    Q_OBJECT
private slots:
    // init and cleanup run around each test and each row of a table-driven one, so a test can rely
    // on the first added l4 row getting ID 6 and the first added employee ID 3.
    void init();
    void cleanup();

    void detailFollowsMasterInMemory();
    void detailReadAgainFollowsMaster();
    void insertTakesMastersKey();
    void insertWhileMasterInsertsLinksToZero();
    void newMasterGetsItsNumberAndEmptyDetail();
    void masterMovePostsOrCancelsPendingDetail();
    void deletedMasterLeavesRowsThatNoNewMasterShows();
    void detailWithoutMasterRowsShowsUnlinkedRows();
    void missingLinkColumnFailsOpen();
    void newMasterIsStoredBeforeItsFirstDetail_data();
    void newMasterIsStoredBeforeItsFirstDetail();
    void failedStoreOfNewMasterAddsNoDetail();
    void destroyedInAnyOrder_data();
    void destroyedInAnyOrder();

private:
    QStringList detailDates() const;

    // Later members are given raw pointers to earlier ones. Members are destroyed from the bottom
    // up, so users go before what they use; keep this order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqlFile> m_file;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Dataset> m_staff;
    std::unique_ptr<DataSource> m_staffSource;
    std::unique_ptr<Dataset> m_leave;
    std::unique_ptr<DataSource> m_leaveSource;
};

// Seeds two employees and five l4 rows. Sorted by name, employee 1 comes first and employee 2
// second. Employee 1 has one row, employee 2 has two, and the last two rows, linked by NULL and by
// 0, belong to nobody. The rows are inserted out of date order, so the tests also see whether the
// query's sorting is kept.
void MasterDetailTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("kadrel.db"));
    m_file = std::make_unique<SqlFile>(path);
    QVERIFY(m_file->exec(QStringLiteral(
        "CREATE TABLE pracownicy (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAZWISKOIMIE VARCHAR(100));"
        "CREATE TABLE l4 (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDP INTEGER, DATAROZ DATE);"
        "INSERT INTO pracownicy (NAZWISKOIMIE) VALUES ('Kowalska Anna'), ('Nowak Jan');"
        "INSERT INTO l4 (IDP, DATAROZ) VALUES (2, '2019-03-01'), (1, '2019-02-01'),"
        " (2, '2019-01-01'), (NULL, '2018-12-24'), (0, '2018-12-31');")));
    m_connection = std::make_unique<Connection>(QStringLiteral("Zkompd"));
    m_connection->setDatabase(path);
    m_staff = std::make_unique<Dataset>(QStringLiteral("qprac"), m_connection.get());
    m_staff->setSql(QStringLiteral("select * from pracownicy order by nazwiskoimie"));
    m_staffSource = std::make_unique<DataSource>(QStringLiteral("dprac"), m_staff.get());
    m_leave = std::make_unique<Dataset>(QStringLiteral("ql4"), m_connection.get());
    m_leave->setSql(QStringLiteral("select * from l4 order by dataroz"));
    // The first list names the master's column and the second the detail's: a row shows when its
    // IDP equals the current employee's ID.
    m_leave->setMaster(m_staffSource.get(), {QStringLiteral("ID")}, {QStringLiteral("IDP")});
    m_leaveSource = std::make_unique<DataSource>(QStringLiteral("dl4"), m_leave.get());
}

// Takes the chain down in reverse, so the datasets still have their connection when they go, and
// the directory with the database file goes last. reset on an empty pointer does nothing, so this
// also works when init stopped at its QVERIFY.
void MasterDetailTest::cleanup() {
    m_leaveSource.reset();
    m_leave.reset();
    m_staffSource.reset();
    m_staff.reset();
    m_connection.reset();
    m_file.reset();
    m_dir.reset();
}

// Lists the dates of the rows the detail shows at the moment, in the detail's own order. The rows
// are read by number, with no call that moves the current row.
QStringList MasterDetailTest::detailDates() const {
    QStringList dates;
    const int field = m_leave->field(QStringLiteral("DATAROZ"));
    for (int row = 0; row < m_leave->rowCount(); ++row)
        dates << m_leave->value(row, field).toDate().toString(Qt::ISODate);
    return dates;
}

void MasterDetailTest::detailFollowsMasterInMemory() {
    m_leave->open();
    QCOMPARE(m_leave->recordCount(), 5); // master closed: every row passes
    m_staff->open();
    QCOMPARE(detailDates(), QStringList{QStringLiteral("2019-02-01")});
    // A query now would fail on the locked file: moving must not run one.
    SqlFile other(m_dir->filePath(QStringLiteral("kadrel.db")));
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    m_staff->next();
    QCOMPARE(detailDates(),
             (QStringList{QStringLiteral("2019-01-01"), QStringLiteral("2019-03-01")}));
    // Puts the detail on its second row, so that the 0 below shows a master move returning it to
    // the first.
    m_leave->last();
    m_staff->first();
    m_staff->next();
    QCOMPARE(m_leave->currentRow(), 0);
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
}

// Read again by hand, a detail shows the rows others wrote for the current master and for the
// next one, never the rows it held before.
void MasterDetailTest::detailReadAgainFollowsMaster() {
    m_staff->open();
    m_leave->open();
    // Written through m_file and not through the datasets: employee 1 gains a row and employee 2
    // loses one of two. A single refresh has to renew the hidden rows as well as the shown ones.
    QVERIFY(m_file->exec(QStringLiteral("INSERT INTO l4 (IDP, DATAROZ) VALUES (1, '2019-05-01');"
                                        "DELETE FROM l4 WHERE DATAROZ = '2019-03-01';")));
    m_leave->refresh();
    QCOMPARE(detailDates(),
             (QStringList{QStringLiteral("2019-02-01"), QStringLiteral("2019-05-01")}));
    m_staff->next();
    QCOMPARE(detailDates(), QStringList{QStringLiteral("2019-01-01")});
}

void MasterDetailTest::insertTakesMastersKey() {
    m_staff->open();
    m_leave->open();
    // Rows count from 0, so this is employee 2.
    m_staff->moveTo(1);
    m_leave->insert();
    // The link that insert fills in does not count as a change. If it did, an untouched new record
    // would be posted, not dropped, when the master moves.
    QVERIFY(!m_leave->isModified());
    QCOMPARE(m_leave->fieldValue(QStringLiteral("IDP")), QVariant(qlonglong(2)));
    m_leave->setFieldValue(QStringLiteral("DATAROZ"), QDate(2019, 4, 1));
    m_leave->post();
    QCOMPARE(m_leave->recordCount(), 3);
    QCOMPARE(m_file->rows(QStringLiteral("select IDP from l4 where ID = 6")),
             QStringList{QStringLiteral("2")});
}

// A master still being inserted has no number to give, so by default its detail row takes 0. When
// the master is then posted as employee 3, the row is not linked again: it stays at 0 and out of
// view.
void MasterDetailTest::insertWhileMasterInsertsLinksToZero() {
    m_staff->open();
    m_leave->open();
    m_staff->append();
    m_leave->insert();
    QCOMPARE(m_leave->fieldValue(QStringLiteral("IDP")), QVariant(qlonglong(0)));
    // An explicit post stores the record although no field was set by hand; a master move would
    // drop it.
    m_leave->post();
    m_staff->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Zając Ewa"));
    m_staff->post();
    QCOMPARE(m_staff->fieldValue(QStringLiteral("ID")), QVariant(qlonglong(3)));
    QCOMPARE(m_leave->recordCount(), 0);
    QCOMPARE(m_file->rows(QStringLiteral("select IDP from l4 where ID = 6")),
             QStringList{QStringLiteral("0")});
}

// In the default mode a master being inserted leaves the detail on the previous record's rows.
// Posting gives the master its ID, and the detail is then filtered anew, to no rows for employee
// 3.
void MasterDetailTest::newMasterGetsItsNumberAndEmptyDetail() {
    m_staff->open();
    m_leave->open();
    m_staff->insert();
    QCOMPARE(m_leave->recordCount(), 1); // keeps the rows of the record as it was
    m_staff->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Ąbecka Ola"));
    m_staff->post();
    QCOMPARE(m_staff->fieldValue(QStringLiteral("ID")), QVariant(qlonglong(3)));
    QCOMPARE(m_leave->recordCount(), 0);
}

// A master move settles an open detail record first, and what decides is whether a field was set.
// The first append is untouched, so the move cancels it and the count stays 5. The second has a
// date, so it is posted, with link 2 of the master being left and not link 1 of the one arrived
// at.
void MasterDetailTest::masterMovePostsOrCancelsPendingDetail() {
    m_staff->open();
    m_leave->open();
    m_leave->append();
    m_staff->next();
    QCOMPARE(m_leave->state(), Dataset::State::Browsing);
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from l4")),
             QStringList{QStringLiteral("5")});

    m_leave->append();
    m_leave->setFieldValue(QStringLiteral("DATAROZ"), QDate(2019, 5, 5));
    m_staff->first();
    QCOMPARE(m_file->rows(QStringLiteral("select IDP, DATAROZ from l4 where ID = 6")),
             QStringList{QStringLiteral("2|2019-05-05")});
    QCOMPARE(m_leave->recordCount(), 1);
}

// Removing a master leaves its detail rows in the table. ID is AUTOINCREMENT, so SQLite does not
// give a used number out again: with employee 2 removed, the next one gets 3. With a plain INTEGER
// PRIMARY KEY the highest number left would be 1, so the new employee would get 2 and show the two
// orphaned rows.
void MasterDetailTest::deletedMasterLeavesRowsThatNoNewMasterShows() {
    m_staff->open();
    m_leave->open();
    m_staff->last();
    m_staff->remove();
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from l4 where IDP = 2")),
             QStringList{QStringLiteral("2")});
    m_staff->append();
    m_staff->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Zieliński Piotr"));
    m_staff->post();
    QCOMPARE(m_staff->fieldValue(QStringLiteral("ID")), QVariant(qlonglong(3)));
    QCOMPARE(m_leave->recordCount(), 0);
}

// An open master without rows is not the same as a closed one. With the master closed all five
// rows pass; with it empty the detail shows the rows whose link is NULL or 0, and a new record
// gets 0.
void MasterDetailTest::detailWithoutMasterRowsShowsUnlinkedRows() {
    m_file->exec(QStringLiteral("DELETE FROM pracownicy"));
    m_staff->open();
    m_leave->open();
    QCOMPARE(detailDates(),
             (QStringList{QStringLiteral("2018-12-24"), QStringLiteral("2018-12-31")}));
    m_leave->insert();
    QCOMPARE(m_leave->fieldValue(QStringLiteral("IDP")), QVariant(qlonglong(0)));
    m_leave->cancel();
}

void MasterDetailTest::missingLinkColumnFailsOpen() {
    // The query leaves out IDP, so there is nothing to link by. Opening must fail with the
    // dataset's name in front of the message and leave the dataset closed.
    m_leave->setSql(QStringLiteral("select ID, DATAROZ from l4"));
    m_staff->open();
    try {
        m_leave->open();
        QFAIL("opened");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("ql4: Field 'IDP' not found"));
    }
    QVERIFY(!m_leave->isOpen());
}

// A detail that keeps its master's key: a new master shows no rows, and every way of beginning a
// detail record stores the master first and edits it on.
void MasterDetailTest::newMasterIsStoredBeforeItsFirstDetail_data() {
    QTest::addColumn<QString>("begin");
    QTest::newRow("insert") << QStringLiteral("insert");
    QTest::newRow("append") << QStringLiteral("append");
    QTest::newRow("edit") << QStringLiteral("edit");
}

void MasterDetailTest::newMasterIsStoredBeforeItsFirstDetail() {
    QFETCH(QString, begin);
    m_leave->setStoresMasterFirst(true);
    m_staff->open();
    m_leave->open();
    // Employee 2 has two rows, so the count of 0 after append cannot come from a master that had
    // none to show.
    m_staff->moveTo(1);
    m_staff->append();
    QCOMPARE(m_leave->recordCount(), 0);
    m_staff->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Ąbecka Ola"));
    // The detail is empty here, so edit finds no record to change and begins a new one, as insert
    // and append do.
    if (begin == QStringLiteral("insert"))
        m_leave->insert();
    else if (begin == QStringLiteral("append"))
        m_leave->append();
    else
        m_leave->edit();
    // Beginning the detail has stored the master: it moved from Inserting to Editing and has ID 3,
    // which the new detail row takes as its link.
    QCOMPARE(m_staff->state(), Dataset::State::Editing);
    QCOMPARE(m_staff->fieldValue(QStringLiteral("ID")), QVariant(qlonglong(3)));
    QCOMPARE(m_leave->fieldValue(QStringLiteral("IDP")), QVariant(qlonglong(3)));
    m_leave->setFieldValue(QStringLiteral("DATAROZ"), QDate(2019, 6, 3));
    m_leave->post();
    // Leaving the master without saving keeps what was stored.
    m_staff->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Inna"));
    m_staff->cancel();
    QCOMPARE(m_file->rows(QStringLiteral("select NAZWISKOIMIE from pracownicy where ID = 3")),
             QStringList{QStringLiteral("Ąbecka Ola")});
    QCOMPARE(m_file->rows(QStringLiteral("select IDP, DATAROZ from l4 where ID = 6")),
             QStringList{QStringLiteral("3|2019-06-03")});
    QCOMPARE(detailDates(), QStringList{QStringLiteral("2019-06-03")});

    // A new master given up leaves the detail on the rows of the record current before.
    m_staff->insert();
    QCOMPARE(m_leave->recordCount(), 0);
    m_staff->cancel();
    QCOMPARE(detailDates(), QStringList{QStringLiteral("2019-06-03")});
}

// When the master cannot be stored, beginning a detail has to leave things as they were: the
// master still Inserting, the detail Browsing, and no new row in either table.
void MasterDetailTest::failedStoreOfNewMasterAddsNoDetail() {
    m_leave->setStoresMasterFirst(true);
    m_staff->open();
    m_leave->open();
    m_staff->append();
    SqlFile other(m_dir->filePath(QStringLiteral("kadrel.db")));
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    try {
        m_leave->insert();
        QFAIL("inserted");
    } catch (const DbError &error) {
        QVERIFY(error.message().contains(QStringLiteral("database is locked")));
    }
    // The lock has to go before the counts below, which read the same file through m_file.
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(m_staff->state(), Dataset::State::Inserting);
    QCOMPARE(m_leave->state(), Dataset::State::Browsing);
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from pracownicy")),
             QStringList{QStringLiteral("2")});
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from l4")),
             QStringList{QStringLiteral("5")});
}

// Whatever goes first, what is left keeps working and points at nothing destroyed.
void MasterDetailTest::destroyedInAnyOrder_data() {
    QTest::addColumn<QString>("first");
    QTest::newRow("detail") << QStringLiteral("detail");
    QTest::newRow("master source") << QStringLiteral("master source");
    QTest::newRow("master") << QStringLiteral("master");
}

// Destroys one part of the chain while a changed detail record is pending, then uses what is left.
void MasterDetailTest::destroyedInAnyOrder() {
    QFETCH(QString, first);
    m_staff->open();
    m_leave->open();
    m_leave->append();
    m_leave->setFieldValue(QStringLiteral("DATAROZ"), QDate(2019, 7, 1));
    if (first == QStringLiteral("detail")) {
        m_leaveSource.reset();
        m_leave.reset();
        // The detail has to take itself off the source's list on its way out, while the master
        // keeps its one source.
        QVERIFY(m_staffSource->details().empty());
        QVERIFY(m_staff->sources().size() == 1);
        // Moving, inserting and closing the master reach the details it has: none.
        m_staff->next();
        m_staff->append();
        m_staff->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Zając Ewa"));
        m_staff->post();
        m_staff->close();
        QCOMPARE(m_file->rows(QStringLiteral("select count(*) from pracownicy")),
                 QStringList{QStringLiteral("3")});
        // The checks below use m_leave, which no longer exists in this case.
        return;
    }
    if (first == QStringLiteral("master source")) {
        m_staffSource.reset();
        QVERIFY(m_staff->sources().empty());
        m_staff->next(); // no detail to follow it
    } else {
        m_staff.reset();
        // The source outlives its dataset here and must report none instead of keeping the old
        // pointer.
        QCOMPARE(m_staffSource->dataset(), nullptr);
        QVERIFY(m_staffSource->details().empty());
    }
    // The detail dropped its pending record, closed, and stands on its own.
    QCOMPARE(m_leave->master(), nullptr);
    QVERIFY(!m_leave->isOpen());
    m_leave->open();
    QCOMPARE(m_leave->recordCount(), 5);
    m_leave->append();
    m_leave->setFieldValue(QStringLiteral("IDP"), 1);
    m_leave->post();
    // Five seeded rows and the one posted here make 6. Had the pending record been stored on the
    // way, there would be 7.
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from l4")),
             QStringList{QStringLiteral("6")});
}

QTEST_GUILESS_MAIN(MasterDetailTest)
#include "MasterDetailTest.moc"
