#include "upkeep/BackupRotation.h"
#include "data/DbError.h"
#include "tests/common/DatabaseFiles.h"
#include "upkeep/DailyBackup.h"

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
    void newestGoodCopyPassesOver_data();
    void newestGoodCopyPassesOver();
    void nothingToKeep_data();
    void nothingToKeep();
    void keepsTheNewestGoodCopies();
    void clockBehind();
    void dailyRound();
    void spoiltCopyOfTodayIsMadeAgain_data();
    void spoiltCopyOfTodayIsMadeAgain();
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

    // Spoils a copy as a row of the tables below says: "damaged", "empty" (0 bytes) or "foreign"
    // (a database without the program's tables).
    static void spoil(const QString &copy, const QString &how) {
        if (how == QStringLiteral("damaged")) {
            dbfiles::damage(copy, QStringLiteral("pracownicy"));
        } else if (how == QStringLiteral("empty")) {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (how == QStringLiteral("foreign")) {
            dbfiles::make(copy, QStringLiteral("CREATE TABLE notatki (tekst TEXT);"));
        }
    }
    // Runs the day's round over the files and returns its report.
    QList<QVariantList> round(const QStringList &files, QList<QVariantList> *clock = nullptr) {
        DailyBackup daily(backups(), files);
        QSignalSpy finished(&daily, &DailyBackup::finished);
        QSignalSpy behind(&daily, &DailyBackup::clockBehind);
        daily.start();
        if (!finished.wait(20000))
            qFatal("the round did not finish");
        if (clock)
            *clock = behind;
        return finished;
    }
    // A daily copy made `day` days after the first of March, at eight.
    QString dated(int day) const {
        return folder() + QStringLiteral("/kadrel_%1_08-00-00.db")
                              .arg(QDate(2024, 3, 1).addDays(day).toString(Qt::ISODate));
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

void BackupRotationTest::newestGoodCopyPassesOver_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("damaged") << QStringLiteral("damaged");
    QTest::newRow("empty: restored, it would give an empty database") << QStringLiteral("empty");
    QTest::newRow("a database without the program's tables") << QStringLiteral("foreign");
}

void BackupRotationTest::newestGoodCopyPassesOver() {
    QFETCH(QString, how);
    QDir().mkpath(folder());
    QVERIFY(QFile::copy(m_file, dated(0)));
    QVERIFY(QFile::copy(m_file, dated(1)));
    spoil(dated(1), how);
    QCOMPARE(backups().newestGoodCopy(m_file), dated(0));
}

void BackupRotationTest::nothingToKeep_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an empty file, as opening a missing one leaves it")
        << QStringLiteral("empty") << QStringLiteral("kadrel.db: plik jest pusty");
    QTest::newRow("a database without the program's tables")
        << QStringLiteral("foreign")
        << QStringLiteral("kadrel.db: plik nie zawiera żadnej tabeli programu");
}

void BackupRotationTest::nothingToKeep() {
    QFETCH(QString, how);
    QFETCH(QString, reason);
    QDir().mkpath(folder());
    for (int day = 0; day < BackupRotation::Kept; ++day)
        QVERIFY(QFile::copy(m_file, dated(day)));
    const QStringList before = QDir(folder()).entryList(QDir::Files);
    spoil(m_file, how);
    m_now = QDateTime(QDate(2024, 3, 20), QTime(9, 0));

    const QList<QVariantList> report = round({m_file});
    QCOMPARE(report.first().at(0).toStringList(), QStringList());
    QCOMPARE(report.first().at(1).toStringList(), QStringList{reason});
    // Neither copied nor the cause of a removal; the synchronous round refuses it as well.
    QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
    QVERIFY_THROWS_EXCEPTION(DbError, backups().backUp(m_file));
    QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
}

void BackupRotationTest::keepsTheNewestGoodCopies() {
    // Eighteen days of copies, the four newest of them no good.
    QDir().mkpath(folder());
    for (int day = 0; day < 18; ++day)
        QVERIFY(QFile::copy(m_file, dated(day)));
    spoil(dated(17), QStringLiteral("damaged"));
    spoil(dated(16), QStringLiteral("damaged"));
    spoil(dated(15), QStringLiteral("empty"));
    spoil(dated(14), QStringLiteral("foreign"));
    m_now = QDateTime(QDate(2024, 3, 19), QTime(9, 0));

    const QList<QVariantList> report = round({m_file});
    QCOMPARE(report.first().at(1).toStringList(), QStringList());
    const QString made = report.first().at(0).toStringList().value(0);
    // Today's copy and the thirteen good ones before it count; the spoilt ones newer than the
    // last of them stay uncounted, the one good copy beyond them goes.
    QStringList kept{made};
    for (int day = 17; day >= 1; --day)
        kept << dated(day);
    QCOMPARE(backups().dailyCopies(m_file), kept);
}

void BackupRotationTest::clockBehind() {
    // Fourteen copies made while the clock was right; then it is put back before all of them.
    QDir().mkpath(folder());
    for (int day = 0; day < BackupRotation::Kept; ++day)
        QVERIFY(QFile::copy(m_file, dated(day)));
    const QString documents = path(QStringLiteral("varnel.db"));
    dbfiles::make(documents, QStringLiteral("CREATE TABLE dokumenty (nazwa TEXT);"));
    QVERIFY(QFile::copy(documents, folder() + QStringLiteral("/varnel_2024-03-14_08-00-00.db")));
    m_now = QDateTime(QDate(2024, 2, 20), QTime(9, 0));

    QStringList made;
    for (int start = 0; start < 3; ++start) {
        QList<QVariantList> clock;
        const QList<QVariantList> report = round({documents, m_file}, &clock);
        QCOMPARE(report.first().at(1).toStringList(), QStringList());
        made << report.first().at(0).toStringList().filter(QStringLiteral("kadrel_"));
        // Each round says it once, whatever the number of files.
        QCOMPARE(clock.size(), 1);
        QCOMPARE(clock.first().at(0).toDateTime(), m_now);
        QCOMPARE(clock.first().at(1).toDateTime(), QDateTime(QDate(2024, 3, 14), QTime(8, 0)));
        m_now = m_now.addDays(1);
    }
    // Every new copy is kept, and the oldest ones give way to them.
    QCOMPARE(made.size(), 3);
    const QStringList daily = backups().dailyCopies(m_file);
    QCOMPARE(daily.size(), BackupRotation::Kept);
    for (const QString &copy : made)
        QVERIFY2(daily.contains(copy), qPrintable(copy));
    QVERIFY(!daily.contains(dated(0)) && !daily.contains(dated(2)) && daily.contains(dated(3)));
    // The copy to restore is the one made last, not the one whose name is latest.
    QCOMPARE(backups().newestGoodCopy(m_file), made.last());

    // With the clock right again, nothing is said.
    m_now = QDateTime(QDate(2024, 3, 16), QTime(9, 0));
    QList<QVariantList> clock;
    round({m_file}, &clock);
    QCOMPARE(clock.size(), 0);
}

void BackupRotationTest::dailyRound() {
    const QString documents = path(QStringLiteral("varnel.db"));
    dbfiles::make(documents, QStringLiteral("CREATE TABLE dokumenty (id INTEGER PRIMARY KEY);"));
    const QStringList files{documents, path(QStringLiteral("brakujacy.db")), m_file};
    // What copies cut short by an ended program left: gone with the next round, and nothing
    // else of the folder's with them.
    QDir().mkpath(folder());
    const QStringList leftovers{
        QStringLiteral("kadrel_2024-02-28_08-00-00.db.part"),
        QStringLiteral("kadrel_2024-02-28_08-00-00.db.part-journal"),
        QStringLiteral("varnel_2024-02-28_08-00-00_przed-aktualizacja.db.part")};
    for (const QString &name : leftovers + QStringList{QStringLiteral("notatki.db.part")}) {
        QFile file(folder() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }

    for (int start = 0; start < 2; ++start) {
        DailyBackup round(backups(), files);
        QSignalSpy finished(&round, &DailyBackup::finished);
        round.start();
        // Nothing is copied until the event loop runs.
        QVERIFY(round.isRunning());
        QVERIFY(QDir(folder()).entryList({QStringLiteral("*.db")}).isEmpty() || start > 0);
        QVERIFY(finished.wait(10000));
        const QStringList copies = finished.first().at(0).toStringList();
        QCOMPARE(finished.first().at(1).toStringList(), QStringList());
        // The missing file is passed over; the second start of the day copies nothing.
        QCOMPARE(copies.size(), start == 0 ? 2 : 0);
    }
    QCOMPARE(QDir(folder()).entryList(QDir::Files),
             (QStringList{QStringLiteral("kadrel_2024-03-01_07-30-05.db"),
                          QStringLiteral("notatki.db.part"),
                          QStringLiteral("varnel_2024-03-01_07-30-05.db")}));
}

void BackupRotationTest::spoiltCopyOfTodayIsMadeAgain_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("damaged") << QStringLiteral("damaged");
}

// Today's copy spoilt after it was made: the next start of the day makes a sound one beside it.
void BackupRotationTest::spoiltCopyOfTodayIsMadeAgain() {
    QFETCH(QString, how);
    const QStringList first = round({m_file}).first().at(0).toStringList();
    QCOMPARE(first.size(), 1);
    spoil(first[0], how);
    m_now = m_now.addSecs(60);
    const QList<QVariantList> again = round({m_file});
    const QStringList second = again.first().at(0).toStringList();
    QCOMPARE(again.first().at(1).toStringList(), QStringList());
    QCOMPARE(second.size(), 1);
    QVERIFY(second[0] != first[0]);
    QCOMPARE(BackupRotation::fault(second[0], m_file), QString());
    // A third start that day finds the sound copy and makes none.
    QCOMPARE(round({m_file}).first().at(0).toStringList(), QStringList());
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
