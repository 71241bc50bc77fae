#include "upkeep/DataFolder.h"
#include "upkeep/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

// Where the data lives (beside the program or in the user's data location), how the user's
// folder is filled on first start, and the lock that keeps one program per data folder.
class DataFolderTest : public QObject {
    Q_OBJECT
private slots:
    void locate_data();
    void locate();
    void fill();
    void fillCutShort();
    void keptToTheOwner_data();
    void keptToTheOwner();
    void lock();
    void staleLock_data();
    void staleLock();

private:
    static void write(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // An installed layout: the program in bin/, its bundled files in share/kompendor.
    static void makeBundle(const QString &bundle) {
        for (const QString &name : DataFolder::DatabaseNames)
            write(bundle + QStringLiteral("/db/") + name, "baza " + name.toUtf8());
        write(bundle + QStringLiteral("/druki/BHP/Ocena ryzyka/Karta oceny ryzyka.rtf"), "karta");
        write(bundle + QStringLiteral("/dane/BHP/Obowiązki pracodawcy.rtf"), "obowiązki");
        write(bundle + QStringLiteral("/tree.txt"), "drzewo");
        write(bundle + QStringLiteral("/treekompdinst.txt"), "drzewo szkoleń");
    }
};

void DataFolderTest::locate_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<QString>("bundle"); // relative to the temporary folder

    QTest::newRow("a writable program folder with its data: a stage folder, a USB stick")
        << QStringLiteral("portable") << true << QStringLiteral("bin");
    QTest::newRow("installed: the bundled files in share/kompendor")
        << QStringLiteral("installed") << false << QStringLiteral("share/kompendor");
    QTest::newRow("a program alone in a writable folder keeps its files beside it")
        << QStringLiteral("alone") << true << QStringLiteral("bin");
    QTest::newRow("a program folder with data that cannot be written")
        << QStringLiteral("read-only") << false << QStringLiteral("bin");
}

void DataFolderTest::locate() {
    QFETCH(QString, layout);
    QFETCH(bool, beside);
    QFETCH(QString, bundle);

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(program);
    if (layout == QStringLiteral("portable") || layout == QStringLiteral("read-only"))
        makeBundle(program);
    if (layout == QStringLiteral("installed"))
        makeBundle(dir.filePath(QStringLiteral("share/kompendor")));
    if (layout == QStringLiteral("read-only")) {
        for (const QString &folder : {program + QStringLiteral("/db"), program})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    const QString user = dir.filePath(QStringLiteral("home/.local/share/kompendor"));

    // Root writes into any folder: a folder is judged by its permissions as a write-protected
    // medium would be.
    const auto canWrite = [](const QString &folder) {
        return QFileInfo(folder).permission(QFile::WriteOwner) && DataFolder::writable(folder);
    };
    const DataFolder folder(program, user, program + QStringLiteral("/../share/kompendor"),
                            canWrite);
    QCOMPARE(folder.besideProgram(), beside);
    // Only a program folder with data of its own is worth a word when it cannot be written.
    QCOMPARE(folder.readOnlyProgram(), layout == QStringLiteral("read-only") ? program : QString());
    QCOMPARE(folder.path(), beside ? program : user);
    QCOMPARE(folder.bundle(), dir.filePath(bundle));
    QCOMPARE(folder.treeFolder(), beside ? QString() : user);
    QCOMPARE(folder.databaseFiles().last(), folder.path() + QStringLiteral("/db/kadrel.db"));
    for (const QString &path : {program + QStringLiteral("/db"), program})
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void DataFolderTest::fill() {
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("share/kompendor"));
    makeBundle(bundle);
    const QString user = dir.filePath(QStringLiteral("dane-uzytkownika"));
    const DataFolder folder(dir.filePath(QStringLiteral("bin")), user, bundle);
    folder.create();
    folder.fill();

    for (const QString &file : {QStringLiteral("db/kadrel.db"), QStringLiteral("db/varnel.db"),
                                QStringLiteral("druki/BHP/Ocena ryzyka/Karta oceny ryzyka.rtf"),
                                QStringLiteral("dane/BHP/Obowiązki pracodawcy.rtf"),
                                QStringLiteral("tree.txt"), QStringLiteral("treekompdinst.txt")})
        QCOMPARE(read(user + u'/' + file), read(bundle + u'/' + file));
    QVERIFY(QFileInfo(user + QStringLiteral("/rodo")).isDir());
    QVERIFY(QFileInfo(user + QStringLiteral("/kopie")).isDir());
    QVERIFY(QFileInfo(user + QStringLiteral("/db/kadrel.db")).isWritable());

    // Filled once: later starts bring back nothing the user changed or removed.
    write(user + QStringLiteral("/db/kadrel.db"), "zmieniona");
    QVERIFY(QFile::remove(user + QStringLiteral("/tree.txt")));
    folder.fill();
    QCOMPARE(read(user + QStringLiteral("/db/kadrel.db")), QByteArray("zmieniona"));
    QVERIFY(!QFile::exists(user + QStringLiteral("/tree.txt")));
}

void DataFolderTest::keptToTheOwner_data() {
    QTest::addColumn<bool>("besideProgram"); // else the user's data location
    QTest::newRow("beside the program") << true;
    QTest::newRow("the user's data location") << false;
}

// The data folder and the copies' folder hold personal data: whatever they allowed before, and
// made or not, they are left to their owner alone.
void DataFolderTest::keptToTheOwner() {
    QFETCH(bool, besideProgram);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    const QString user = dir.filePath(QStringLiteral("dane-uzytkownika"));
    const QString bundle = dir.filePath(QStringLiteral("share/kompendor"));
    makeBundle(bundle);
    if (besideProgram)
        QVERIFY(QDir().mkpath(program + QStringLiteral("/db")));
    const DataFolder folder(program, user, bundle);
    folder.create();
    folder.fill();
    QVERIFY(QFile::setPermissions(
        folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                           QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    QCOMPARE(folder.keepPrivate(), QStringList());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString &path : {folder.path(), folder.backupFolder()}) {
        const QFileInfo info(path);
        QVERIFY2(info.isDir(), qPrintable(path));
        QCOMPARE(info.permissions() & others, QFile::Permissions());
        QVERIFY(
            info.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
}

void DataFolderTest::fillCutShort() {
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("share/kompendor"));
    makeBundle(bundle);
    const QString user = dir.filePath(QStringLiteral("dane-uzytkownika"));
    // A first start that stopped while copying: one document copied, one half written, the
    // database files half done.
    write(user + QStringLiteral("/druki/BHP/Ocena ryzyka/Karta oceny ryzyka.rtf"), "karta");
    write(user + QStringLiteral("/dane/BHP/Obowiązki pracodawcy.rtf.part"), "obo");
    write(user + QStringLiteral("/db.part/varnel.db"), "baza");

    const DataFolder folder(dir.filePath(QStringLiteral("bin")), user, bundle);
    folder.fill();
    QCOMPARE(read(user + QStringLiteral("/dane/BHP/Obowiązki pracodawcy.rtf")),
             QByteArray("obowiązki"));
    QCOMPARE(QDir(user + QStringLiteral("/db")).entryList(QDir::Files).size(),
             DataFolder::DatabaseNames.size());
    QCOMPARE(read(user + QStringLiteral("/db/varnel.db")), QByteArray("baza varnel.db"));
    QVERIFY(!QFile::exists(user + QStringLiteral("/db.part")));
    QVERIFY(!QFile::exists(user + QStringLiteral("/dane/BHP/Obowiązki pracodawcy.rtf.part")));
}

void DataFolderTest::lock() {
    QTemporaryDir dir;
    {
        InstanceLock first(dir.path());
        QVERIFY(first.tryLock());
        InstanceLock second(dir.path());
        QVERIFY(!second.tryLock());
        QCOMPARE(second.holderHost(), QSysInfo::machineHostName());
        QTemporaryFile mine(dir.filePath(QStringLiteral("XXXXXX")));
        QVERIFY(mine.open());
        QCOMPARE(second.holderUser(), QFileInfo(mine.fileName()).owner());
        QVERIFY(!second.holderUser().isEmpty());
    }
    // The lock goes with the program that held it.
    QVERIFY(!QFile::exists(dir.filePath(InstanceLock::FileName)));
    QVERIFY(InstanceLock(dir.path()).tryLock());
}

void DataFolderTest::staleLock_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("age"); // seconds since the lock file was written
    QTest::addColumn<bool>("takenOver");

    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ended.waitForStarted();
    const qint64 gone = ended.processId();
    ended.waitForFinished();
    const InstanceLock::Computer here = InstanceLock::thisComputer();

    QTest::newRow("its program ended on this computer")
        << InstanceLock::contents(gone, here) << 0 << true;
    QTest::newRow("before this computer's last start: it may be a clone's on a shared disk")
        << InstanceLock::contents(gone, {here.host, "wczesniejszy-rozruch"}) << 3600 << false;
    QTest::newRow("no boot id: the computer cannot be told")
        << InstanceLock::contents(gone, {here.host, {}}) << 3600 << false;
    QTest::newRow("empty, and old") << QByteArray() << 60 << true;
    QTest::newRow("empty, just made: its program is writing it") << QByteArray() << 0 << false;
}

void DataFolderTest::staleLock() {
    QFETCH(QByteArray, contents);
    QFETCH(int, age);
    QFETCH(bool, takenOver);

    QTemporaryDir dir;
    const QString lockFile = dir.filePath(InstanceLock::FileName);
    write(lockFile, contents);
    QFile file(lockFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-age),
                             QFileDevice::FileModificationTime));

    InstanceLock next(dir.path());
    QCOMPARE(next.tryLock(), takenOver);
    QCOMPARE(read(lockFile) == contents, !takenOver);
}

QTEST_GUILESS_MAIN(DataFolderTest)
#include "DataFolderTest.moc"
