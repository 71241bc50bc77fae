#include "tests/app/ShellFixture.h"

#include "app/DataStart.h"
#include "tests/common/DatabaseFiles.h"
#include "upkeep/DailyBackup.h"
#include "upkeep/InstanceLock.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>

#include <sys/file.h>

// The start-up steps that guard the data: the check of every file with one message for a
// damaged one, the upgrade of older files, the refusal of a second program on the same data,
// and the day's copies made only once the window is up.
class DataStartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shell::initApplication(); }
    void startChecks_data();
    void startChecks();
    void secondStartRefused();
    void lockLeftBehind_data();
    void lockLeftBehind();
    void programFolderLayouts_data();
    void programFolderLayouts();
    void contractorKeysPassTheFolders();
    void backupAfterShow();
    void missingAtStart();
    void clockBehindTold();

private:
    // A program folder with the four database files, the staff file made from `staffScript`.
    static QString makeFolder(const QTemporaryDir &dir, const QString &staffScript) {
        const QString db = dir.filePath(QStringLiteral("db/"));
        QDir().mkpath(db);
        for (const char *base : {"varnel", "brenvik", "kompdinst"})
            dbfiles::make(db + QLatin1String(base) + QStringLiteral(".db"),
                          bundledScript(QStringLiteral("dokumenty.sql")));
        dbfiles::make(db + QStringLiteral("kadrel.db"), staffScript);
        return dir.path();
    }
    static QString current() {
        return bundledScript(QStringLiteral("kadrel.sql")) +
               bundledScript(QStringLiteral("kadrel-sample.sql"));
    }
    static QString fixture(const QString &name) {
        return dbfiles::readText(QStringLiteral(FIXTURE_DIR "/") + name);
    }
    static DataFolder folder(const QString &program) {
        return DataFolder(program, program + QStringLiteral("/../uzytkownik"),
                          program + QStringLiteral("/../share/kompendor"));
    }
    static QDateTime fixedNow() { return QDateTime(QDate(2024, 3, 5), QTime(8, 15)); }
    // A folder that cannot be written, also for root, who writes anywhere: judged by its
    // permissions as a write-protected medium would be.
    static bool writableByPermissions(const QString &folder) {
        return QFileInfo(folder).permission(QFile::WriteOwner) && DataFolder::writable(folder);
    }
};

void DataStartTest::startChecks_data() {
    QTest::addColumn<QString>("staff");       // the staff file's script; empty: a 0-byte file
    QTest::addColumn<bool>("damaged");        // the staff file spoilt after it was made
    QTest::addColumn<QStringList>("copies");  // copies in kopie/ beforehand; "!" ones spoilt,
                                              // "~" ones empty
    QTest::addColumn<QStringList>("message"); // texts the one message holds; empty: none
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<int>("copiesAfter");

    const QStringList none;
    QTest::newRow("current files: no message, nothing copied")
        << current() << false << none << none << false << 0;
    QTest::newRow("an older staff file: upgraded without a message")
        << fixture(QStringLiteral("kadrel-older.sql")) << false << none << none << true << 1;
    QTest::newRow("an upgrade that fails: one message, the file as it was")
        << fixture(QStringLiteral("kadrel-text-key.sql")) << false << none
        << QStringList{QStringLiteral("Nie udało się zaktualizować pliku bazy danych %F"),
                       QStringLiteral("Plik pozostał bez zmian")}
        << false << 1;
    QTest::newRow("a damaged file: the newest good copy named")
        << current() << true
        << QStringList{QStringLiteral("kadrel_2024-03-01_08-00-00.db"),
                       QStringLiteral("!kadrel_2024-03-02_08-00-00.db"),
                       QStringLiteral("varnel_2024-03-03_08-00-00.db")}
        << QStringList{QStringLiteral("Plik bazy danych %F jest uszkodzony"),
                       QStringLiteral("Najnowsza dobra kopia zapasowa: %K/"
                                      "kadrel_2024-03-01_08-00-00.db"),
                       QStringLiteral("README")}
        << false << 3;
    QTest::newRow("an empty staff file: the newest good copy named, not the empty one")
        << QString() << false
        << QStringList{QStringLiteral("kadrel_2024-03-01_08-00-00.db"),
                       QStringLiteral("~kadrel_2024-03-04_08-00-00.db")}
        << QStringList{QStringLiteral("Plik bazy danych %F nie zawiera danych programu"),
                       QStringLiteral("Najnowsza dobra kopia zapasowa: %K/"
                                      "kadrel_2024-03-01_08-00-00.db")}
        << false << 2;
    QTest::newRow("a damaged file without a good copy")
        << current() << true << QStringList{QStringLiteral("!kadrel_2024-03-02_08-00-00.db")}
        << QStringList{QStringLiteral("Plik bazy danych %F jest uszkodzony"),
                       QStringLiteral("W folderze %K nie ma dobrej kopii zapasowej tego pliku")}
        << false << 1;
}

void DataStartTest::startChecks() {
    QFETCH(QString, staff);
    QFETCH(bool, damaged);
    QFETCH(QStringList, copies);
    QFETCH(QStringList, message);
    QFETCH(bool, upgraded);
    QFETCH(int, copiesAfter);

    QTemporaryDir dir;
    const QString program = makeFolder(dir, staff);
    const QString file = program + QStringLiteral("/db/kadrel.db");
    if (staff.isEmpty())
        shell::writeFile(file, {});
    const QString backups = program + QStringLiteral("/kopie");
    QDir().mkpath(backups);
    const QString good = dir.filePath(QStringLiteral("dobra.db"));
    dbfiles::make(good, current());
    for (QString copy : copies) {
        const QChar mark = copy.at(0);
        copy = backups + u'/' + copy.remove(u'!').remove(u'~');
        QVERIFY(QFile::copy(good, copy));
        if (mark == u'!')
            dbfiles::damage(copy, QStringLiteral("pracownicy"));
        if (mark == u'~')
            shell::writeFile(copy, {});
    }
    if (damaged)
        dbfiles::damage(file, QStringLiteral("pracownicy"));
    // A contractor's folder still named after a deleted contractor's key.
    QDir().mkpath(program + QStringLiteral("/rodo/9"));
    const QByteArray before = dbfiles::bytes(file);

    DataStart start(folder(program), &fixedNow);
    shell::MessageBoxes boxes;
    QVERIFY(start.prepare());

    if (message.isEmpty()) {
        QCOMPARE(boxes.boxes().size(), 0);
    } else {
        QCOMPARE(boxes.boxes().size(), 1);
        for (QString text : message) {
            text.replace(QStringLiteral("%F"), QDir::toNativeSeparators(file))
                .replace(QStringLiteral("%K"), QDir::toNativeSeparators(backups));
            QVERIFY2(boxes.boxes()[0].text.contains(text), qPrintable(boxes.boxes()[0].text));
        }
        QCOMPARE(boxes.boxes()[0].title, QStringLiteral("Kompendor BHP 2019"));
    }
    QCOMPARE(start.damaged(), damaged || staff.isEmpty() ? QStringList{file} : QStringList());
    // A copy is made before an upgrade, whether it then succeeds or not; none otherwise.
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), copiesAfter);
    const QString sequence = QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'kontr'");
    if (!upgraded) {
        // A sound current file changes in one thing only: the contractors' key sequence is kept
        // past the folder at every start.
        if (!damaged && staff == current())
            QCOMPARE(dbfiles::integer(file, sequence), qint64(9));
        else
            QCOMPARE(dbfiles::bytes(file), before);
        return;
    }
    QCOMPARE(dbfiles::integer(file, QStringLiteral("PRAGMA user_version")), qint64(3));
    QVERIFY(QFile::exists(backups +
                          QStringLiteral("/kadrel_2024-03-05_08-15-00_przed-aktualizacja.db")));
    QCOMPARE(dbfiles::integer(file, sequence), qint64(9));
}

// At every start, not only at an upgrade: a restored older copy of the staff file must not hand a
// new contractor the key of a folder made since. The sequence only ever grows.
void DataStartTest::contractorKeysPassTheFolders() {
    QTemporaryDir dir;
    const QString program = makeFolder(dir, current());
    const QString file = program + QStringLiteral("/db/kadrel.db");
    const QString sequence = QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'kontr'");
    const qint64 stored = dbfiles::integer(file, sequence);
    for (const char *name : {"rodo/2", "rodo/40", "rodo/archiwum"})
        QVERIFY(QDir().mkpath(program + u'/' + QLatin1String(name)));
    {
        DataStart start(folder(program), &fixedNow);
        shell::MessageBoxes boxes;
        QVERIFY(start.prepare());
        QCOMPARE(boxes.boxes().size(), 0);
    }
    QCOMPARE(dbfiles::integer(file, sequence), qint64(40));

    QVERIFY(QDir(program + QStringLiteral("/rodo/40")).removeRecursively());
    QVERIFY(QDir().mkpath(program + QStringLiteral("/rodo/39")));
    {
        DataStart start(folder(program), &fixedNow);
        QVERIFY(start.prepare());
    }
    QCOMPARE(dbfiles::integer(file, sequence), qint64(40));
    QVERIFY(stored < 40);
}

void DataStartTest::secondStartRefused() {
    QTemporaryDir dir;
    const QString program = makeFolder(dir, fixture(QStringLiteral("kadrel-older.sql")));
    InstanceLock first(program);
    QVERIFY(first.tryLock());
    QMap<QString, QByteArray> before;
    for (const QString &file : folder(program).databaseFiles())
        before.insert(file, dbfiles::bytes(file));

    DataStart second(folder(program), &fixedNow);
    shell::MessageBoxes boxes;
    QVERIFY(!second.prepare());

    QCOMPARE(boxes.boxes().size(), 1);
    const auto &box = boxes.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral("Program jest już uruchomiony na tych samych "
                                                "danych: komputer %1, użytkownik %2.")
                                     .arg(QSysInfo::machineHostName(), first.holderUser())),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(first.fileName())), qPrintable(box.text));
    // Nothing was checked, upgraded or copied.
    for (auto file = before.begin(); file != before.end(); ++file)
        QCOMPARE(dbfiles::bytes(file.key()), file.value());
    QVERIFY(!QFile::exists(program + QStringLiteral("/kopie")));
}

void DataStartTest::lockLeftBehind_data() {
    QTest::addColumn<QByteArray>("lock"); // the lock file's contents
    QTest::addColumn<bool>("held");       // a program holds the file open and locked
    QTest::addColumn<QString>("refusal"); // what the one message begins with; empty: none

    const InstanceLock::Computer here = InstanceLock::thisComputer();
    // A process that has ended on this computer.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ended.waitForStarted();
    const qint64 gone = ended.processId();
    ended.waitForFinished();
    const QByteArray running = QByteArray::number(QCoreApplication::applicationPid());

    QTest::newRow("left by a program that ended on this computer")
        << InstanceLock::contents(gone, here) << false << QString();
    QTest::newRow("an empty lock file that nothing holds") << QByteArray() << false << QString();
    QTest::newRow("a lock file of garbage that nothing holds")
        << QByteArray("\x01\xFE\n\n") << false << QString();
    QTest::newRow("an empty lock file held by a program")
        << QByteArray() << true << QStringLiteral("Plik blokady %L nie podaje");
    QTest::newRow("another computer's program")
        << InstanceLock::contents(gone, {QStringLiteral("biuro-2"), "b0"}) << false
        << QStringLiteral("Program jest już uruchomiony na tych samych danych: komputer "
                          "biuro-2");
    // A computer cloned from this one's disk has its host name and machine id, and a boot id
    // of its own; the process id means nothing here.
    QTest::newRow("a computer cloned from this one's disk")
        << InstanceLock::contents(running.toLongLong(), {here.host, "inny-rozruch"}) << false
        << QStringLiteral("Program jest już uruchomiony na tych samych danych: komputer ") +
               here.host;
}

void DataStartTest::lockLeftBehind() {
    QFETCH(QByteArray, lock);
    QFETCH(bool, held);
    QFETCH(QString, refusal);

    QTemporaryDir dir;
    const QString program = makeFolder(dir, current());
    const QString lockFile = program + u'/' + InstanceLock::FileName;
    shell::writeFile(lockFile, lock);
    // Older than a lock that its program is still writing.
    QFile old(lockFile);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                            QFileDevice::FileModificationTime));
    if (held)
        QCOMPARE(::flock(old.handle(), LOCK_EX | LOCK_NB), 0);

    DataStart start(folder(program), &fixedNow);
    shell::MessageBoxes boxes;
    QCOMPARE(start.prepare(), refusal.isEmpty());
    if (refusal.isEmpty()) {
        QCOMPARE(boxes.boxes().size(), 0);
        QVERIFY(dbfiles::bytes(lockFile).startsWith(
            QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        return;
    }
    // Refused with a message that names the lock file, which stays as it was.
    QCOMPARE(boxes.boxes().size(), 1);
    const QString text = boxes.boxes()[0].text;
    const QString shownFile = QDir::toNativeSeparators(lockFile);
    QVERIFY2(text.startsWith(QString(refusal).replace(QStringLiteral("%L"), shownFile)),
             qPrintable(text));
    QVERIFY2(text.contains(shownFile), qPrintable(text));
    QCOMPARE(dbfiles::bytes(lockFile), lock);
}

void DataStartTest::programFolderLayouts_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("a write-protected program folder with its data") << false;
    QTest::newRow("installed: no data beside the program") << true;
}

void DataStartTest::programFolderLayouts() {
    QFETCH(bool, installed);

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    const QString bundle = dir.filePath(QStringLiteral("share/kompendor"));
    const QString dataHere = installed ? bundle : program;
    QDir().mkpath(program);
    QDir().mkpath(dataHere);
    makeFolder(dir, current());
    QVERIFY(QDir().rename(dir.filePath(QStringLiteral("db")), dataHere + QStringLiteral("/db")));
    const QString source = dataHere + QStringLiteral("/db/kadrel.db");
    const QMap<QString, QStringList> rows = dbfiles::dump(source);
    const QByteArray whole = dbfiles::bytes(source);

    // A program stopped in the middle of a change left the staff file half written, with the
    // journal that puts it back.
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(source.toUtf8().constData(), &db), SQLITE_OK);
        QVERIFY(
            sqlExec(db, QStringLiteral("PRAGMA cache_size = 1; BEGIN; UPDATE pracownicy SET "
                                       "NAZWISKOIMIE = printf('%.3000d', ID); DELETE FROM l4;")));
        const QByteArray file = dbfiles::bytes(source);
        const QByteArray journal = dbfiles::bytes(source + QStringLiteral("-journal"));
        QVERIFY(!journal.isEmpty());
        sqlExec(db, QStringLiteral("ROLLBACK"));
        sqlite3_close(db);
        shell::writeFile(source, file);
        shell::writeFile(source + QStringLiteral("-journal"), journal);
    }
    QVERIFY(dbfiles::bytes(source) != whole);
    const QString user = dir.filePath(QStringLiteral("home/kompendor"));
    for (const QString &path : {program + QStringLiteral("/db"), program})
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    const auto writableAgain = qScopeGuard([&program] {
        for (const QString &path : {program + QStringLiteral("/db"), program})
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    DataStart start(DataFolder(program, user, bundle, &writableByPermissions), &fixedNow);
    shell::MessageBoxes boxes;
    QVERIFY(start.prepare());
    QCOMPARE(start.folder().path(), user);
    QCOMPARE(start.damaged(), QStringList());
    // The staff file as it was before the change that was cut short.
    QCOMPARE(dbfiles::dump(user + QStringLiteral("/db/kadrel.db")), rows);
    if (installed) {
        QCOMPARE(boxes.boxes().size(), 0);
        return;
    }
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].icon, QMessageBox::Warning);
    const QString text = boxes.boxes()[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Folder programu %1 jest tylko do odczytu")
                                 .arg(QDir::toNativeSeparators(program))),
             qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(user)), qPrintable(text));
}

void DataStartTest::backupAfterShow() {
    QTemporaryDir dir;
    const QString program = makeFolder(dir, current());
    dbfiles::damage(program + QStringLiteral("/db/brenvik.db"), QStringLiteral("dokumenty"));
    QDir().mkpath(program + QStringLiteral("/tree"));
    for (const char *tree : {"tree.txt", "treekompdinst.txt"})
        QFile::copy(QStringLiteral(DOCS_DIR "/") + QLatin1String(tree),
                    program + QStringLiteral("/tree/") + QLatin1String(tree));

    DataStart start(folder(program), &fixedNow);
    shell::MessageBoxes boxes;
    QVERIFY(start.prepare());
    QCOMPARE(boxes.boxes().size(), 1); // the damaged document base
    shell::Shell shell(start.folder().path(), program + QStringLiteral("/tree"));
    shell.show();
    QVERIFY(shell.window()->isVisible());

    // Started after the window is up, the copies are made from the event loop, not at once.
    start.startBackup();
    const QString backups = program + QStringLiteral("/kopie");
    QVERIFY(QDir(backups).entryList(QDir::Files).isEmpty());
    QSignalSpy finished(start.backup(), &DailyBackup::finished);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().at(1).toStringList(), QStringList());
    // Each sound file once; the damaged one is left out.
    QCOMPARE(QDir(backups).entryList(QDir::Files),
             (QStringList{QStringLiteral("kadrel_2024-03-05_08-15-00.db"),
                          QStringLiteral("kompdinst_2024-03-05_08-15-00.db"),
                          QStringLiteral("varnel_2024-03-05_08-15-00.db")}));
    QCOMPARE(boxes.boxes().size(), 1);
}

void DataStartTest::missingAtStart() {
    QTemporaryDir dir;
    const QString program = makeFolder(dir, current());
    const QString file = program + QStringLiteral("/db/kadrel.db");
    QVERIFY(QFile::remove(file));

    shell::MessageBoxes boxes;
    {
        DataStart start(folder(program), &fixedNow);
        QVERIFY(start.prepare());
        QCOMPARE(boxes.boxes().size(), 0);
        // Opening its datasets makes the file empty, and says so; the day's round leaves it be.
        shell::writeFile(file, {});
        start.startBackup();
        QSignalSpy finished(start.backup(), &DailyBackup::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(1).toStringList(), QStringList());
        QCOMPARE(QDir(program + QStringLiteral("/kopie")).entryList({QStringLiteral("kadrel_*")}),
                 QStringList());
        QCOMPARE(boxes.boxes().size(), 0);
    }

    // At the next start it is a file without the program's data: told, and not copied.
    DataStart next(folder(program), &fixedNow);
    QVERIFY(next.prepare());
    QCOMPARE(next.damaged(), QStringList{file});
    QCOMPARE(boxes.boxes().size(), 1);
}

void DataStartTest::clockBehindTold() {
    QTemporaryDir dir;
    const QString program = makeFolder(dir, current());
    const QString backups = program + QStringLiteral("/kopie");
    QDir().mkpath(backups);
    // Made while the clock was right, ten days after the day that the clock shows now.
    QVERIFY(QFile::copy(program + QStringLiteral("/db/kadrel.db"),
                        backups + QStringLiteral("/kadrel_2024-03-15_08-00-00.db")));

    DataStart start(folder(program), &fixedNow);
    shell::MessageBoxes boxes;
    QVERIFY(start.prepare());
    start.startBackup();
    QSignalSpy finished(start.backup(), &DailyBackup::finished);
    QVERIFY(finished.wait(20000));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].icon, QMessageBox::Warning);
    QVERIFY2(boxes.boxes()[0].text.startsWith(
                 QStringLiteral("Zegar komputera wskazuje 2024-03-05 08:15, a najnowsza kopia "
                                "zapasowa w folderze %1 jest z 2024-03-15 08:00.")
                     .arg(QDir::toNativeSeparators(backups))),
             qPrintable(boxes.boxes()[0].text));
    // Today's copy is made and kept all the same.
    QVERIFY(QFile::exists(backups + QStringLiteral("/kadrel_2024-03-05_08-15-00.db")));
}

QTEST_MAIN(DataStartTest)
#include "DataStartTest.moc"
