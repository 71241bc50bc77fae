/*
 * Performs a real installation and a real start of the program, each in its own process, and
 * judges them by exit codes and by the files they leave. The order of the steps matters: the user
 * is chosen first, the prefix is installed, checked, closed to writing and listed, and only then
 * does the program run with a home folder of its own. The data is examined after the process has
 * ended. A last listing of the prefix is compared with the one taken before the start.
 */
#include "tests/common/ProcessEnd.h"
#include "tests/common/RawSql.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The installed program: laid out by `cmake --install` into a temporary prefix that the user
// who starts it cannot write, it keeps its data in that user's data location, filled from the
// bundled files, and never writes into its own folder.
class InstallTest : public QObject {
    Q_OBJECT
private slots:
    void installedProgram();

private:
    // Returns paths relative to root, hidden entries and folders included, so that trees in
    // different places can be compared. Sorting is needed because QDirIterator promises no order.
    // Only names are recorded: an added or removed file shows up, a changed content does not.
    static QStringList listing(const QString &root) {
        QStringList files;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    // Changes only the owner's write bits. Read and execute bits stay as they were, so the tree
    // can still be walked when the permission is given back.
    static void setWritable(const QString &root, bool writable) {
        QStringList paths = listing(root);
        // The empty relative path resolves to root itself, which listing() leaves out. Without it
        // new files could still be created directly in root.
        paths << QString();
        for (const QString &relative : paths) {
            const QString path = QDir(root).filePath(relative);
            QFile::Permissions permissions = QFile::permissions(path);
            permissions.setFlag(QFile::WriteOwner, writable);
            permissions.setFlag(QFile::WriteUser, writable);
            QFile::setPermissions(path, permissions);
        }
    }
};

void InstallTest::installedProgram() {
    // Root writes into any folder: the program is then started as a user who cannot.
    QStringList asUser;
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (uid == 0) {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody)
            QSKIP("running as root, and there is no user 'nobody' to start the program as");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("running as root, and there is no setpriv to start the program as another user");
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        // These are arguments for setpriv, and the final "--" ends its options so that the
        // program's path, appended later, is taken as the command. With uid and gid 65534 the call
        // becomes: setpriv --reuid=65534 --regid=65534 --clear-groups -- <prefix>/bin/kompendor.
        // When the test is not run by root the list stays empty, and that later selects the direct
        // start.
        asUser = {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                  QStringLiteral("--clear-groups"), QStringLiteral("--")};
    }

    // Under /tmp, which every user can reach, whatever TMPDIR says.
    QTemporaryDir dir(QStringLiteral("/tmp/kompendor-install-XXXXXX"));
    QVERIFY(dir.isValid());
    // QTemporaryDir creates its folder for the owner alone, so another user could not reach the
    // program inside it without this.
    QVERIFY(::chmod(dir.path().toUtf8().constData(), 0755) == 0);
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                   QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    const QString program = prefix + QStringLiteral("/bin/kompendor");
    QVERIFY(QFileInfo(program).isExecutable());
    for (const QString &file :
         {QStringLiteral("share/kompendor/db/kadrel.db"),
          QStringLiteral("share/kompendor/tree.txt"),
          QStringLiteral("share/applications/pl.kompendor.Kompendor.desktop"),
          QStringLiteral("share/icons/hicolor/scalable/apps/pl.kompendor.Kompendor.svg"),
          QStringLiteral("share/metainfo/pl.kompendor.Kompendor.metainfo.xml")})
        QVERIFY2(QFile::exists(prefix + u'/' + file), qPrintable(file));
    // The desktop entry and the AppStream metadata pass their validators, where installed.
    const QList<QStringList> validators{
        {QStringLiteral("desktop-file-validate"),
         prefix + QStringLiteral("/share/applications/pl.kompendor.Kompendor.desktop")},
        {QStringLiteral("appstreamcli"), QStringLiteral("validate"), QStringLiteral("--no-net"),
         prefix + QStringLiteral("/share/metainfo/pl.kompendor.Kompendor.metainfo.xml")}};
    // Taken by value because takeFirst() removes the tool's name and leaves just its arguments:
    // from the appstreamcli entry remain "validate", "--no-net" and the file's path. A tool that
    // is not found is passed over and does not fail the test.
    for (QStringList validator : validators) {
        const QString tool = QStandardPaths::findExecutable(validator.takeFirst());
        if (tool.isEmpty())
            continue;
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(tool, validator);
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, check.readAll().constData());
    }

    if (geteuid() != 0)
        setWritable(prefix, false);
    // The temporary folder can be removed again, however the test ends.
    const auto writableAgain = qScopeGuard([&prefix] { setWritable(prefix, true); });
    const QStringList installed = listing(prefix);

    const QString home = dir.filePath(QStringLiteral("home"));
    const QString runtime = home + QStringLiteral("/run");
    QVERIFY(QDir().mkpath(runtime));
    // The XDG base directory rules require the runtime folder to be accessible to its owner only.
    QVERIFY(::chmod(runtime.toUtf8().constData(), 0700) == 0);
    // Root has just created both folders, so they are handed to the user the program will run as;
    // otherwise it could not create its data below home.
    if (geteuid() == 0) {
        for (const QString &path : {home, runtime})
            QVERIFY(::chown(path.toUtf8().constData(), uid, gid) == 0);
    }
    // Starts from the current environment and redirects the home and XDG locations, which keeps
    // the run away from the data of whoever starts the test. XDG_DATA_HOME also fixes where the
    // checks below look.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    QProcess run;
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(home);
    run.setProcessChannelMode(QProcess::MergedChannels);
    if (asUser.isEmpty())
        run.start(program, {});
    else
        run.start(QStringLiteral("setpriv"), asUser << program);
    QVERIFY(run.waitForStarted());

    // The day's copies are made once the window is up: their arrival shows that the start went
    // through without a message in the way.
    const QString data = home + QStringLiteral("/.local/share/kompendor");
    QDeadlineTimer deadline(120000);
    // Ends when four copies exist, the program has exited or 120 seconds have passed. A kopie
    // folder that does not exist yet lists as empty, so it counts as 0. waitForFinished(200)
    // serves as the pause between looks and returns sooner if the process ends.
    while (QDir(data + QStringLiteral("/kopie")).entryList({QStringLiteral("*.db")}).size() < 4 &&
           run.state() == QProcess::Running && !deadline.hasExpired())
        run.waitForFinished(200);
    // Read before terminate(), after which a program that had exited by itself could not be told
    // from one stopped here.
    const bool running = run.state() == QProcess::Running;
    run.terminate();
    // The process has to be gone before its output and databases are read, so one that ignores the
    // polite request for 10 seconds is killed.
    if (!finishedWithin(run, 10000)) {
        run.kill();
        run.waitForFinished();
    }
    const QByteArray output = run.readAll();
    QVERIFY2(running, output.constData());
    QCOMPARE(QDir(data + QStringLiteral("/kopie")).entryList({QStringLiteral("*.db")}).size(), 4);

    // The user's data location holds the data, filled from the bundled files.
    for (const QString &name : {QStringLiteral("varnel.db"), QStringLiteral("brenvik.db"),
                                QStringLiteral("kompdinst.db"), QStringLiteral("kadrel.db")})
        QVERIFY2(QFile::exists(data + QStringLiteral("/db/") + name), qPrintable(name));
    for (const QString &file : {QStringLiteral("tree.txt"), QStringLiteral("treekompdinst.txt")})
        QVERIFY(QFile::exists(data + u'/' + file));
    // Equal listings mean that no bundled name is missing from the user's copy and none has been
    // added.
    for (const QString &folder : {QStringLiteral("druki"), QStringLiteral("dane")})
        QCOMPARE(listing(data + u'/' + folder),
                 listing(prefix + QStringLiteral("/share/kompendor/") + folder));
    QVERIFY(QFileInfo(data + QStringLiteral("/rodo")).isDir());
    // A new installation starts with empty registers beside full document bases.
    const QString registers = data + QStringLiteral("/db/kadrel.db");
    for (const char *table : {"pracownicy", "l4", "spoznienia", "urlopy", "akta", "zatrudnienie",
                              "kontr", "terminarz"}) {
        QCOMPARE(sqlRows(registers, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table),
                         QString()),
                 QStringList{QStringLiteral("0")});
    }
    for (const char *base : {"varnel", "kompdinst"}) {
        const QStringList rows =
            sqlRows(data + QStringLiteral("/db/") + QLatin1String(base) + QStringLiteral(".db"),
                    QStringLiteral("SELECT count(*) FROM dokumenty"), QString());
        // A query that gives no rows fails here too: value(0) is then an empty string, which
        // toInt() turns into 0.
        QVERIFY2(rows.value(0).toInt() > 0, base);
    }
    // Nothing was written beside the program.
    QCOMPARE(listing(prefix), installed);
}

// The test needs no GUI application of its own, as the windows belong to the separate process.
QTEST_GUILESS_MAIN(InstallTest)
#include "InstallTest.moc"
