#include "rules/SickPay.h"

namespace SickPay {

int employerDays(const QDate &birthDate, int year) {
    // The 50th birthday falls in the year of birth plus 50, on 28 February or 1 March for one
    // born on 29 February alike, so only the year of birth matters.
    if (birthDate.isValid() && year > birthDate.year() + 50)
        return kEmployerDaysFromFifty;
    return kEmployerDays;
}

} // namespace SickPay
