#pragma once

#include <QDate>

// How many days of an employee's incapacity for work in a calendar year the employer pays for
// before the social insurance takes over: 33, or 14 from the calendar year after the one in
// which the employee turned 50. Without a known birth date the longer limit holds, since the
// shorter one cannot be shown to apply.
namespace SickPay {

constexpr int kEmployerDays = 33;
constexpr int kEmployerDaysFromFifty = 14;

int employerDays(const QDate &birthDate, int year);

} // namespace SickPay
