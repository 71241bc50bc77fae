#include "rules/CheckDigits.h"

#include <QTest>

#include <functional>

using Check = std::function<bool(const QString &)>;
Q_DECLARE_METATYPE(Check)

class CheckDigitsTest : public QObject {
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void peselBirthDate_data();
    void peselBirthDate();
};

void CheckDigitsTest::numbers_data() {
    QTest::addColumn<Check>("check");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");

    const Check nip = CheckDigits::isValidNip;
    const Check regon = CheckDigits::isValidRegon;
    const Check nrb = CheckDigits::isValidNrb;
    const Check pesel = CheckDigits::isValidPesel;

    QTest::newRow("NIP") << nip << QStringLiteral("5260250274") << true;
    QTest::newRow("NIP with hyphens") << nip << QStringLiteral("526-025-02-74") << true;
    QTest::newRow("NIP with PL and spaces") << nip << QStringLiteral("PL 725 180 11 26") << true;
    QTest::newRow("NIP one digit wrong") << nip << QStringLiteral("5260250275") << false;
    QTest::newRow("NIP two digits swapped") << nip << QStringLiteral("5620250274") << false;
    // The weighted sum of these nine digits leaves 10, which no check digit can match.
    QTest::newRow("NIP remainder ten") << nip << QStringLiteral("0246913400") << false;
    QTest::newRow("NIP too short") << nip << QStringLiteral("526025027") << false;
    QTest::newRow("NIP with a letter") << nip << QStringLiteral("52602502A4") << false;

    QTest::newRow("REGON 9") << regon << QStringLiteral("123456785") << true;
    // A remainder of ten counts as the check digit 0.
    QTest::newRow("REGON 9 remainder ten") << regon << QStringLiteral("024691340") << true;
    QTest::newRow("REGON 9 wrong") << regon << QStringLiteral("123456786") << false;
    QTest::newRow("REGON 14") << regon << QStringLiteral("12345678512347") << true;
    QTest::newRow("REGON 14 remainder ten") << regon << QStringLiteral("12345678510050") << true;
    QTest::newRow("REGON 14 wrong") << regon << QStringLiteral("12345678512348") << false;
    QTest::newRow("REGON 14 over a wrong 9") << regon << QStringLiteral("12345678600000") << false;
    QTest::newRow("REGON 10 digits") << regon << QStringLiteral("1234567850") << false;

    QTest::newRow("NRB") << nrb << QStringLiteral("61 1090 1014 0000 0712 1981 2874") << true;
    QTest::newRow("NRB as IBAN") << nrb << QStringLiteral("PL61109010140000071219812874") << true;
    QTest::newRow("NRB one digit wrong")
        << nrb << QStringLiteral("61 1090 1014 0000 0712 1981 2875") << false;
    QTest::newRow("NRB too short")
        << nrb << QStringLiteral("61 1090 1014 0000 0712 1981 287") << false;

    QTest::newRow("PESEL 1900s") << pesel << QStringLiteral("44051401359") << true;
    QTest::newRow("PESEL 2000s") << pesel << QStringLiteral("02270803624") << true;
    // A weighted sum ending in 0 gives the check digit 0, not 10.
    QTest::newRow("PESEL check digit 0") << pesel << QStringLiteral("85071210000") << true;
    QTest::newRow("PESEL wrong check") << pesel << QStringLiteral("44051401358") << false;
    // Right check digit, but 31 February.
    QTest::newRow("PESEL impossible date") << pesel << QStringLiteral("85023112343") << false;
    QTest::newRow("PESEL too long") << pesel << QStringLiteral("440514013590") << false;
}

void CheckDigitsTest::numbers() {
    QFETCH(Check, check);
    QFETCH(QString, value);
    QFETCH(bool, valid);
    QCOMPARE(check(value), valid);
}

void CheckDigitsTest::peselBirthDate_data() {
    QTest::addColumn<QString>("pesel");
    QTest::addColumn<QDate>("born");
    QTest::newRow("1944") << QStringLiteral("44051401359") << QDate(1944, 5, 14);
    QTest::newRow("2002") << QStringLiteral("02270803624") << QDate(2002, 7, 8);
    QTest::newRow("1800s") << QStringLiteral("99923100007") << QDate(1899, 12, 31);
    QTest::newRow("invalid") << QStringLiteral("44051401358") << QDate();
}

void CheckDigitsTest::peselBirthDate() {
    QFETCH(QString, pesel);
    QFETCH(QDate, born);
    QCOMPARE(CheckDigits::peselBirthDate(pesel), born);
}

QTEST_APPLESS_MAIN(CheckDigitsTest)
#include "CheckDigitsTest.moc"
