#pragma once

#include <QDate>
#include <QString>

// Check digits of the Polish identifiers that the records keep. Each check takes the value as a
// user types it: spaces and dashes are ignored, anything else that is not a digit makes the value
// invalid. An empty value is not checked by these functions; the forms leave it alone.
namespace CheckDigits {

// The identifier as the records keep it: spaces, dashes and a leading "PL" dropped when what is
// left is digits only, so that every form the checks accept fits its column ("PL 526-025-02-74"
// is kept as "5260250274"). Any other text is kept as written, only trimmed.
QString normalized(const QString &value);

// NIP: ten digits, weights 6 5 7 2 3 4 5 6 7, sum mod 11 equal to the last digit (10 never is).
// A leading "PL" (the EU VAT form) is allowed.
bool isValidNip(const QString &value);

// REGON: nine digits (weights 8 9 2 3 4 5 6 7) or fourteen (weights 2 4 8 5 0 9 7 3 6 1 2 4 8),
// sum mod 11 with 10 counting as 0. A fourteen-digit number also carries a valid nine-digit one.
bool isValidRegon(const QString &value);

// Bank account number (NRB): 26 digits checked as an IBAN with the country code PL (mod 97 = 1).
// A leading "PL" is allowed.
bool isValidNrb(const QString &value);

// PESEL: eleven digits, weights 1 3 7 9 1 3 7 9 1 3, and a real date of birth with the century
// encoded in the month (+80 for 1800s, +0 for 1900s, +20 for 2000s, +40 for 2100s, +60 for 2200s).
bool isValidPesel(const QString &value);

// The date of birth a PESEL encodes; a null date when the value is not a valid PESEL.
QDate peselBirthDate(const QString &value);

} // namespace CheckDigits
