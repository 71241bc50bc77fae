#include "SqlFile.h"
#include "tests/common/ErrorOf.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "tests/common/SqliteHandle.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class DatasetTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsRowsInQueryOrder();
    void refusesQueryText_data();
    void refusesQueryText();
    void insertWritesEveryColumnAndNumbersTheRow();
    void insertPlacesRowAtCursorOrAtEnd();
    void editWritesAllOrChangedColumns();
    void failedPostKeepsPendingRecord();
    void lockedFileChangesNothing();
    void rowsWithoutKey();
    void rowWithoutKeyIsLocatedByWhatTheFileHolds();
    void deleteFollowsCursorRules();
    void editWithoutRowsBeginsInsert();
    void operationsOutsideTheirStateFail_data();
    void operationsOutsideTheirStateFail();
    void reopenBindsParameterAsText();
    void reopenWithBadTextLeavesDatasetClosed();
    void transactionBracketsCount();
    void unreachableFileFailsConnect();
    void writeStatementIsPreparedOnce();
    void signalsFollowChanges();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqlFile> m_file;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Dataset> m_people;
    std::unique_ptr<DataSource> m_source;
};

void DatasetTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("kadry.db"));
    m_file = std::make_unique<SqlFile>(path);
    QVERIFY(m_file->exec(QStringLiteral(
        "CREATE TABLE osoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAZWISKO VARCHAR(30) NOT NULL,"
        " URLOP INTEGER DEFAULT 26, DATAZAT DATE, UWAGI TEXT);"
        "INSERT INTO osoby (NAZWISKO, URLOP, DATAZAT) VALUES ('adamczyk', 20, '2019-03-14'),"
        " ('Żak', 26, NULL), ('Zieliński', 13, '2020-01-02'), ('Łoś', 0, '2018-05-05');")));
    m_connection = std::make_unique<Connection>(QStringLiteral("Zkompd"));
    m_connection->setDatabase(path);
    m_people = std::make_unique<Dataset>(QStringLiteral("qosoby"), m_connection.get());
    m_people->setSql(QStringLiteral("select * from osoby order by nazwisko"));
    m_source = std::make_unique<DataSource>(QStringLiteral("dosoby"), m_people.get());
}

void DatasetTest::cleanup() {
    m_source.reset();
    m_people.reset();
    m_connection.reset();
    m_file.reset();
    m_dir.reset();
}

void DatasetTest::readsRowsInQueryOrder() {
    m_people->open();
    QCOMPARE(m_people->state(), Dataset::State::Browsing);
    QCOMPARE(m_people->recordCount(), 4);
    QStringList names;
    for (int row = 0; row < m_people->rowCount(); ++row)
        names << m_people->value(row, m_people->field(QStringLiteral("nazwisko"))).toString();
    // Byte order: capitals first, letters beyond A–Z after every other.
    QCOMPARE(names, (QStringList{QStringLiteral("Zieliński"), QStringLiteral("adamczyk"),
                                 QStringLiteral("Łoś"), QStringLiteral("Żak")}));
    QCOMPARE(m_people->currentRow(), 0);
    QCOMPARE(m_people->fieldValue(QStringLiteral("DATAZAT")), QVariant(QDate(2020, 1, 2)));
    m_people->moveTo(3);
    QVERIFY(m_people->fieldValue(QStringLiteral("datazat")).isNull());
}

void DatasetTest::refusesQueryText_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "  "
                           << "SQL Query is empty";
    QTest::newRow("only a comment") << "-- nic"
                                    << "SQL Query is empty";
    QTest::newRow("two statements") << "select 1; select 2"
                                    << "Cannot execute more then one query";
    QTest::newRow("missing table") << "select * from nic"
                                   << "SQL Error: SQL logic error: no such table: nic";
}

void DatasetTest::refusesQueryText() {
    QFETCH(QString, sql);
    QFETCH(QString, message);
    m_people->setSql(sql);
    QCOMPARE(errorOf([&] { m_people->open(); }), message);
    QVERIFY(!m_people->isOpen());
    m_people->setSql(QStringLiteral("select * from osoby"));
    m_people->open();
    QCOMPARE(m_people->recordCount(), 4);
}

void DatasetTest::insertWritesEveryColumnAndNumbersTheRow() {
    m_people->open();
    m_people->insert();
    QCOMPARE(m_people->state(), Dataset::State::Inserting);
    QCOMPARE(m_people->recordCount(), 4);
    m_people->setFieldValue(QStringLiteral("NAZWISKO"), QStringLiteral("Gęsiarz Łukasz"));
    m_people->setFieldValue(QStringLiteral("DATAZAT"), QDateTime(QDate(2019, 3, 14), QTime(8, 30)));
    m_people->post();
    QCOMPARE(m_people->state(), Dataset::State::Browsing);
    QCOMPARE(m_people->recordCount(), 5);
    QCOMPARE(m_people->fieldValue(QStringLiteral("ID")), QVariant(qlonglong(5)));
    QCOMPARE(m_people->fieldValue(QStringLiteral("URLOP")), QVariant(qlonglong(26)));
    QCOMPARE(m_file->rows(QStringLiteral("select * from osoby where ID = 5")),
             QStringList{QStringLiteral("5|Gęsiarz Łukasz|26|2019-03-14|∅")});

    m_connection->disconnect();
    m_people->open();
    m_people->moveTo(0);
    QCOMPARE(m_people->fieldValue(QStringLiteral("NAZWISKO")).toString(),
             QStringLiteral("Gęsiarz Łukasz"));
}

void DatasetTest::insertPlacesRowAtCursorOrAtEnd() {
    m_people->open();
    m_people->moveTo(2);
    m_people->insert();
    QCOMPARE(m_people->currentRow(), 2);
    QCOMPARE(m_people->rowCount(), 5);
    m_people->setFieldValue(QStringLiteral("NAZWISKO"), QStringLiteral("Nowy"));
    m_people->post();
    QCOMPARE(m_people->currentRow(), 2);
    QCOMPARE(m_people->value(3, m_people->field(QStringLiteral("NAZWISKO"))).toString(),
             QStringLiteral("Łoś"));

    m_people->append();
    QCOMPARE(m_people->currentRow(), 5);
    m_people->cancel();
    QCOMPARE(m_people->currentRow(), 4);
    QCOMPARE(m_people->rowCount(), 5);

    m_people->moveTo(1);
    m_people->insert();
    m_people->cancel();
    QCOMPARE(m_people->currentRow(), 1);
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from osoby")),
             QStringList{QStringLiteral("5")});
}

void DatasetTest::editWritesAllOrChangedColumns() {
    m_people->open();
    m_file->exec(QStringLiteral("UPDATE osoby SET URLOP = 99 WHERE NAZWISKO = 'Łoś'"));
    m_people->moveTo(2);
    m_people->edit();
    QCOMPARE(m_people->state(), Dataset::State::Editing);
    m_people->setFieldValue(QStringLiteral("UWAGI"), QStringLiteral("ma zwolnienie"));
    m_people->post();
    // Every column is written from the row as it was read, so the change made behind the
    // dataset's back is overwritten.
    QCOMPARE(m_file->rows(QStringLiteral("select URLOP, UWAGI from osoby where ID = 4")),
             QStringList{QStringLiteral("0|ma zwolnienie")});

    m_people->setUpdateMode(Dataset::UpdateMode::ChangedColumns);
    m_file->exec(QStringLiteral("UPDATE osoby SET URLOP = 99 WHERE ID = 4"));
    m_people->edit();
    m_people->setFieldValue(QStringLiteral("UWAGI"), QString());
    m_people->post();
    QCOMPARE(m_file->rows(QStringLiteral("select URLOP, UWAGI from osoby where ID = 4")),
             QStringList{QStringLiteral("99|∅")});
}

void DatasetTest::failedPostKeepsPendingRecord() {
    m_people->open();
    m_people->append();
    m_people->setFieldValue(QStringLiteral("URLOP"), 5);
    QCOMPARE(errorOf([&] { m_people->post(); }),
             QStringLiteral("SQL Error: constraint failed: NOT NULL constraint failed: "
                            "osoby.NAZWISKO"));
    QCOMPARE(m_people->state(), Dataset::State::Inserting);
    QCOMPARE(m_people->fieldValue(QStringLiteral("URLOP")), QVariant(qlonglong(5)));
    QCOMPARE(m_people->recordCount(), 4);
    m_people->setFieldValue(QStringLiteral("NAZWISKO"), QStringLiteral("Poprawiony"));
    m_people->post();
    QCOMPARE(m_file->rows(QStringLiteral("select NAZWISKO, URLOP from osoby where ID = 5")),
             QStringList{QStringLiteral("Poprawiony|5")});
}

void DatasetTest::lockedFileChangesNothing() {
    m_people->open();
    SqlFile other(m_dir->filePath(QStringLiteral("kadry.db")));
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    m_people->edit();
    m_people->setFieldValue(QStringLiteral("URLOP"), 1);
    QCOMPARE(errorOf([&] { m_people->post(); }),
             QStringLiteral("SQL Error: database is locked: database is locked"));
    QCOMPARE(m_people->state(), Dataset::State::Editing);
    QCOMPARE(m_people->fieldValue(QStringLiteral("URLOP")), QVariant(qlonglong(1)));
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(other.rows(QStringLiteral("select URLOP from osoby where ID = 3")),
             QStringList{QStringLiteral("13")});
    m_people->post();
    QCOMPARE(other.rows(QStringLiteral("select URLOP from osoby where ID = 3")),
             QStringList{QStringLiteral("1")});
}

// A table without a primary key: a row is located by the columns that are not texts of any
// length, NULL ones included.
void DatasetTest::rowsWithoutKey() {
    QVERIFY(m_file->exec(
        QStringLiteral("CREATE TABLE wpisy (DATA DATE, ILE INTEGER, OPIS TEXT);"
                       "INSERT INTO wpisy VALUES ('2019-01-01', 1, 'a'), ('2019-01-01', 1, 'b'),"
                       " (NULL, NULL, 'c');")));
    Dataset entries(QStringLiteral("qwpisy"), m_connection.get());
    entries.setSql(QStringLiteral("select * from wpisy"));
    entries.open();
    entries.last();
    entries.edit();
    entries.setFieldValue(QStringLiteral("OPIS"), QStringLiteral("d"));
    QCOMPARE(errorOf([&] { entries.post(); }), QString());
    QCOMPARE(m_file->rows(QStringLiteral("select OPIS from wpisy where DATA is null")),
             QStringList{QStringLiteral("d")});
    QCOMPARE(errorOf([&] { entries.remove(); }), QString());
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from wpisy")),
             QStringList{QStringLiteral("2")});

    entries.first();
    entries.edit();
    entries.setFieldValue(QStringLiteral("ILE"), 7);
    QCOMPARE(errorOf([&] { entries.post(); }),
             QStringLiteral("2 record(s) updated. Only one record should have been updated."));
    // Located by the columns that are not texts of any length, so both rows changed.
    QCOMPARE(m_file->rows(QStringLiteral("select ILE, OPIS from wpisy")),
             (QStringList{QStringLiteral("7|a"), QStringLiteral("7|a")}));
}

// Values that their kind reads back rounded or retyped still locate their row, and the
// columns an edit left alone keep their storage class and bytes.
void DatasetTest::rowWithoutKeyIsLocatedByWhatTheFileHolds() {
    QVERIFY(m_file->exec(QStringLiteral("CREATE TABLE pomiary (WARTOSC REAL, NUMER, OPIS TEXT);"
                                        "INSERT INTO pomiary VALUES (0.1 + 0.2, 7, 'a');")));
    Dataset readings(QStringLiteral("qpomiary"), m_connection.get());
    readings.setSql(QStringLiteral("select * from pomiary"));
    readings.open();
    readings.edit();
    readings.setFieldValue(QStringLiteral("OPIS"), QStringLiteral("b"));
    QCOMPARE(errorOf([&] { readings.post(); }), QString());
    QCOMPARE(m_file->rows(QStringLiteral("select typeof(WARTOSC), WARTOSC = 0.1 + 0.2,"
                                         " typeof(NUMER), NUMER, OPIS from pomiary")),
             QStringList{QStringLiteral("real|1|integer|7|b")});
    QCOMPARE(errorOf([&] { readings.remove(); }), QString());
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from pomiary")),
             QStringList{QStringLiteral("0")});
}

void DatasetTest::deleteFollowsCursorRules() {
    m_people->open();
    m_people->insert();
    m_people->remove();
    QCOMPARE(m_people->state(), Dataset::State::Browsing);
    QCOMPARE(m_people->recordCount(), 4);

    m_people->last();
    m_people->remove();
    QCOMPARE(m_people->currentRow(), 2);
    m_people->first();
    m_people->remove();
    QCOMPARE(m_people->currentRow(), 0);
    QCOMPARE(m_people->fieldValue(QStringLiteral("NAZWISKO")).toString(),
             QStringLiteral("adamczyk"));
    m_people->remove();
    m_people->remove();
    QCOMPARE(m_people->recordCount(), 0);
    QCOMPARE(m_people->currentRow(), -1);
    QVERIFY(m_people->fieldValue(QStringLiteral("NAZWISKO")).isNull());
    QCOMPARE(errorOf([&] { m_people->remove(); }),
             QStringLiteral("qosoby: Cannot perform this operation on an empty dataset"));
    QCOMPARE(m_file->rows(QStringLiteral("select count(*) from osoby")),
             QStringList{QStringLiteral("0")});
}

void DatasetTest::editWithoutRowsBeginsInsert() {
    QVERIFY(m_file->exec(QStringLiteral(
        "CREATE TABLE l4 (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDP INTEGER DEFAULT 0,"
        " DATAROZ DATE DEFAULT '2019-03-14', DATAZAK DATE)")));
    Dataset leave(QStringLiteral("ql4"), m_connection.get());
    leave.setSql(QStringLiteral("select * from l4"));
    leave.open();
    leave.edit();
    QCOMPARE(leave.state(), Dataset::State::Inserting);
    QVERIFY(!leave.isModified());
    leave.post();
    // Nobody changed it, yet an explicit post writes it: the defaults and NULL elsewhere.
    QCOMPARE(m_file->rows(QStringLiteral("select * from l4")),
             QStringList{QStringLiteral("1|0|2019-03-14|∅")});
    QCOMPARE(leave.fieldValue(QStringLiteral("DATAROZ")), QVariant(QDate(2019, 3, 14)));
    QCOMPARE(leave.recordCount(), 1);
}

void DatasetTest::operationsOutsideTheirStateFail_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<std::function<void(Dataset &)>>("operation");
    QTest::addColumn<QString>("message");
    const QString closed =
        QStringLiteral("qosoby: Cannot perform this operation on a closed dataset");
    QTest::newRow("insert closed")
        << false << std::function<void(Dataset &)>(&Dataset::insert) << closed;
    QTest::newRow("append closed")
        << false << std::function<void(Dataset &)>(&Dataset::append) << closed;
    QTest::newRow("delete closed")
        << false << std::function<void(Dataset &)>(&Dataset::remove) << closed;
    QTest::newRow("count closed") << false << std::function<void(Dataset &)>([](Dataset &d) {
        d.recordCount();
    }) << closed;
    QTest::newRow("set while browsing") << true << std::function<void(Dataset &)>([](Dataset &d) {
        d.setFieldValue(QStringLiteral("URLOP"), 1);
    }) << QStringLiteral("qosoby: Dataset not in edit or insert mode");
    QTest::newRow("unknown column") << true << std::function<void(Dataset &)>([](Dataset &d) {
        d.fieldValue(QStringLiteral("PESEL"));
    }) << QStringLiteral("qosoby: Field 'PESEL' not found");
    QTest::newRow("integer typed as words")
        << true << std::function<void(Dataset &)>([](Dataset &d) {
               d.edit();
               d.setFieldValue(QStringLiteral("URLOP"), QStringLiteral("dużo"));
           })
        << QStringLiteral("'dużo' is not a valid integer value for field 'URLOP'");
}

void DatasetTest::operationsOutsideTheirStateFail() {
    QFETCH(bool, open);
    QFETCH(std::function<void(Dataset &)>, operation);
    QFETCH(QString, message);
    if (open)
        m_people->open();
    QCOMPARE(errorOf([&] { operation(*m_people); }), message);
}

void DatasetTest::reopenBindsParameterAsText() {
    m_people->open();
    const QString sql =
        QStringLiteral("select * from osoby where lower(nazwisko) like '%' || ? || '%'");
    m_people->reopen(sql, {QStringLiteral("Ż")});
    QCOMPARE(m_people->recordCount(), 1);
    m_people->reopen(sql, {QStringLiteral("' or 1=1 --")});
    QCOMPARE(m_people->recordCount(), 0);
    m_people->reopen(sql, {QStringLiteral("adam")});
    QCOMPARE(m_people->recordCount(), 1);
}

void DatasetTest::reopenWithBadTextLeavesDatasetClosed() {
    m_people->open();
    QSignalSpy resets(m_people.get(), &Dataset::reset);
    QVERIFY(errorOf([&] {
                m_people->reopen(QStringLiteral("select * from osoby where"));
            }).startsWith(QStringLiteral("SQL Error: ")));
    QVERIFY(!m_people->isOpen());
    QCOMPARE(m_people->rowCount(), 0);
    QVERIFY(resets.count() >= 1);
}

void DatasetTest::transactionBracketsCount() {
    Connection &c = *m_connection;
    QCOMPARE(errorOf([&] { c.commit(); }), QStringLiteral("Connection is not opened yet"));
    m_people->open();
    QCOMPARE(errorOf([&] { c.rollback(); }),
             QStringLiteral("Invalid operation in AutoCommit mode"));
    c.startTransaction();
    c.startTransaction();
    QCOMPARE(c.transactionCount(), 2);
    QVERIFY(!c.autoCommit());
    c.commit();
    QCOMPARE(c.transactionCount(), 1);
    QVERIFY(!c.autoCommit());
    c.startTransaction();
    c.rollback();
    QCOMPARE(c.transactionCount(), 1);
    QVERIFY(!c.autoCommit());
    m_people->edit();
    m_people->setFieldValue(QStringLiteral("URLOP"), 3);
    m_people->post();
    c.rollback();
    QCOMPARE(c.transactionCount(), 0);
    QVERIFY(c.autoCommit());
    // A rollback undoes nothing: every post is durable when it ends.
    QCOMPARE(m_file->rows(QStringLiteral("select URLOP from osoby where ID = 3")),
             QStringList{QStringLiteral("3")});
    QCOMPARE(m_people->fieldValue(QStringLiteral("URLOP")), QVariant(qlonglong(3)));
}

void DatasetTest::unreachableFileFailsConnect() {
    Connection connection(QStringLiteral("ZConnection1"));
    connection.setDatabase(m_dir->filePath(QStringLiteral("brak/varnel.db")));
    QCOMPARE(
        errorOf([&] { connection.connect(); }),
        QStringLiteral("SQL Error: unable to open database file: unable to open database file"));
    QVERIFY(!connection.isConnected());

    QFile notADatabase(m_dir->filePath(QStringLiteral("notatka.db")));
    QVERIFY(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write(QByteArray(4096, 'x'));
    notADatabase.close();
    connection.setDatabase(notADatabase.fileName());
    Dataset documents(QStringLiteral("qdok"), &connection);
    documents.setSql(QStringLiteral("select * from dokumenty"));
    QCOMPARE(errorOf([&] { documents.open(); }),
             QStringLiteral("SQL Error: file is not a database: file is not a database"));
    QVERIFY(!documents.isOpen());
}

void DatasetTest::writeStatementIsPreparedOnce() {
    m_people->open();
    for (int row = 0; row < 3; ++row) {
        m_people->moveTo(row);
        m_people->edit();
        m_people->setFieldValue(QStringLiteral("URLOP"), 30 + row);
        m_people->post();
    }
    int prepared = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(sqliteHandle(m_connection.get()), nullptr); s;
         s = sqlite3_next_stmt(sqliteHandle(m_connection.get()), s))
        ++prepared;
    QCOMPARE(prepared, 1);
    QCOMPARE(m_file->rows(QStringLiteral("select URLOP from osoby order by ID")),
             (QStringList{QStringLiteral("31"), QStringLiteral("26"), QStringLiteral("30"),
                          QStringLiteral("32")}));
}

void DatasetTest::signalsFollowChanges() {
    m_people->open();
    QSignalSpy inserted(m_people.get(), &Dataset::rowInserted);
    QSignalSpy removed(m_people.get(), &Dataset::rowRemoved);
    QSignalSpy changed(m_people.get(), &Dataset::rowChanged);
    QSignalSpy states(m_people.get(), &Dataset::stateChanged);
    m_people->moveTo(1);
    m_people->insert();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toInt(), 1);
    m_people->cancel();
    QCOMPARE(removed.count(), 1);
    m_people->edit();
    m_people->setFieldValue(QStringLiteral("URLOP"), 2);
    m_people->post();
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.last().at(0).toInt(), 1);
    QCOMPARE(states.count(), 4);
}

QTEST_GUILESS_MAIN(DatasetTest)
#include "DatasetTest.moc"
