#include "tests/app/ShellFixture.h"

#include "app/DataStart.h"
#include "tests/common/DatabaseFiles.h"
#include "upkeep/DailyBackup.h"
#include "upkeep/InstanceLock.h"

#include <QSignalSpy>
#include <QSysInfo>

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
    void contractorKeysPassTheFolders();
    void backupAfterShow();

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
};

void DataStartTest::startChecks_data() {
    QTest::addColumn<QString>("staff");       // the staff file's script
    QTest::addColumn<bool>("damaged");        // the staff file spoilt after it was made
    QTest::addColumn<QStringList>("copies");  // copies in kopie/ beforehand; "!" ones spoilt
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
    const QString backups = program + QStringLiteral("/kopie");
    QDir().mkpath(backups);
    for (QString copy : copies) {
        const bool spoilt = copy.startsWith(u'!');
        copy = backups + u'/' + copy.remove(u'!');
        QVERIFY(QFile::copy(file, copy));
        if (spoilt)
            dbfiles::damage(copy, QStringLiteral("pracownicy"));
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
    QCOMPARE(start.damaged(), damaged ? QStringList{file} : QStringList());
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
    QCOMPARE(dbfiles::integer(file, QStringLiteral("PRAGMA user_version")), qint64(1));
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
    // Nothing was checked, upgraded or copied.
    for (auto file = before.begin(); file != before.end(); ++file)
        QCOMPARE(dbfiles::bytes(file.key()), file.value());
    QVERIFY(!QFile::exists(program + QStringLiteral("/kopie")));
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

QTEST_MAIN(DataStartTest)
#include "DataStartTest.moc"
