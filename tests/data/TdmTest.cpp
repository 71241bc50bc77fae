/*
 * Runs the data module against real database files, checking its master-detail links, shared
 * transactions, missing-file handling and shutdown. Each test fills its own temporary folder
 * through makeDatabases, then points a fresh Tdm at it with setDatabaseFolder before anything
 * opens. The tests therefore share no state and can run in any order. The shutdown test also keeps
 * a second handle on the staff file, so it sees what reached the disk rather than what the module
 * holds in memory.
 */
#include "SqlFile.h"

#include "tests/common/BundledScript.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Tdm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The data module over files made from the bundled scripts.
class TdmTest : public QObject {
    Q_OBJECT
private slots:
    void opensEveryDatasetOverBundledSchema();
    void staffDatasetsShareOneTransactionCounter();
    void missingFileIsCreatedAndOpenNamesTable();
    void closingPostsNothing_data();
    void closingPostsNothing();

private:
    void makeDatabases(const QString &folder, bool withStaff = true);
};

void TdmTest::makeDatabases(const QString &folder, bool withStaff) {
    QDir(folder).mkpath(QStringLiteral("db"));
    if (withStaff) {
        SqlFile staff(folder + QStringLiteral("/db/kadrel.db"));
        QVERIFY(staff.exec(bundledScript(QStringLiteral("kadrel.sql"))));
        QVERIFY(staff.exec(bundledScript(QStringLiteral("kadrel-sample.sql"))));
    }
    // The three document files differ in name only; one script gives them the same schema.
    for (const char *name : {"varnel", "brenvik", "kompdinst"}) {
        SqlFile documents(folder + QStringLiteral("/db/%1.db").arg(QLatin1String(name)));
        QVERIFY(documents.exec(bundledScript(QStringLiteral("dokumenty.sql"))));
    }
}

void TdmTest::opensEveryDatasetOverBundledSchema() {
    // Declared before the module, so it is destroyed after it: the folder is removed only once the
    // module is gone.
    QTemporaryDir dir;
    makeDatabases(dir.path());
    Tdm module;
    module.setDatabaseFolder(dir.path());
    module.ZConnection3->connect();
    module.ZConnection1->connect();
    for (Dataset *dataset : module.openOrder())
        dataset->open();
    QCOMPARE(module.qprac->recordCount(), 5);
    QCOMPARE(module.qprac->fieldValue(QStringLiteral("NAZWISKOIMIE")).toString(),
             QStringLiteral("Kowalska Anna"));
    QCOMPARE(module.qurlop->recordCount(), 2);
    QCOMPARE(module.qzatr->recordCount(), 2);
    QCOMPARE(module.dprac->details().size(), size_t(4));
    QCOMPARE(module.ql4->master(), module.dprac);
    QCOMPARE(module.qbad->master(), module.dprac);
    QCOMPARE(module.qzatr->master(), module.dakta);
    // The table declares its columns "od" and "do"; a grid column names them that way too.
    QCOMPARE(module.qurlop->fieldValue(QStringLiteral("OD")), QVariant(QDate(2026, 7, 6)));
    // Moving the master is the only step here; ql4 has to follow to the last employee's single row
    // without being reopened.
    module.qprac->last();
    QCOMPARE(module.ql4->recordCount(), 1);
}

void TdmTest::staffDatasetsShareOneTransactionCounter() {
    QTemporaryDir dir;
    makeDatabases(dir.path());
    Tdm module;
    module.setDatabaseFolder(dir.path());
    module.qakta->open();
    module.qzatr->open();
    // Two starts through two datasets make a count of 2, the first commit leaves 1, and only the
    // second brings back autocommit. Separate connections would not add up this way.
    module.qzatr->connection()->startTransaction();
    module.qakta->connection()->startTransaction();
    module.qakta->connection()->commit();
    QCOMPARE(module.Zkompd->transactionCount(), 1);
    module.qzatr->connection()->commit();
    QVERIFY(module.Zkompd->autoCommit());
}

void TdmTest::missingFileIsCreatedAndOpenNamesTable() {
    QTemporaryDir dir;
    makeDatabases(dir.path(), false);
    Tdm module;
    module.setDatabaseFolder(dir.path());
    try {
        module.qprac->open();
        QFAIL("opened");
    } catch (const DbError &error) {
        // The failure comes from the query, not from connecting: the new file is empty. Only the
        // end of the message is compared, so text may precede it.
        QVERIFY2(error.message().endsWith(QStringLiteral("no such table: pracownicy")),
                 qPrintable(error.message()));
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("db/kadrel.db"))));
    QVERIFY(module.Zkompd->isConnected());
}

// Nothing is saved at exit: a change left pending in a grid is dropped when the module goes,
// even with the master closing first, and a locked file makes no failure of it.
void TdmTest::closingPostsNothing_data() {
    QTest::addColumn<bool>("locked");
    QTest::newRow("file free") << false;
    QTest::newRow("file locked") << true;
}

void TdmTest::closingPostsNothing() {
    QFETCH(bool, locked);
    QTemporaryDir dir;
    makeDatabases(dir.path());
    SqlFile file(dir.filePath(QStringLiteral("db/kadrel.db")));
    const QString everything =
        QStringLiteral("select * from l4 union all select * from spoznienia");
    // Taken before the module exists, as the state both data rows must end with.
    const QStringList before = file.rows(everything);
    {
        auto module = std::make_unique<Tdm>();
        module->setDatabaseFolder(dir.path());
        for (Dataset *dataset : {module->qprac, module->ql4, module->qspoz})
            dataset->open();
        // The last employee has a sick leave row, so edit() has a record to change.
        module->qprac->last();
        module->ql4->edit();
        module->ql4->setFieldValue(QStringLiteral("DATAZAK"), QDate(2030, 1, 1));
        module->qspoz->append();
        module->qspoz->setFieldValue(QStringLiteral("OPIS"), QStringLiteral("Niezapisany"));
        // The exclusive lock also requires that the pending edits hold no conflicting lock on the
        // file.
        if (locked)
            QVERIFY(file.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        // Destroys the module while the lock is still held; the rollback comes after.
        module.reset();
    }
    if (locked)
        QVERIFY(file.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(file.rows(everything), before);
}

QTEST_GUILESS_MAIN(TdmTest)
#include "TdmTest.moc"
