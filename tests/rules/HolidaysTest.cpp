#include "rules/Holidays.h"

#include <QTest>

#include <limits>
#include <stdexcept>

class HolidaysTest : public QObject {
    Q_OBJECT
private slots:
    void movableFeasts_data();
    void movableFeasts();
    void yearList_data();
    void yearList();
    void names_data();
    void names();
    void workingDays_data();
    void workingDays();
    void yearRange_data();
    void yearRange();
};

// Easter Sunday, Pentecost and Corpus Christi as the published calendars give them.
void HolidaysTest::movableFeasts_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("easter");
    QTest::addColumn<QDate>("pentecost");
    QTest::addColumn<QDate>("corpusChristi");
    QTest::newRow("1990, the first year of the list")
        << 1990 << QDate(1990, 4, 15) << QDate(1990, 6, 3) << QDate(1990, 6, 14);
    QTest::newRow("2008, early") << 2008 << QDate(2008, 3, 23) << QDate(2008, 5, 11)
                                 << QDate(2008, 5, 22);
    QTest::newRow("2019") << 2019 << QDate(2019, 4, 21) << QDate(2019, 6, 9) << QDate(2019, 6, 20);
    QTest::newRow("2024") << 2024 << QDate(2024, 3, 31) << QDate(2024, 5, 19) << QDate(2024, 5, 30);
    QTest::newRow("2025") << 2025 << QDate(2025, 4, 20) << QDate(2025, 6, 8) << QDate(2025, 6, 19);
    QTest::newRow("2026") << 2026 << QDate(2026, 4, 5) << QDate(2026, 5, 24) << QDate(2026, 6, 4);
    QTest::newRow("2038, late") << 2038 << QDate(2038, 4, 25) << QDate(2038, 6, 13)
                                << QDate(2038, 6, 24);
}

void HolidaysTest::movableFeasts() {
    QFETCH(int, year);
    QFETCH(QDate, easter);
    QFETCH(QDate, pentecost);
    QFETCH(QDate, corpusChristi);
    QCOMPARE(Holidays::easterSunday(year), easter);
    QCOMPARE(Holidays::nameOf(easter), QStringLiteral("Wielkanoc"));
    QCOMPARE(Holidays::nameOf(easter.addDays(1)), QStringLiteral("Poniedziałek Wielkanocny"));
    QCOMPARE(Holidays::nameOf(pentecost), QStringLiteral("Zielone Świątki"));
    QCOMPARE(Holidays::nameOf(corpusChristi), QStringLiteral("Boże Ciało"));
}

// How many days a year has off by statute: Epiphany from 2011, Christmas Eve from 2025.
void HolidaysTest::yearList_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("epiphany");
    QTest::addColumn<bool>("christmasEve");
    QTest::newRow("2010") << 2010 << 12 << false << false;
    QTest::newRow("2011") << 2011 << 13 << true << false;
    QTest::newRow("2024") << 2024 << 13 << true << false;
    QTest::newRow("2025") << 2025 << 14 << true << true;
    QTest::newRow("2026") << 2026 << 14 << true << true;
}

void HolidaysTest::yearList() {
    QFETCH(int, year);
    QFETCH(int, count);
    QFETCH(bool, epiphany);
    QFETCH(bool, christmasEve);
    const QList<Holidays::Holiday> days = Holidays::ofYear(year);
    QCOMPARE(days.size(), count);
    for (qsizetype i = 1; i < days.size(); ++i)
        QVERIFY(days[i - 1].date < days[i].date);
    QCOMPARE(!Holidays::nameOf(QDate(year, 1, 6)).isEmpty(), epiphany);
    QCOMPARE(!Holidays::nameOf(QDate(year, 12, 24)).isEmpty(), christmasEve);
}

void HolidaysTest::names_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::newRow("New Year") << QDate(2026, 1, 1) << QStringLiteral("Nowy Rok");
    QTest::newRow("3 May") << QDate(2026, 5, 3) << QStringLiteral("Święto Konstytucji 3 Maja");
    QTest::newRow("15 August") << QDate(2026, 8, 15)
                               << QStringLiteral("Wniebowzięcie Najświętszej Maryi Panny");
    QTest::newRow("11 November") << QDate(2026, 11, 11)
                                 << QStringLiteral("Narodowe Święto Niepodległości");
    QTest::newRow("26 December") << QDate(2026, 12, 26)
                                 << QStringLiteral("Boże Narodzenie (drugi dzień)");
    QTest::newRow("ordinary day") << QDate(2026, 12, 15) << QString();
    QTest::newRow("Easter Saturday") << QDate(2026, 4, 4) << QString();
}

void HolidaysTest::names() {
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QCOMPARE(Holidays::nameOf(date), name);
}

void HolidaysTest::workingDays_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("days");
    // A whole year: Monday to Friday less the holidays on those days.
    QTest::newRow("2024") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << 252;
    QTest::newRow("2026") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << 253;
    QTest::newRow("one Monday") << QDate(2026, 12, 14) << QDate(2026, 12, 14) << 1;
    QTest::newRow("a weekend") << QDate(2026, 12, 19) << QDate(2026, 12, 20) << 0;
    QTest::newRow("a holiday") << QDate(2026, 11, 11) << QDate(2026, 11, 11) << 0;
    // 21-23 and 28-31 December 2026; Christmas Eve, Christmas Day and New Year's Day fall on
    // weekdays and count as none.
    QTest::newRow("across the year end") << QDate(2026, 12, 21) << QDate(2027, 1, 3) << 7;
    QTest::newRow("Easter week") << QDate(2026, 4, 3) << QDate(2026, 4, 10) << 5;
    QTest::newRow("end before start") << QDate(2026, 5, 5) << QDate(2026, 5, 4) << 0;
    QTest::newRow("no end") << QDate(2026, 5, 5) << QDate() << 0;
}

void HolidaysTest::workingDays() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, days);
    QCOMPARE(Holidays::workingDays(from, to), days);
    if (days > 0 && from.daysTo(to) < 40) {
        int counted = 0;
        for (QDate day = from; day <= to; day = day.addDays(1))
            counted += Holidays::isWorkingDay(day) ? 1 : 0;
        QCOMPARE(counted, days);
    }
}

// The list holds from 1990 to 9999; any other year is refused, never looped over or computed
// wrongly.
void HolidaysTest::yearRange_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("covered");
    QTest::newRow("first year") << QDate(1990, 1, 1) << QDate(1990, 1, 31) << true;
    QTest::newRow("last year") << QDate(9999, 12, 1) << QDate(9999, 12, 31) << true;
    QTest::newRow("year before") << QDate(1989, 12, 1) << QDate(1989, 12, 31) << false;
    QTest::newRow("into the year before") << QDate(1989, 12, 31) << QDate(1990, 1, 5) << false;
    QTest::newRow("year after") << QDate(10000, 1, 1) << QDate(10000, 1, 31) << false;
    QTest::newRow("into the year after") << QDate(9999, 12, 31) << QDate(10000, 1, 2) << false;
    QTest::newRow("top of the year range")
        << QDate(9999, 12, 31) << QDate(std::numeric_limits<int>::max(), 12, 31) << false;
    QTest::newRow("before year 1") << QDate(-5, 3, 1) << QDate(-5, 3, 31) << false;
}

void HolidaysTest::yearRange() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, covered);
    QCOMPARE(Holidays::coversYear(from.year()) && Holidays::coversYear(to.year()), covered);
    if (covered) {
        int counted = 0;
        for (QDate day = from; day <= to; day = day.addDays(1))
            counted += Holidays::isWorkingDay(day) ? 1 : 0;
        QCOMPARE(Holidays::workingDays(from, to), counted);
        QVERIFY(counted > 15);
        return;
    }
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Holidays::workingDays(from, to));
    const int outside = Holidays::coversYear(from.year()) ? to.year() : from.year();
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Holidays::easterSunday(outside));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Holidays::ofYear(outside));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Holidays::isWorkingDay(QDate(outside, 3, 2)));
    try {
        Holidays::workingDays(from, to);
    } catch (const std::out_of_range &error) {
        QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("1990–9999")));
    }
}

QTEST_APPLESS_MAIN(HolidaysTest)
#include "HolidaysTest.moc"
