#include "rules/SickPay.h"

#include <QTest>

class SickPayTest : public QObject {
    Q_OBJECT
private slots:
    void employerDays_data();
    void employerDays();
};

void SickPayTest::employerDays_data() {
    QTest::addColumn<QDate>("born");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");
    // Turned 50 on 14 May 2024: the year of the birthday still has the longer limit.
    const QDate born(1974, 5, 14);
    QTest::newRow("year before the 50th birthday") << born << 2023 << 33;
    QTest::newRow("year of the 50th birthday") << born << 2024 << 33;
    QTest::newRow("year after the 50th birthday") << born << 2025 << 14;
    QTest::newRow("years later") << born << 2040 << 14;
    QTest::newRow("born on 1 January, year of the birthday") << QDate(1976, 1, 1) << 2026 << 33;
    QTest::newRow("born on 31 December, year after") << QDate(1975, 12, 31) << 2026 << 14;
    // The 50th birthday of one born on 29 February falls in a year without that day.
    QTest::newRow("29 February, year of the birthday") << QDate(1976, 2, 29) << 2026 << 33;
    QTest::newRow("29 February, year after") << QDate(1976, 2, 29) << 2027 << 14;
    QTest::newRow("no birth date known") << QDate() << 2026 << 33;
}

void SickPayTest::employerDays() {
    QFETCH(QDate, born);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(SickPay::employerDays(born, year), days);
}

QTEST_GUILESS_MAIN(SickPayTest)
#include "SickPayTest.moc"
