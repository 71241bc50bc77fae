#include "app/ServerStart.h"
#include "contractors/ContractorFolder.h"
#include "data/DbError.h"
#include "documents/CategoryTree.h"
#include "upkeep/InstanceLock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's own small files with something else in their place: a named pipe, a folder or a
// link to nothing. Each is refused at once with a message naming it; nothing waits on a pipe.
class OddFilesTest : public QObject {
    Q_OBJECT
private slots:
    void refusedAtOnce_data();
    void refusedAtOnce();
};

namespace {

// Puts `kind` at `path`.
bool make(const QString &kind, const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    return ::symlink("/nonexistent/kompendor", name.constData()) == 0;
}

// Should a reader wait on the pipe, it is let go after a few seconds by a writer that opens and
// closes it: the test then fails on what was read rather than hanging.
class PipeRelease {
public:
    explicit PipeRelease(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] {
            for (int tick = 0; !m_done; ++tick) {
                if (tick >= 100) {
                    const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }) {}
    ~PipeRelease() {
        m_done = true;
        m_thread.join();
    }

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

void OddFilesTest::refusedAtOnce_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    for (const char *file : {"kompendor.ini", "kompendor.lock", "tree.txt", "rodo/7/.kontrahent"})
        for (const char *kind : {"pipe", "folder", "link to nothing"})
            QTest::addRow("%s: %s", file, kind)
                << QString::fromLatin1(file) << QString::fromLatin1(kind);
}

void OddFilesTest::refusedAtOnce() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(make(kind, path));
    const PipeRelease release(path);
    QElapsedTimer timer;
    timer.start();

    QString told;
    if (file == QLatin1String("kompendor.ini")) {
        told = StoreChoice::fromIniFile(path).problem;
    } else if (file == QLatin1String("kompendor.lock")) {
        InstanceLock lock(dir.path());
        QCOMPARE(lock.lock(), InstanceLock::Result::Failed);
        told = lock.error();
    } else {
        try {
            if (file == QLatin1String("tree.txt")) {
                QTreeWidget tree;
                loadCategoryTree(&tree, path);
            } else {
                ContractorFolder::checkOwner(QFileInfo(path).path(), QStringLiteral("Saldo"));
            }
        } catch (const DbError &error) {
            told = error.message();
        }
    }
    QVERIFY2(timer.elapsed() < 3000, "waited on the file");
    QVERIFY2(told.contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())) &&
                 told.contains(QStringLiteral("nie jest zwykłym plikiem")),
             qPrintable(told));
}

QTEST_MAIN(OddFilesTest)
#include "OddFilesTest.moc"
