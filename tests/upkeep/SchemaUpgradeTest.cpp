#include "upkeep/SchemaUpgrade.h"
#include "data/DbError.h"
#include "tests/common/DatabaseFiles.h"
#include "upkeep/BackupRotation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Older files brought up to the program's schema: what is added, that every row and key stays
// byte for byte, that a new row never takes a deleted row's number, and that a failed upgrade
// leaves the file exactly as it was.
class SchemaUpgradeTest : public QObject {
    Q_OBJECT
private slots:
    void upgrade_data();
    void upgrade();
    void failure_data();
    void failure();
    void leftAlone_data();
    void leftAlone();

private:
    static QString fixture(const QString &name) {
        return dbfiles::readText(QStringLiteral(FIXTURE_DIR "/") + name);
    }
    static QString bundled(const QString &name) {
        return dbfiles::readText(QStringLiteral(SQL_DIR "/") + name);
    }
    // A fixed time, so that the copy's name is known.
    static QDateTime fixedNow() { return QDateTime(QDate(2024, 3, 5), QTime(8, 15)); }
};

void SchemaUpgradeTest::upgrade_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("folderFloor"); // a contractor folder still named after a key
    QTest::addColumn<qint64>("nextKey");

    const QString staff = QStringLiteral("kadrel-older.sql");
    const QString kadrel = QStringLiteral("kadrel.db");
    // Employee 5 was the last and was deleted; its sick leave, lateness and leave remain.
    QTest::newRow("employees: past the deleted last one's entries")
        << staff << kadrel << QStringLiteral("pracownicy") << qint64(0) << qint64(6);
    QTest::newRow("personnel files: past the deleted one's employment")
        << staff << kadrel << QStringLiteral("akta") << qint64(0) << qint64(4);
    QTest::newRow("entries: past the largest key")
        << staff << kadrel << QStringLiteral("l4") << qint64(0) << qint64(5);
    QTest::newRow("contractors") << staff << kadrel << QStringLiteral("kontr") << qint64(0)
                                 << qint64(5);
    QTest::newRow("contractors: past a deleted one's folder")
        << staff << kadrel << QStringLiteral("kontr") << qint64(9) << qint64(10);
    // The previous schema: only the employees' link to the personnel files is missing.
    QTest::newRow("previous version: employees gain the personnel-file link")
        << QStringLiteral("kadrel-version1.sql") << kadrel << QStringLiteral("pracownicy")
        << qint64(0) << qint64(3);
    QTest::newRow("version 2: the examinations table is added")
        << QStringLiteral("kadrel-version2.sql") << kadrel << QStringLiteral("badania") << qint64(0)
        << qint64(1);
    QTest::newRow("document base")
        << QStringLiteral("dokumenty-older.sql") << QStringLiteral("varnel.db")
        << QStringLiteral("dokumenty") << qint64(0) << qint64(3);
}

void SchemaUpgradeTest::upgrade() {
    QFETCH(QString, script);
    QFETCH(QString, fileName);
    QFETCH(QString, table);
    QFETCH(qint64, folderFloor);
    QFETCH(qint64, nextKey);

    QTemporaryDir dir;
    const QString file = dir.filePath(fileName);
    dbfiles::make(file, fixture(script));
    const auto before = dbfiles::dump(file);
    const QString schema = SchemaUpgrade::scriptFor(file);

    SchemaUpgrade upgrade(file, schema);
    QVERIFY(upgrade.needed());
    if (folderFloor > 0)
        upgrade.setKeyFloor(QStringLiteral("kontr"), folderFloor);
    const BackupRotation backups(dir.filePath(QStringLiteral("kopie")), &fixedNow);
    const QString copy = upgrade.run(backups);

    // The copy made first holds the file as it was.
    QCOMPARE(QFileInfo(copy).fileName(),
             QFileInfo(fileName).completeBaseName() + QStringLiteral("_2024-03-05_08-15-00_"
                                                                     "przed-aktualizacja.db"));
    QCOMPARE(dbfiles::dump(copy), before);
    // Every row, key and value of the older file, byte for byte, the older program's own
    // columns included.
    QCOMPARE(dbfiles::restrictTo(dbfiles::dump(file), before), before);
    QVERIFY(!upgrade.needed());
    QCOMPARE(dbfiles::integer(file, QStringLiteral("PRAGMA user_version")),
             qint64(upgrade.targetVersion()));

    // The file has every table, column and index of the program's own files, and every key is
    // an AUTOINCREMENT one.
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    dbfiles::make(reference, schema);
    const auto objects = QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT "
                                        "LIKE 'sqlite_%' ORDER BY type, name");
    const QStringList present = sqlRows(file, objects, QString());
    for (const QString &object : sqlRows(reference, objects, QString()))
        QVERIFY2(present.contains(object), qPrintable(object));
    for (const QString &name :
         sqlRows(reference,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                "AND name NOT LIKE 'sqlite_%'"),
                 QString())) {
        const auto columns = QStringLiteral("SELECT name || ' ' || upper(type) FROM "
                                            "pragma_table_info('%1')")
                                 .arg(name);
        const QStringList has = sqlRows(file, columns, QString());
        for (const QString &column : sqlRows(reference, columns, QString()))
            QVERIFY2(has.contains(column, Qt::CaseInsensitive), qPrintable(name + u' ' + column));
        QVERIFY(sqlRows(file,
                        QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name),
                        QString())
                    .first()
                    .contains(QStringLiteral("AUTOINCREMENT")));
    }
    // What the older program made for itself still works.
    if (script == QStringLiteral("kadrel-older.sql")) {
        QVERIFY(present.contains(QStringLiteral("index|pracownicy_nazwisko")));
        QCOMPARE(dbfiles::integer(file, QStringLiteral("SELECT count(*) FROM obecni")), qint64(3));
    }

    // A new row never takes the number of a row that was deleted.
    const QString column = sqlRows(file,
                                   QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE "
                                                  "pk = 1")
                                       .arg(table),
                                   QString())
                               .first();
    const QString notNull = table == QStringLiteral("dokumenty")
                                ? QStringLiteral("(nazwa, patch) VALUES ('nowy', 'BHP')")
                                : QStringLiteral("DEFAULT VALUES");
    QVERIFY(sqlExec(file, QStringLiteral("INSERT INTO %1 %2").arg(table, notNull)));
    QCOMPARE(dbfiles::integer(file, QStringLiteral("SELECT max(%1) FROM %2").arg(column, table)),
             nextKey);
}

void SchemaUpgradeTest::failure_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("damagedTable"); // empty: the file is sound
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("copied");

    QTest::newRow("a key that cannot become an AUTOINCREMENT one")
        << QStringLiteral("kadrel-text-key.sql") << QString() << QStringLiteral("tabela pracownicy")
        << true;
    QTest::newRow("a damaged file") << QStringLiteral("kadrel-older.sql") << QStringLiteral("akta")
                                    << QStringLiteral("kopia nie przeszła sprawdzenia") << false;
}

void SchemaUpgradeTest::failure() {
    QFETCH(QString, script);
    QFETCH(QString, damagedTable);
    QFETCH(QString, message);
    QFETCH(bool, copied);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kadrel.db"));
    dbfiles::make(file, fixture(script));
    if (!damagedTable.isEmpty())
        dbfiles::damage(file, damagedTable);
    const QByteArray before = dbfiles::bytes(file);
    const QString folder = dir.filePath(QStringLiteral("kopie"));

    SchemaUpgrade upgrade(file, SchemaUpgrade::scriptFor(file));
    QVERIFY(upgrade.needed());
    try {
        upgrade.run(BackupRotation(folder, &fixedNow));
        QFAIL("the upgrade went through");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }

    // The file is exactly as it was, and so is its copy; an unsound copy is not kept at all.
    QCOMPARE(dbfiles::bytes(file), before);
    QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    const QStringList copies = QDir(folder).entryList(QDir::Files);
    QCOMPARE(copies.size(), copied ? 1 : 0);
    if (copied)
        QCOMPARE(dbfiles::dump(QDir(folder).filePath(copies.first())), dbfiles::dump(file));
    QVERIFY(upgrade.needed());
}

void SchemaUpgradeTest::leftAlone_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("sql");

    QTest::newRow("current staff file")
        << QStringLiteral("kadrel.db") << bundled(QStringLiteral("kadrel.sql"));
    QTest::newRow("current document base")
        << QStringLiteral("varnel.db") << bundled(QStringLiteral("dokumenty.sql"));
    QTest::newRow("empty file") << QStringLiteral("kadrel.db") << QString();
    QTest::newRow("a file of another program")
        << QStringLiteral("kadrel.db") << QStringLiteral("CREATE TABLE faktury (nr INTEGER);");
}

void SchemaUpgradeTest::leftAlone() {
    QFETCH(QString, fileName);
    QFETCH(QString, sql);

    QTemporaryDir dir;
    const QString file = dir.filePath(fileName);
    dbfiles::make(file, sql);
    QVERIFY(!SchemaUpgrade(file, SchemaUpgrade::scriptFor(file)).needed());
}

QTEST_GUILESS_MAIN(SchemaUpgradeTest)
#include "SchemaUpgradeTest.moc"
