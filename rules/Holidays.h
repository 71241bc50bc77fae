#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Polish public holidays (days free from work by statute) and working days: Monday to Friday
// that are not public holidays. Epiphany counts from 2011 and Christmas Eve from 2025, as the
// statute added them. The list holds from 1990 (the statute's list as it stands); a year outside
// 1990-9999 is refused with std::out_of_range, whose message says so in Polish.
namespace Holidays {

constexpr int kFirstYear = 1990;
constexpr int kLastYear = 9999;

bool coversYear(int year);

struct Holiday {
    QDate date;
    QString name;
};

// Easter Sunday of the Western church.
QDate easterSunday(int year);
// The holidays of `year`, in date order.
QList<Holiday> ofYear(int year);
// The holiday's name, or an empty string on any other day.
QString nameOf(const QDate &date);
bool isWorkingDay(const QDate &date);
// Working days from `from` to `to`, both included; 0 when `to` is before `from`.
int workingDays(const QDate &from, const QDate &to);

} // namespace Holidays
