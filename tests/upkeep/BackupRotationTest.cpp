#include "upkeep/BackupRotation.h"
#include "upkeep/DailyBackup.h"
#include "data/DbError.h"
#include "tests/common/DatabaseFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The dated copies: one a day, the last fourteen kept, each checked before older ones go, and
// the newest good one found when a file is damaged; the day's round worked off from the event
// loop while the program goes on writing.
class BackupRotationTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void rotation_data();
    void rotation();
    void unsoundCopyRemovesNothing();
    void newestGoodCopy();
    void dailyRound();
    void writesDuringTheRound();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString folder() const { return path(QStringLiteral("kopie")); }
    BackupRotation backups() {
        return BackupRotation(folder(), [this] { return m_now; });
    }
    QStringList names(const QStringList &paths) const {
        QStringList result;
        for (const QString &p : paths)
            result << QFileInfo(p).fileName();
        return result;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    QDateTime m_now;
};

void BackupRotationTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = path(QStringLiteral("kadrel.db"));
    dbfiles::make(m_file, QStringLiteral("CREATE TABLE pracownicy (ID INTEGER PRIMARY KEY "
                                         "AUTOINCREMENT, NAZWISKOIMIE TEXT);"
                                         "INSERT INTO pracownicy (NAZWISKOIMIE) VALUES "
                                         "('Kowalska Anna'), ('Żółkiewski Grzegorz');"));
    m_now = QDateTime(QDate(2024, 3, 1), QTime(7, 30, 5));
}

void BackupRotationTest::rotation_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("startsPerDay");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("oldest");

    QTest::newRow("one start a day, three days") << 3 << 1 << 3 << QStringLiteral("2024-03-01");
    QTest::newRow("three starts a day: one copy a day")
        << 3 << 3 << 3 << QStringLiteral("2024-03-01");
    QTest::newRow("fourteen days: all kept") << 14 << 1 << 14 << QStringLiteral("2024-03-01");
    QTest::newRow("twenty days: the last fourteen")
        << 20 << 2 << 14 << QStringLiteral("2024-03-07");
}

void BackupRotationTest::rotation() {
    QFETCH(int, days);
    QFETCH(int, startsPerDay);
    QFETCH(int, kept);
    QFETCH(QString, oldest);

    // The copy made before an upgrade is the rotation's to keep, not to count.
    QDir().mkpath(folder());
    const QString upgradeCopy = backups().newCopyPath(m_file, BackupRotation::UpgradeSuffix);
    QVERIFY(QFile::copy(m_file, upgradeCopy));

    for (int day = 0; day < days; ++day) {
        for (int start = 0; start < startsPerDay; ++start) {
            const QString copy = backups().backUp(m_file);
            QCOMPARE(copy.isEmpty(), start > 0);
            m_now = m_now.addSecs(3600);
        }
        m_now = m_now.addDays(1).addSecs(-3600 * startsPerDay);
    }

    const QStringList daily = backups().dailyCopies(m_file);
    QCOMPARE(daily.size(), kept);
    QVERIFY(names(daily).last().startsWith(QStringLiteral("kadrel_") + oldest + u'_'));
    QVERIFY(QFile::exists(upgradeCopy));
    QCOMPARE(dbfiles::dump(daily.first()), dbfiles::dump(m_file));
    // Nothing but whole copies in the folder.
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), kept + 1);
}

void BackupRotationTest::unsoundCopyRemovesNothing() {
    for (int day = 0; day < BackupRotation::Kept; ++day) {
        backups().backUp(m_file);
        m_now = m_now.addDays(1);
    }
    const QStringList before = QDir(folder()).entryList(QDir::Files);
    dbfiles::damage(m_file, QStringLiteral("pracownicy"));

    QVERIFY_THROWS_EXCEPTION(DbError, backups().backUp(m_file));
    QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
}

void BackupRotationTest::newestGoodCopy() {
    QCOMPARE(backups().newestGoodCopy(m_file), QString());
    QStringList copies;
    for (int day = 0; day < 3; ++day) {
        copies << backups().backUp(m_file);
        m_now = m_now.addDays(1);
    }
    QCOMPARE(backups().newestGoodCopy(m_file), copies[2]);
    dbfiles::damage(copies[2], QStringLiteral("pracownicy"));
    QCOMPARE(backups().newestGoodCopy(m_file), copies[1]);
    // A copy made before an upgrade counts when it is the newest good one.
    const QString upgradeCopy = backups().newCopyPath(m_file, BackupRotation::UpgradeSuffix);
    QVERIFY(QFile::copy(m_file, upgradeCopy));
    QCOMPARE(backups().newestGoodCopy(m_file), upgradeCopy);
}

void BackupRotationTest::dailyRound() {
    const QString documents = path(QStringLiteral("varnel.db"));
    dbfiles::make(documents, QStringLiteral("CREATE TABLE dokumenty (id INTEGER PRIMARY KEY);"));
    const QStringList files{documents, path(QStringLiteral("brakujacy.db")), m_file};

    for (int start = 0; start < 2; ++start) {
        DailyBackup round(backups(), files);
        QSignalSpy finished(&round, &DailyBackup::finished);
        round.start();
        // Nothing is copied until the event loop runs.
        QVERIFY(round.isRunning());
        QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty() || start > 0);
        QVERIFY(finished.wait(10000));
        const QStringList copies = finished.first().at(0).toStringList();
        QCOMPARE(finished.first().at(1).toStringList(), QStringList());
        // The missing file is passed over; the second start of the day copies nothing.
        QCOMPARE(copies.size(), start == 0 ? 2 : 0);
    }
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 2);
}

void BackupRotationTest::writesDuringTheRound() {
    // A file of many steps' pages, written to by the program between two steps.
    QVERIFY(sqlExec(m_file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                           "i + 1 FROM n WHERE i < 3000) INSERT INTO pracownicy "
                                           "(NAZWISKOIMIE) SELECT printf('%.1000d', i) FROM n;")));
    DailyBackup round(backups(), {m_file});
    QSignalSpy finished(&round, &DailyBackup::finished);
    round.start();
    // The round's steps and these calls take turns: the write comes after the first pages of
    // the copy.
    bool midway = false;
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(0, this, [&] {
            midway = round.isRunning() &&
                     !QDir(folder()).entryList({QStringLiteral("*.part")}).isEmpty();
            QVERIFY(sqlExec(m_file, QStringLiteral("INSERT INTO pracownicy (NAZWISKOIMIE) "
                                                   "VALUES ('Dopisany w trakcie');")));
        });
    });
    QVERIFY(finished.wait(20000));
    QVERIFY(midway);
    QCOMPARE(finished.first().at(1).toStringList(), QStringList());
    const QString copy = finished.first().at(0).toStringList().value(0);
    QCOMPARE(dbfiles::dump(copy), dbfiles::dump(m_file));
}

QTEST_GUILESS_MAIN(BackupRotationTest)
#include "BackupRotationTest.moc"
