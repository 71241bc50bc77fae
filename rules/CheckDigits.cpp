#include "rules/CheckDigits.h"

#include <array>

namespace CheckDigits {

namespace {

// Spaces of every kind (a bank's statement pastes no-break ones) and dashes of every kind.
bool isSeparator(QChar c) {
    return c.isSpace() || c.category() == QChar::Punctuation_Dash;
}

// The digits of `value` with the separators dropped, after an optional country prefix; empty
// when anything else is in it.
QString digitsOf(const QString &value, bool countryPrefix) {
    QString text = value.trimmed();
    if (countryPrefix && text.startsWith(QStringLiteral("PL"), Qt::CaseInsensitive))
        text.remove(0, 2);
    QString digits;
    for (const QChar c : text) {
        if (isSeparator(c))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        digits.append(c);
    }
    return digits;
}

template <std::size_t N> int weightedSum(const QString &digits, const std::array<int, N> &weights) {
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i)
        sum += digits.at(static_cast<int>(i)).digitValue() * weights[i];
    return sum;
}

} // namespace

QString normalized(const QString &value) {
    const QString digits = digitsOf(value, true);
    return digits.isEmpty() ? value.trimmed() : digits;
}

bool isValidNip(const QString &value) {
    const QString digits = digitsOf(value, true);
    if (digits.size() != 10)
        return false;
    const int check = weightedSum(digits, std::array{6, 5, 7, 2, 3, 4, 5, 6, 7}) % 11;
    return check != 10 && check == digits.at(9).digitValue();
}

bool isValidRegon(const QString &value) {
    const QString digits = digitsOf(value, false);
    if (digits.size() == 9) {
        const int check = weightedSum(digits, std::array{8, 9, 2, 3, 4, 5, 6, 7}) % 11 % 10;
        return check == digits.at(8).digitValue();
    }
    if (digits.size() == 14) {
        const int check =
            weightedSum(digits, std::array{2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8}) % 11 % 10;
        return check == digits.at(13).digitValue() && isValidRegon(digits.left(9));
    }
    return false;
}

bool isValidNrb(const QString &value) {
    const QString digits = digitsOf(value, true);
    if (digits.size() != 26)
        return false;
    // IBAN order: the account after the check digits, then "PL" as 25 21, then the check digits.
    const QString rearranged = digits.mid(2) + QStringLiteral("2521") + digits.left(2);
    int remainder = 0;
    for (const QChar c : rearranged)
        remainder = (remainder * 10 + c.digitValue()) % 97;
    return remainder == 1;
}

QDate peselBirthDate(const QString &value) {
    const QString digits = digitsOf(value, false);
    if (digits.size() != 11)
        return {};
    const int check =
        (10 - weightedSum(digits, std::array{1, 3, 7, 9, 1, 3, 7, 9, 1, 3}) % 10) % 10;
    if (check != digits.at(10).digitValue())
        return {};
    const int yy = digits.left(2).toInt();
    int month = digits.mid(2, 2).toInt();
    const int day = digits.mid(4, 2).toInt();
    // The month carries the century: 81-92 for the 1800s, 1-12 for the 1900s, 21-32 for the
    // 2000s, 41-52 for the 2100s and 61-72 for the 2200s.
    static constexpr std::array<int, 5> centuries{1900, 2000, 2100, 2200, 1800};
    const int block = month / 20;
    month %= 20;
    if (block > 4)
        return {};
    const QDate date(centuries[static_cast<std::size_t>(block)] + yy, month, day);
    return date.isValid() ? date : QDate();
}

bool isValidPesel(const QString &value) {
    return peselBirthDate(value).isValid();
}

} // namespace CheckDigits
