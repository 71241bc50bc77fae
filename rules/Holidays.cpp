#include "rules/Holidays.h"

#include <algorithm>
#include <stdexcept>

namespace Holidays {

namespace {

void requireYear(int year) {
    if (!coversYear(year))
        throw std::out_of_range(QStringLiteral("Rok %1 jest poza zakresem kalendarza świąt "
                                               "(%2–%3)")
                                    .arg(year)
                                    .arg(kFirstYear)
                                    .arg(kLastYear)
                                    .toStdString());
}

} // namespace

bool coversYear(int year) {
    return year >= kFirstYear && year <= kLastYear;
}

QDate easterSunday(int year) {
    requireYear(year);
    // The anonymous Gregorian algorithm.
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

QList<Holiday> ofYear(int year) {
    requireYear(year);
    const QDate easter = easterSunday(year);
    QList<Holiday> days = {
        {QDate(year, 1, 1), QStringLiteral("Nowy Rok")},
        {easter, QStringLiteral("Wielkanoc")},
        {easter.addDays(1), QStringLiteral("Poniedziałek Wielkanocny")},
        {QDate(year, 5, 1), QStringLiteral("Święto Pracy")},
        {QDate(year, 5, 3), QStringLiteral("Święto Konstytucji 3 Maja")},
        {easter.addDays(49), QStringLiteral("Zielone Świątki")},
        {easter.addDays(60), QStringLiteral("Boże Ciało")},
        {QDate(year, 8, 15), QStringLiteral("Wniebowzięcie Najświętszej Maryi Panny")},
        {QDate(year, 11, 1), QStringLiteral("Wszystkich Świętych")},
        {QDate(year, 11, 11), QStringLiteral("Narodowe Święto Niepodległości")},
        {QDate(year, 12, 25), QStringLiteral("Boże Narodzenie (pierwszy dzień)")},
        {QDate(year, 12, 26), QStringLiteral("Boże Narodzenie (drugi dzień)")},
    };
    if (year >= 2011)
        days.append({QDate(year, 1, 6), QStringLiteral("Trzech Króli")});
    if (year >= 2025)
        days.append({QDate(year, 12, 24), QStringLiteral("Wigilia Bożego Narodzenia")});
    std::sort(days.begin(), days.end(),
              [](const Holiday &x, const Holiday &y) { return x.date < y.date; });
    return days;
}

QString nameOf(const QDate &date) {
    if (!date.isValid())
        return {};
    for (const Holiday &holiday : ofYear(date.year()))
        if (holiday.date == date)
            return holiday.name;
    return {};
}

bool isWorkingDay(const QDate &date) {
    if (!date.isValid())
        return false;
    requireYear(date.year());
    return date.dayOfWeek() <= 5 && nameOf(date).isEmpty();
}

int workingDays(const QDate &from, const QDate &to) {
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    requireYear(from.year());
    requireYear(to.year());
    // Monday to Friday by whole weeks, then the days left over, then the holidays in between
    // that fall on one of those days.
    const qint64 span = from.daysTo(to) + 1;
    qint64 count = span / 7 * 5;
    for (QDate day = from.addDays(span / 7 * 7); day <= to; day = day.addDays(1))
        if (day.dayOfWeek() <= 5)
            ++count;
    for (int year = from.year(); year <= to.year(); ++year)
        for (const Holiday &holiday : ofYear(year))
            if (holiday.date >= from && holiday.date <= to && holiday.date.dayOfWeek() <= 5)
                --count;
    return static_cast<int>(count);
}

} // namespace Holidays
