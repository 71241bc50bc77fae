/*
 * Runs ServerBackup against a PostgreSQL server started for the test and judges it by the files
 * left in a temporary folder. initTestCase fills a small staff database and puts one real dump
 * aside as the sample; makeOlder copies it under February names, so a history of days needs no
 * further pg_dump runs. The tests send their rounds through run(), which waits for the finished
 * signal, and then compare kept() with the list expected. init clears the folder before each test
 * and each data row, while the server, its data and the sample are shared.
 */
#include "upkeep/ServerBackup.h"

#include "tests/common/PgServer.h"
#include "upkeep/ServerSchema.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The day's dump of the staff data on a real server: made, checked and rotated 14 deep; a failing
// pg_dump leaves the older dumps alone and says why; the password reaches pg_dump unseen.
class ServerBackupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void dumpsKeptFourteenDeep_data();
    void dumpsKeptFourteenDeep();
    void failingDumpKeepsOlder_data();
    void failingDumpKeepsOlder();
    void unreadableDumpNotKept();
    void passwordNeverOnCommandLine();
    void missingToolsSayNothing();

private:
    // The clock handed to BackupRotation. It is later than any day the tests ask dumpOf for, so
    // the dump made now is the newest one.
    static QDateTime fixedNow() { return QDateTime(QDate(2024, 3, 5), QTime(8, 15)); }
    // Day 7 gives kadrel_2024-02-07_08-00-00.dump. The padding zero makes the order of names the
    // order of days.
    static QString dumpOf(int day, const QString &time = QStringLiteral("08-00-00")) {
        return QStringLiteral("kadrel_2024-02-%1_%2.dump")
            .arg(day, 2, 10, QLatin1Char('0'))
            .arg(time);
    }
    QString backups() const { return m_dir.filePath(QStringLiteral("kopie")); }
    // Runs one round; the copies made and the failures told.
    std::pair<QStringList, QStringList> run(const ServerAddress &address,
                                            const QString &tools = QStringLiteral(PG_BINDIR)) {
        ServerBackup backup(BackupRotation(backups(), &fixedNow), address, tools);
        QSignalSpy finished(&backup, &ServerBackup::finished);
        backup.start();
        // The spy waits for a signal that arrives during the wait, so finished has to come from
        // the event loop after start() has returned, even in a round with nothing to do. A round
        // longer than 60 seconds is returned as a failure, which the callers' checks then report.
        if (!finished.wait(60000))
            return {{}, {QStringLiteral("no end of the round")}};
        return {finished[0][0].toStringList(), finished[0][1].toStringList()};
    }
    QStringList kept() const {
        // Hidden files are listed too, so a leftover under a dot name would show as a difference.
        // A folder that does not exist gives an empty list.
        return QDir(backups()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Earlier dumps: `count` days of February, each a copy of a real dump; those in `spoilt`
    // hold garbage.
    void makeOlder(int count, const QList<int> &spoilt = {}) {
        // QFile::copy neither makes folders nor replaces files, so the folder must exist by now
        // and hold no dump of these days yet.
        QDir().mkpath(backups());
        for (int day = 1; day <= count; ++day) {
            const QString path = backups() + u'/' + dumpOf(day);
            if (spoilt.contains(day)) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                // The text starts with the mark of pg_dump's custom format, so a check of the
                // first bytes alone would take it for a dump.
                file.write("PGDMP to nie jest kopia");
            } else {
                QVERIFY(QFile::copy(m_sample, path));
            }
        }
    }

    PgServer m_server;
    QTemporaryDir m_dir;
    QString m_sample;
};

void ServerBackupTest::initTestCase() {
    const QString failure = m_server.start();
    QVERIFY2(failure.isEmpty(),
             qPrintable(QStringLiteral("the test server did not start: ") + failure));
    // The script runs after SET ROLE so that the tables belong to haslo, the role a later test
    // logs in with for its dump.
    QCOMPARE(m_server.exec(QStringLiteral("kadrel"),
                           {QStringLiteral("DROP SCHEMA public CASCADE"),
                            QStringLiteral("CREATE SCHEMA public AUTHORIZATION haslo"),
                            QStringLiteral("SET ROLE haslo"), ServerSchema::staff().script(),
                            QStringLiteral("INSERT INTO pracownicy (nazwiskoimie, urlop) VALUES "
                                           "('Źdźbło Łucja', 26), ('Żuraw Jan', 20)")}),
             QString());
    QVERIFY(run(m_server.address()).second.isEmpty());
    const QStringList made = kept();
    QCOMPARE(made.size(), 1);
    m_sample = QDir(m_dir.path()).filePath(QStringLiteral("wzor.dump"));
    // Moved out of the backup folder, because init removes that folder with everything in it.
    QVERIFY(QFile::rename(backups() + u'/' + made[0], m_sample));
}

void ServerBackupTest::init() {
    QDir(backups()).removeRecursively();
}

void ServerBackupTest::dumpsKeptFourteenDeep_data() {
    QTest::addColumn<int>("older");         // earlier daily dumps, February 1st onwards
    QTest::addColumn<QList<int>>("spoilt"); // days whose dump is garbage
    QTest::addColumn<QStringList>("gone");  // those the rotation removes
    QTest::addColumn<bool>("made");         // whether today's dump is made

    QTest::newRow("the first dump") << 0 << QList<int>() << QStringList() << true;
    QTest::newRow("thirteen older: all kept") << 13 << QList<int>() << QStringList() << true;
    // Fifteen and today's make sixteen, so two go to leave fourteen.
    QTest::newRow("fifteen older: the two oldest go")
        << 15 << QList<int>() << QStringList{dumpOf(1), dumpOf(2)} << true;
    // Fourteen of the fifteen are readable, fifteen with today's, so one goes: February 1st. The
    // garbage of the 10th stays where it is, and the folder ends with fifteen files.
    QTest::newRow("a spoilt dump is not counted as one of the fourteen")
        << 15 << QList<int>{10} << QStringList{dumpOf(1)} << true;
}

void ServerBackupTest::dumpsKeptFourteenDeep() {
    QFETCH(int, older);
    QFETCH(QList<int>, spoilt);
    QFETCH(QStringList, gone);
    QFETCH(bool, made);

    makeOlder(older, spoilt);
    // Taken from the folder itself, so garbage files are expected to stay as well. Today's name
    // can simply be appended: March sorts after February, and kept() lists by name.
    QStringList expected = kept();
    for (const QString &name : gone)
        expected.removeAll(name);
    const QString today = QStringLiteral("kadrel_2024-03-05_08-15-00.dump");
    if (made)
        expected << today;

    const auto [copies, failures] = run(m_server.address());
    QCOMPARE(failures, QStringList());
    QCOMPARE(copies, QStringList{backups() + u'/' + today});
    QCOMPARE(kept(), expected);

    // The dump brings the data back whole.
    QCOMPARE(m_server.exec(QStringLiteral("postgres"),
                           {QStringLiteral("DROP DATABASE IF EXISTS odtworzona"),
                            QStringLiteral("CREATE DATABASE odtworzona")}),
             QString());
    // The target database was made anew because this test runs once for each data row on the same
    // server. With --no-owner the restored tables belong to postgres, and the host is a folder,
    // which means the Unix socket in it.
    QProcess restore;
    restore.start(QStringLiteral(PG_BINDIR "/pg_restore"),
                  {QStringLiteral("--no-owner"), QStringLiteral("--host=") + m_server.socketDir(),
                   QStringLiteral("--username=postgres"), QStringLiteral("--dbname=odtworzona"),
                   copies[0]});
    QVERIFY(restore.waitForFinished(60000));
    QCOMPARE(restore.exitCode(), 0);
    const QString sql =
        QStringLiteral("SELECT id, nazwiskoimie, urlop FROM pracownicy ORDER BY id");
    QCOMPARE(m_server.rows(QStringLiteral("odtworzona"), sql),
             m_server.rows(QStringLiteral("kadrel"), sql));

    // A second start the same day leaves the dumps as they are.
    const auto [again, noFailures] = run(m_server.address());
    // The clock has not moved, so the round meets the dump it made before and must neither add one
    // nor rotate again.
    QCOMPARE(again, QStringList());
    QCOMPARE(noFailures, QStringList());
    QCOMPARE(kept(), expected);
}

void ServerBackupTest::failingDumpKeepsOlder_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason"); // what the server's reason holds

    QTest::newRow("no such database") << QStringLiteral("brak") << QStringLiteral("postgres")
                                      << QString() << QStringLiteral("\"brak\" does not exist");
    QTest::newRow("a wrong password")
        << QStringLiteral("kadrel") << QStringLiteral("haslo") << QStringLiteral("zle")
        << QStringLiteral("password authentication failed");
}

void ServerBackupTest::failingDumpKeepsOlder() {
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, reason);

    // Fourteen is the full depth: if the failed round counted as a dump, February 1st would be
    // rotated away and the lists below would differ.
    makeOlder(14);
    const QStringList before = kept();
    ServerAddress address = m_server.address(database, user);
    *address.password = password;

    const auto [copies, failures] = run(address);
    QCOMPARE(copies, QStringList());
    QCOMPARE(failures.size(), 1);
    const QString &text = failures[0];
    // The message has to name the server, the tool, the server's own reason and the folder where
    // the older copies are.
    QVERIFY2(text.contains(address.label()) && text.contains(QStringLiteral("pg_dump")) &&
                 text.contains(reason) && text.contains(u"Starsze kopie") &&
                 text.contains(backups()),
             qPrintable(text));
    QCOMPARE(kept(), before);
    // Equal names do not show that the contents survived, so the newest dump is also measured
    // against the sample it was copied from.
    QCOMPARE(QFile(backups() + u'/' + dumpOf(14)).size(), QFile(m_sample).size());
}

// A dump that pg_dump made but pg_restore cannot read is not kept as the day's copy: the older
// ones stay as they were and the reason is told. pg_restore here is a script that refuses every
// file.
void ServerBackupTest::unreadableDumpNotKept() {
    QTemporaryDir tools;
    QFile script(tools.filePath(QStringLiteral("pg_restore")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The error goes to stderr and the exit code is 1, as with the real tool; the text is looked
    // for in the failure below.
    script.write("#!/bin/sh\necho 'pg_restore: error: input file is too short' >&2\nexit 1\n");
    script.close();
    // A file made by QFile has no execute permission, and the system refuses to run a script still
    // open for writing, hence the close() first.
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    // The real pg_dump is linked in, so the dump itself succeeds and the round fails at the
    // reading.
    QVERIFY(QFile::link(QStringLiteral(PG_BINDIR "/pg_dump"),
                        tools.filePath(QStringLiteral("pg_dump"))));

    makeOlder(14);
    const QStringList before = kept();
    const auto [copies, failures] = run(m_server.address(), tools.path());
    QCOMPARE(copies, QStringList());
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].contains(u"nieczytelna") &&
                 failures[0].contains(u"input file is too short") &&
                 failures[0].contains(u"Starsze kopie"),
             qPrintable(failures[0]));
    QCOMPARE(kept(), before);
}

// The password typed at start works for pg_dump, and its command line never holds it: pg_dump
// here is a script that notes its arguments and hands over to the real one.
void ServerBackupTest::passwordNeverOnCommandLine() {
    QTemporaryDir tools;
    const QString noted = tools.filePath(QStringLiteral("argumenty"));
    QFile script(tools.filePath(QStringLiteral("pg_dump")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The quoted "$@" passes each argument on unchanged, and exec puts the real pg_dump in the
    // shell's place, so its output and exit code reach ServerBackup directly.
    script.write(
        QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\nexec '" PG_BINDIR "/pg_dump' \"$@\"\n")
            .arg(noted)
            .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    QVERIFY(QFile::link(QStringLiteral(PG_BINDIR "/pg_restore"),
                        tools.filePath(QStringLiteral("pg_restore"))));

    ServerAddress address = m_server.address(QStringLiteral("kadrel"), QStringLiteral("haslo"));
    *address.password = QStringLiteral("tajne");
    // Points libpq at an empty password file, so that a .pgpass of the user running the test
    // cannot supply the password and hide that the address's one was not passed on. It is unset
    // after the round to leave the later tests alone.
    qputenv("PGPASSFILE", "/dev/null");
    const auto [copies, failures] = run(address, tools.path());
    qunsetenv("PGPASSFILE");
    QCOMPARE(failures, QStringList());
    QCOMPARE(copies.size(), 1);
    QFile arguments(noted);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    const QByteArray line = arguments.readAll();
    // Finding --format=custom proves that the script ran and noted its arguments; without it an
    // empty file would pass the password check too.
    QVERIFY2(line.contains("--format=custom") && !line.contains("tajne"), line.constData());
    // This looks at the test's own environment: a password set there would be inherited by every
    // process started later.
    QVERIFY(!qEnvironmentVariableIsSet("PGPASSWORD"));
}

// Without pg_dump no dump is made and nothing is told, at this start or any other.
void ServerBackupTest::missingToolsSayNothing() {
    QTemporaryDir empty;
    // The tools folder exists but is empty, so a pg_dump installed elsewhere on the machine must
    // not make the backup available.
    ServerBackup backup(BackupRotation(backups(), &fixedNow), m_server.address(), empty.path());
    QVERIFY(!backup.available());
    const auto [copies, failures] = run(m_server.address(), empty.path());
    QCOMPARE(copies, QStringList());
    QCOMPARE(failures, QStringList());
    // init removed the folder, so its absence shows that the round did not even create it.
    QVERIFY(!QDir(backups()).exists());
}

// No display is needed, but the signal spy and the started processes need the application's event
// loop.
QTEST_GUILESS_MAIN(ServerBackupTest)
#include "ServerBackupTest.moc"
