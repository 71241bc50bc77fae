#include "personnel/PersonnelLink.h"

#include "data/Tdm.h"
#include "tests/common/BundledScript.h"
#include "tests/common/RawSql.h"
#include "tests/common/RecordPageFixture.h"
#include "tests/data/StoreBackend.h"

#include <QtTest>

namespace {

// Employees 1-5 and personnel files 1-4. Employee 5 has a namesake file but no link; employee 4
// is linked to a file since deleted.
const char *rows = R"sql(
INSERT INTO akta (IDA, NAZWISKOIMIE, PESEL, DATAURODZ) VALUES
  (1, 'Żak Anna', '85071210000', NULL),
  (2, 'Łęcka Maria', '44051401359', '1944-05-15'),
  (3, 'Lis Jan', NULL, NULL),
  (4, 'Nowak Ewa', NULL, '1970-01-02');
INSERT INTO pracownicy (ID, NAZWISKOIMIE, IDAKTA) VALUES
  (1, 'Żak Anna', 1), (2, 'Łęcka Maria', 2), (3, 'Lis Jan', 3), (4, 'Kos Adam', 9),
  (5, 'Nowak Ewa', NULL);
)sql";

} // namespace

// The link from an employee to a personnel file, and the birth date it gives: what the year
// summary and every later use of a person's data rely on.
class PersonnelLinkTest : public QObject {
    Q_OBJECT
private slots:
    void fileOf_data();
    void fileOf();
    void files();
    void fileWithoutTheLink();
};

// The staff data on a file and on a server alike.
void PersonnelLinkTest::fileOf_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<qint64>("employee");
    QTest::addColumn<qint64>("file"); // 0: none
    QTest::addColumn<QDate>("born");
    for (const QString &engine : {StoreBackend::sqlite(), StoreBackend::postgresql()}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(engine), name) << engine;
        };
        row("birth date from the PESEL") << qint64(1) << qint64(1) << QDate(1985, 7, 12);
        // The stored date wins over the PESEL's (which says 14 May).
        row("stored birth date") << qint64(2) << qint64(2) << QDate(1944, 5, 15);
        row("neither date nor PESEL") << qint64(3) << qint64(3) << QDate();
        row("file since deleted") << qint64(4) << qint64(0) << QDate();
        row("namesake without a link") << qint64(5) << qint64(0) << QDate();
        row("no such employee") << qint64(42) << qint64(0) << QDate();
    }
}

void PersonnelLinkTest::fileOf() {
    QFETCH(qint64, employee);
    QFETCH(qint64, file);
    QFETCH(QDate, born);
    QFETCH(QString, engine);
    StoreBackend store;
    QVERIFY(
        store.make(engine, bundledScript(QStringLiteral("kadrel.sql")), QString::fromUtf8(rows)));
    Connection *staff = store.connection();
    const std::optional<PersonnelLink::File> linked = PersonnelLink::fileOf(staff, employee);
    QCOMPARE(linked.has_value(), file != 0);
    if (linked) {
        QCOMPARE(linked->id, file);
        QCOMPARE(linked->birthDate, born);
    }
    const QHash<qint64, QDate> dates = PersonnelLink::birthDates(staff);
    QCOMPARE(dates.value(employee), born);
    QCOMPARE(dates.contains(employee), born.isValid());
}

void PersonnelLinkTest::files() {
    RecordPageFixture f(bundledScript(QStringLiteral("kadrel.sql")) + QString::fromUtf8(rows));
    QStringList captions;
    for (const PersonnelLink::File &file : PersonnelLink::files(dm->Zkompd))
        captions << file.caption();
    QCOMPARE(
        captions,
        (QStringList{QStringLiteral("Lis Jan"), QStringLiteral("Łęcka Maria (PESEL 44051401359)"),
                     QStringLiteral("Nowak Ewa"), QStringLiteral("Żak Anna (PESEL 85071210000)")}));
}

// A file whose upgrade has not run yet (no link column, no birth-date column) has no links.
void PersonnelLinkTest::fileWithoutTheLink() {
    RecordPageFixture f(bundledScript(QStringLiteral("kadrel.sql")) + QString::fromUtf8(rows));
    QVERIFY(sqlExec(f.file, QStringLiteral("ALTER TABLE pracownicy DROP COLUMN IDAKTA; "
                                           "ALTER TABLE akta DROP COLUMN DATAURODZ;")));
    QVERIFY(!PersonnelLink::fileOf(dm->Zkompd, 1).has_value());
    QVERIFY(PersonnelLink::birthDates(dm->Zkompd).isEmpty());
    QCOMPARE(PersonnelLink::files(dm->Zkompd).first().birthDate, QDate());
    QCOMPARE(PersonnelLink::files(dm->Zkompd).last().birthDate, QDate(1985, 7, 12));
}

QTEST_MAIN(PersonnelLinkTest)
#include "PersonnelLinkTest.moc"
