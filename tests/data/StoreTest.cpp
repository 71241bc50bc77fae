#include "StoreBackend.h"
#include "tests/common/ErrorOf.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"

#include <QDate>
#include <QTest>

#include <functional>

namespace {

const QString Schema = QStringLiteral(
    "CREATE TABLE osoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAZWISKO VARCHAR(30) NOT NULL,"
    " URLOP INTEGER DEFAULT 26, DATAZAT DATE, UWAGI TEXT, STAWKA NUMERIC(10,2), AKTYWNY BOOLEAN,"
    " ZDJECIE BLOB, WAGA REAL);"
    "CREATE TABLE urlopy (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPrac INTEGER, od DATE, do DATE);"
    "CREATE INDEX urlopy_idprac ON urlopy (IDPrac);"
    "CREATE TABLE wpisy (KTO VARCHAR(20), ILE INTEGER);");

const QString Rows = QStringLiteral(
    "INSERT INTO osoby (ID, NAZWISKO, URLOP, DATAZAT, UWAGI, STAWKA, AKTYWNY, WAGA) VALUES"
    " (1, 'adamczyk', 20, '2019-03-14', 'Uwagi: żółć', 1234.50, 'Y', 72.25),"
    " (2, 'Żak', 26, NULL, NULL, NULL, 'N', NULL),"
    " (5, 'Zieliński', 13, '2020-01-02', NULL, 10.05, NULL, NULL),"
    " (9, 'Łoś', 0, '2018-05-05', NULL, NULL, NULL, NULL);"
    "INSERT INTO urlopy (ID, IDPrac, od, \"do\") VALUES (1, 1, '2024-07-01', '2024-07-14'),"
    " (2, 5, '2024-08-01', '2024-08-02'), (3, 1, '2024-12-23', '2024-12-31');"
    "INSERT INTO wpisy (KTO, ILE) VALUES ('ala', 1), ('ala', 1);");

} // namespace

// The data store on both engines: every case runs once on a database file and once on a
// database server, from the same rows.
class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void readsKindsAndValues_data() { engines(); }
    void readsKindsAndValues();
    void insertTakesKeyAndDefaultsFromDatabase_data() { engines(); }
    void insertTakesKeyAndDefaultsFromDatabase();
    void editWritesRowLocatedByKey_data() { engines(); }
    void editWritesRowLocatedByKey();
    void deleteRemovesRow_data() { engines(); }
    void deleteRemovesRow();
    void refusedWriteKeepsPendingRecord_data() { engines(); }
    void refusedWriteKeepsPendingRecord();
    void detailFollowsMasterAndTakesItsKey_data() { engines(); }
    void detailFollowsMasterAndTakesItsKey();
    void bracketsSendNothing_data() { engines(); }
    void bracketsSendNothing();
    void rowWithoutKeyLocatedByItsValues_data() { engines(); }
    void rowWithoutKeyLocatedByItsValues();
    void queryErrors_data();
    void queryErrors();
    void refreshReadsOthersRowsKeepingCurrent_data() { engines(); }
    void refreshReadsOthersRowsKeepingCurrent();

private:
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("file") << StoreBackend::sqlite();
        QTest::newRow("server") << StoreBackend::postgresql();
    }
    // A fresh database with the rows above, and a dataset over `table`.
    bool make(const QString &sql) {
        QFETCH(QString, engine);
        m_db = std::make_unique<StoreBackend>();
        if (!m_db->make(engine, Schema, Rows))
            return false;
        m_set = std::make_unique<Dataset>(QStringLiteral("qosoby"), m_db->connection());
        m_set->setSql(sql);
        m_source = std::make_unique<DataSource>(QStringLiteral("dosoby"), m_set.get());
        return true;
    }

    std::unique_ptr<StoreBackend> m_db;
    std::unique_ptr<Dataset> m_set;
    std::unique_ptr<DataSource> m_source;
};

#define MAKE(sql) QVERIFY2(make(sql), "the database could not be made; see the warning above")

void StoreTest::readsKindsAndValues() {
    MAKE(QStringLiteral("select * from osoby order by nazwisko"));
    m_set->open();
    QCOMPARE(m_set->recordCount(), 4);
    QStringList names;
    for (int row = 0; row < m_set->rowCount(); ++row)
        names << m_set->value(row, 1).toString();
    // Byte order: capitals first, Ł and Ż after every plain letter.
    QCOMPARE(names, (QStringList{QStringLiteral("Zieliński"), QStringLiteral("adamczyk"),
                                 QStringLiteral("Łoś"), QStringLiteral("Żak")}));
    const auto kind = [this](const char *name) {
        return m_set->fields()[size_t(m_set->field(QLatin1String(name)))].kind;
    };
    QCOMPARE(kind("id"), FieldKind::Int64);
    QCOMPARE(kind("nazwisko"), FieldKind::Text);
    QCOMPARE(m_set->fields()[size_t(m_set->field(QStringLiteral("NAZWISKO")))].size, 30);
    QCOMPARE(kind("urlop"), FieldKind::Int64);
    QCOMPARE(kind("datazat"), FieldKind::Date);
    QCOMPARE(kind("uwagi"), FieldKind::Memo);
    QCOMPARE(kind("stawka"), FieldKind::Real);
    QCOMPARE(kind("aktywny"), FieldKind::Boolean);
    QCOMPARE(kind("zdjecie"), FieldKind::Blob);
    QCOMPARE(kind("waga"), FieldKind::Real);

    m_set->moveTo(1);
    QCOMPARE(m_set->fieldValue(QStringLiteral("ID")).toLongLong(), 1);
    QCOMPARE(m_set->fieldValue(QStringLiteral("DATAZAT")).toDate(), QDate(2019, 3, 14));
    QCOMPARE(m_set->fieldValue(QStringLiteral("UWAGI")).toString(), QStringLiteral("Uwagi: żółć"));
    QCOMPARE(m_set->fieldValue(QStringLiteral("STAWKA")).toDouble(), 1234.5);
    QCOMPARE(m_set->fieldValue(QStringLiteral("AKTYWNY")).toBool(), true);
    QCOMPARE(m_set->fieldValue(QStringLiteral("WAGA")).toDouble(), 72.25);
    m_set->moveTo(3);
    QCOMPARE(m_set->fieldValue(QStringLiteral("AKTYWNY")).toBool(), false);
    QVERIFY(m_set->fieldValue(QStringLiteral("DATAZAT")).isNull());
}

void StoreTest::insertTakesKeyAndDefaultsFromDatabase() {
    MAKE(QStringLiteral("select * from osoby order by id"));
    m_set->open();
    m_set->append();
    m_set->setFieldValue(QStringLiteral("NAZWISKO"), QStringLiteral("Świątek"));
    m_set->setFieldValue(QStringLiteral("DATAZAT"), QDate(2024, 2, 29));
    m_set->setFieldValue(QStringLiteral("AKTYWNY"), true);
    m_set->setFieldValue(QStringLiteral("ZDJECIE"), QByteArray("\x00\x01\xff\\x", 5));
    m_set->post();
    // The key comes from the database, past every key in use.
    QCOMPARE(m_set->fieldValue(QStringLiteral("ID")).toLongLong(), 10);
    QCOMPARE(m_set->fieldValue(QStringLiteral("URLOP")).toLongLong(), 26);
    QCOMPARE(m_db->rows(QStringLiteral("select id, nazwisko, urlop, datazat from osoby where id = "
                                       "10")),
             QStringList{QStringLiteral("10|Świątek|26|2024-02-29")});
    m_set->close();
    m_set->open();
    m_set->last();
    QCOMPARE(m_set->fieldValue(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("Świątek"));
    QCOMPARE(m_set->fieldValue(QStringLiteral("AKTYWNY")).toBool(), true);
    QCOMPARE(m_set->fieldValue(QStringLiteral("ZDJECIE")).toByteArray(),
             QByteArray("\x00\x01\xff\\x", 5));
}

void StoreTest::editWritesRowLocatedByKey() {
    MAKE(QStringLiteral("select * from osoby order by nazwisko"));
    m_set->open();
    m_set->moveTo(1); // adamczyk
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 5);
    m_set->setFieldValue(QStringLiteral("UWAGI"), QStringLiteral("zmiana\ndruga linia"));
    m_set->post();
    QCOMPARE(m_set->state(), Dataset::State::Browsing);
    QCOMPARE(m_db->rows(QStringLiteral("select id, urlop, uwagi from osoby order by id")),
             (QStringList{QStringLiteral("1|5|zmiana\ndruga linia"), QStringLiteral("2|26|∅"),
                          QStringLiteral("5|13|∅"), QStringLiteral("9|0|∅")}));
    // What the edit left alone goes back as it was read: the server keeps the digits it holds.
    const QStringList money = m_db->rows(QStringLiteral("select stawka from osoby where id = 1"));
    QCOMPARE(money,
             QStringList{m_db->isServer() ? QStringLiteral("1234.50") : QStringLiteral("1234.5")});
}

void StoreTest::deleteRemovesRow() {
    MAKE(QStringLiteral("select * from osoby order by nazwisko"));
    m_set->open();
    m_set->moveTo(3);
    m_set->remove();
    QCOMPARE(m_set->recordCount(), 3);
    QCOMPARE(m_set->currentRow(), 2);
    QCOMPARE(m_db->rows(QStringLiteral("select id from osoby order by id")),
             (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("9")}));
}

void StoreTest::refusedWriteKeepsPendingRecord() {
    MAKE(QStringLiteral("select * from osoby order by nazwisko"));
    m_set->open();
    m_set->append();
    m_set->setFieldValue(QStringLiteral("URLOP"), 3);
    const QString message = errorOf([this] { m_set->post(); });
    QVERIFY2(message.startsWith(QLatin1String("SQL Error: ")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("nazwisko"), Qt::CaseInsensitive), qPrintable(message));
    QCOMPARE(m_set->state(), Dataset::State::Inserting);
    QCOMPARE(m_set->fieldValue(QStringLiteral("URLOP")).toLongLong(), 3);
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from osoby")),
             QStringList{QStringLiteral("4")});
    // A later post tries again.
    m_set->setFieldValue(QStringLiteral("NAZWISKO"), QStringLiteral("Nowak"));
    m_set->post();
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from osoby")),
             QStringList{QStringLiteral("5")});
}

void StoreTest::detailFollowsMasterAndTakesItsKey() {
    MAKE(QStringLiteral("select * from osoby order by id"));
    Dataset leave(QStringLiteral("qurlop"), m_db->connection());
    leave.setSql(QStringLiteral("select * from urlopy order by od"));
    leave.setMaster(m_source.get(), {QStringLiteral("ID")}, {QStringLiteral("IDPrac")});
    m_set->open();
    leave.open();
    QCOMPARE(leave.recordCount(), 2);
    QCOMPARE(leave.fieldValue(QStringLiteral("do")).toDate(), QDate(2024, 7, 14));
    m_set->moveTo(2); // ID 5
    QCOMPARE(leave.recordCount(), 1);
    leave.append();
    leave.setFieldValue(QStringLiteral("od"), QDate(2025, 1, 2));
    leave.setFieldValue(QStringLiteral("do"), QDate(2025, 1, 3));
    leave.post();
    QCOMPARE(leave.recordCount(), 2);
    leave.edit();
    leave.setFieldValue(QStringLiteral("do"), QDate(2025, 1, 4));
    leave.post();
    QCOMPARE(m_db->rows(QStringLiteral("select idprac, od, \"do\" from urlopy where id = 4")),
             QStringList{QStringLiteral("5|2025-01-02|2025-01-04")});
    // The master's source names this detail; both go before it does.
    m_source.reset();
    m_set.reset();
}

void StoreTest::bracketsSendNothing() {
    MAKE(QStringLiteral("select * from osoby order by id"));
    Connection *connection = m_db->connection();
    m_set->open();
    connection->startTransaction();
    connection->startTransaction();
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 1);
    m_set->post();
    connection->rollback();
    QCOMPARE(connection->transactionCount(), 1);
    connection->rollback();
    QVERIFY(connection->autoCommit());
    // A rollback undoes no post.
    QCOMPARE(m_db->rows(QStringLiteral("select urlop from osoby where id = 1")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(errorOf([connection] { connection->commit(); }),
             QStringLiteral("Invalid operation in AutoCommit mode"));
}

void StoreTest::rowWithoutKeyLocatedByItsValues() {
    MAKE(QStringLiteral("select * from wpisy"));
    m_set->open();
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("ILE"), 2);
    QCOMPARE(errorOf([this] { m_set->post(); }),
             QStringLiteral("2 record(s) updated. Only one record should have been updated."));
}

void StoreTest::queryErrors_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message"); // the start of the message
    QTest::addColumn<QString>("names");   // a word the message holds
    for (const QString &engine : {StoreBackend::sqlite(), StoreBackend::postgresql()}) {
        const QByteArray tag = engine.toLatin1();
        QTest::newRow(tag + " empty")
            << engine << QStringLiteral("  ") << QStringLiteral("SQL Query is empty") << QString();
        QTest::newRow(tag + " two")
            << engine << QStringLiteral("select * from osoby; select 1")
            << QStringLiteral("Cannot execute more then one query") << QString();
        QTest::newRow(tag + " missing table")
            << engine << QStringLiteral("select * from brakujaca") << QStringLiteral("SQL Error: ")
            << QStringLiteral("brakujaca");
        QTest::newRow(tag + " one with a semicolon")
            << engine << QStringLiteral("select * from osoby where nazwisko <> ';' ;") << QString()
            << QString();
    }
}

void StoreTest::queryErrors() {
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(QString, names);
    MAKE(QStringLiteral("select * from osoby"));
    const QString failure = errorOf([this, &sql] { m_set->reopen(sql); });
    QVERIFY2(failure.startsWith(message), qPrintable(failure));
    QVERIFY2(failure.contains(names), qPrintable(failure));
    QCOMPARE(m_set->isOpen(), message.isEmpty());
}

// Reading again by hand shows what others wrote, on the record the user was on; a record gone
// leaves the cursor at its place.
void StoreTest::refreshReadsOthersRowsKeepingCurrent() {
    MAKE(QStringLiteral("select * from osoby order by id"));
    m_set->open();
    m_set->moveTo(2);
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO osoby (ID, NAZWISKO) VALUES (3, 'Nowy')")));
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM osoby WHERE ID = 9")));
    QVERIFY(m_db->exec(QStringLiteral("UPDATE osoby SET URLOP = 7 WHERE ID = 5")));
    m_set->refresh();
    QCOMPARE(m_set->recordCount(), 4);
    QCOMPARE(m_set->currentRow(), 3);
    QCOMPARE(m_set->fieldValue(QStringLiteral("URLOP")).toInt(), 7);
    // What was read again is written back without a false conflict.
    m_set->edit();
    m_set->setFieldValue(QStringLiteral("URLOP"), 8);
    m_set->post();

    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM osoby WHERE ID = 5")));
    m_set->refresh();
    QCOMPARE(m_set->recordCount(), 3);
    QCOMPARE(m_set->currentRow(), 2);
    QCOMPARE(m_set->fieldValue(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("Nowy"));
}

QTEST_GUILESS_MAIN(StoreTest)
#include "StoreTest.moc"
