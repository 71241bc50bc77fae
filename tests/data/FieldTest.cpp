/*
 * Checks how a column's declared SQL type decides what its values become, both when text is read
 * from the database and when the program assigns a value. The table-driven tests build a Field
 * with Field::fromDeclaredType and then look at its kind and size, at the result of fromText, or
 * at the result of convert. The two directions treat bad input differently: stored text that makes
 * no sense turns into 0, false or an empty value, while an assigned value that does not fit throws
 * DbError. The table rows share no state.
 */
#include "data/Field.h"
#include "data/DbError.h"

#include <QDateTime>
#include <QTest>

#include <limits>

class FieldTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one named the same plus _data: the _data slot fills a table,
    // and the test body runs once per row.
    void kindFromDeclaredType_data();
    void kindFromDeclaredType();
    void readsStoredText_data();
    void readsStoredText();
    void convertsAssignedValue_data();
    void convertsAssignedValue();
    void refusesValueThatDoesNotFit_data();
    void refusesValueThatDoesNotFit();
};

// addColumn and QFETCH pass values through Qt's metatype system, so FieldKind is declared to it at
// global scope, ahead of the first addColumn<FieldKind>.
Q_DECLARE_METATYPE(FieldKind)

void FieldTest::kindFromDeclaredType_data() {
    QTest::addColumn<QString>("declared");
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<int>("size");
    QTest::newRow("boolean") << "boolean" << FieldKind::Boolean << 0;
    QTest::newRow("tinyint") << "TINYINT" << FieldKind::Int16 << 0;
    QTest::newRow("smallint") << "SMALLINT" << FieldKind::Int16 << 0;
    QTest::newRow("mediumint") << "MEDIUMINT" << FieldKind::Int32 << 0;
    // INTEGER is 64-bit while INT is 32-bit, and INTEGER stays so whatever its width: INTEGER(2)
    // below still gives Int64.
    QTest::newRow("integer") << "INTEGER" << FieldKind::Int64 << 0;
    QTest::newRow("int") << "INT" << FieldKind::Int32 << 0;
    // For INT and MEDIUMINT a width in brackets picks the kind: 3 and 4 give Int16, 8 gives Int32
    // and 11 gives Int64.
    QTest::newRow("int(4) narrows") << "INT(4)" << FieldKind::Int16 << 0;
    QTest::newRow("int(11) widens") << "int(11)" << FieldKind::Int64 << 0;
    QTest::newRow("int(8) stays") << "INT(8)" << FieldKind::Int32 << 0;
    QTest::newRow("mediumint(3)") << "MEDIUMINT(3)" << FieldKind::Int16 << 0;
    QTest::newRow("integer(2) keeps 64") << "INTEGER(2)" << FieldKind::Int64 << 0;
    QTest::newRow("bigint") << "BIGINT" << FieldKind::Int64 << 0;
    QTest::newRow("double precision") << "DOUBLE PRECISION" << FieldKind::Real << 0;
    QTest::newRow("numeric(10,2)") << "NUMERIC(10,2)" << FieldKind::Real << 0;
    QTest::newRow("money") << "money" << FieldKind::Real << 0;
    QTest::newRow("varchar(13)") << "VARCHAR(13)" << FieldKind::Text << 13;
    // Without a length a text column gets size 255, the same as an empty declaration gets in the
    // last row.
    QTest::newRow("varchar") << "VARCHAR" << FieldKind::Text << 255;
    QTest::newRow("character(20)") << "CHARACTER(20)" << FieldKind::Text << 20;
    QTest::newRow("varbinary") << "VARBINARY(16)" << FieldKind::Bytes << 16;
    QTest::newRow("date") << "date" << FieldKind::Date << 0;
    QTest::newRow("time") << "TIME" << FieldKind::Time << 0;
    QTest::newRow("datetime") << "DATETIME" << FieldKind::DateTime << 0;
    QTest::newRow("timestamp") << "TIMESTAMP" << FieldKind::DateTime << 0;
    QTest::newRow("blob") << "LONGBLOB" << FieldKind::Blob << 0;
    QTest::newRow("clob") << "CLOB" << FieldKind::Memo << 0;
    QTest::newRow("text") << "TEXT" << FieldKind::Memo << 0;
    QTest::newRow("nvarchar is other") << "NVARCHAR(30)" << FieldKind::Text << 30;
    QTest::newRow("no type") << "" << FieldKind::Text << 255;
}

void FieldTest::kindFromDeclaredType() {
    QFETCH(QString, declared);
    QFETCH(FieldKind, kind);
    QFETCH(int, size);
    const Field field = Field::fromDeclaredType(QStringLiteral("x"), declared);
    QCOMPARE(field.kind, kind);
    // The size is compared for Text and Bytes; for the other kinds the 0 in the table is not
    // looked at.
    if (kind == FieldKind::Text || kind == FieldKind::Bytes)
        QCOMPARE(field.size, size);
}

// An expected QVariant() means an empty field, which differs from a valid 0: junk in a date column
// gives the former, junk in a number column the latter.
void FieldTest::readsStoredText_data() {
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QVariant>("expected");
    const QDate pi(2019, 3, 14);
    QTest::newRow("date") << "DATE" << QByteArray("2019-03-14") << QVariant(pi);
    // A DATE column drops a time that follows the day, yet the time must be a possible one:
    // 25:00:00 below empties the whole value.
    QTest::newRow("date ignores time")
        << "DATE" << QByteArray("2019-03-14 08:30:00") << QVariant(pi);
    QTest::newRow("datetime") << "DATETIME" << QByteArray("2019-03-14 08:30:00")
                              << QVariant(QDateTime(pi, QTime(8, 30), Qt::UTC));
    // A time without seconds is not read, and the day is kept at midnight: 08:30 becomes 00:00.
    QTest::newRow("datetime without seconds") << "DATETIME" << QByteArray("2019-03-14 08:30")
                                              << QVariant(QDateTime(pi, QTime(0, 0), Qt::UTC));
    QTest::newRow("datetime milliseconds")
        << "DATETIME" << QByteArray("2019-03-14 08:30:00.250")
        << QVariant(QDateTime(pi, QTime(8, 30, 0, 250), Qt::UTC));
    // A plain number counts days from 1899-12-30, so 43531 is 2019-03-07. The fraction is the part
    // of the day, so .5 is 12:00.
    QTest::newRow("day number") << "DATE" << QByteArray("43531") << QVariant(QDate(2019, 3, 7));
    QTest::newRow("day number with time")
        << "DATETIME" << QByteArray("43531.5")
        << QVariant(QDateTime(QDate(2019, 3, 7), QTime(12, 0), Qt::UTC));
    // Stored dates must be year first; convert accepts this same day-first text.
    QTest::newRow("polish form is empty") << "DATE" << QByteArray("14.03.2019") << QVariant();
    QTest::newRow("slashes") << "DATE" << QByteArray("2019/3/14") << QVariant(pi);
    QTest::newRow("backslashes") << "DATETIME" << QByteArray("2019\\03\\14 8:05:09")
                                 << QVariant(QDateTime(pi, QTime(8, 5, 9), Qt::UTC));
    // Day zero of the count means no date, whether written as 0 or as 1899-12-30. The next day is
    // an ordinary date.
    QTest::newRow("zero is empty") << "DATE" << QByteArray("0") << QVariant();
    QTest::newRow("the zero day is empty") << "DATE" << QByteArray("1899-12-30") << QVariant();
    QTest::newRow("the day after it is not")
        << "DATE" << QByteArray("1899-12-31") << QVariant(QDate(1899, 12, 31));
    QTest::newRow("no such day is empty") << "DATE" << QByteArray("2019-02-29") << QVariant();
    // The digit counts of month and day are free, but the separator matters: slashes and
    // backslashes work, dots do not.
    QTest::newRow("one-digit month, three-digit day")
        << "DATE" << QByteArray("2019-3-014") << QVariant(pi);
    QTest::newRow("dots between") << "DATE" << QByteArray("2019.03.14") << QVariant();
    QTest::newRow("an impossible time empties the date")
        << "DATE" << QByteArray("2019-03-14 25:00:00") << QVariant();
    QTest::newRow("garbage is empty") << "DATE" << QByteArray("jutro") << QVariant();
    QTest::newRow("time") << "TIME" << QByteArray("08:30:15") << QVariant(QTime(8, 30, 15));
    QTest::newRow("integer") << "INTEGER" << QByteArray("-42") << QVariant(qlonglong(-42));
    // The whole text must be a number: 12abc gives 0, not the leading 12.
    QTest::newRow("integer junk reads 0")
        << "INTEGER" << QByteArray("12abc") << QVariant(qlonglong(0));
    // The lowest 64-bit value must survive, while one past the highest gives 0 instead of
    // wrapping.
    QTest::newRow("smallest integer") << "INTEGER" << QByteArray("-9223372036854775808")
                                      << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("beyond 64 bits reads 0")
        << "INTEGER" << QByteArray("9223372036854775808") << QVariant(qlonglong(0));
    // A stored number too big for 16 bits keeps its low 16 bits: 70000 - 65536 = 4464. convert
    // refuses the same number, as a TINYINT row further down shows.
    QTest::newRow("smallint wraps") << "SMALLINT" << QByteArray("70000") << QVariant(4464);
    QTest::newRow("real") << "REAL" << QByteArray("2.5") << QVariant(2.5);
    // Stored reals need a decimal point; the comma that convert accepts makes this one 0.
    QTest::newRow("real junk reads 0") << "REAL" << QByteArray("2,5") << QVariant(0.0);
    QTest::newRow("bool yes") << "BOOLEAN" << QByteArray("yEs") << QVariant(true);
    QTest::newRow("bool number") << "BOOLEAN" << QByteArray("-3") << QVariant(true);
    QTest::newRow("bool other") << "BOOLEAN" << QByteArray("N") << QVariant(false);
    QTest::newRow("polish text") << "VARCHAR(20)" << QByteArray("Żółć gęślą jaźń")
                                 << QVariant(QStringLiteral("Żółć gęślą jaźń"));
}

void FieldTest::readsStoredText() {
    QFETCH(QString, declared);
    QFETCH(QByteArray, stored);
    QFETCH(QVariant, expected);
    const Field field = Field::fromDeclaredType(QStringLiteral("x"), declared);
    // fromText is given the bytes as a pointer and a length taken from stored, which has to
    // outlive the call.
    const QVariant value = field.fromText({stored.constData(), size_t(stored.size())});
    // Validity is compared on its own, so an empty value and a zero cannot pass for each other,
    // whatever QVariant's comparison makes of them.
    QCOMPARE(value.isValid(), expected.isValid());
    QCOMPARE(value, expected);
}

// Assigned values are read more freely than stored text: spaces around a number, a decimal comma
// and a day-first date are accepted.
void FieldTest::convertsAssignedValue_data() {
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QVariant>("assigned");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("text to integer")
        << "INTEGER" << QVariant(QStringLiteral(" 26 ")) << QVariant(qlonglong(26));
    // QVariant(QString()) is a valid variant holding an empty text. For an integer field it has to
    // become an invalid one, meaning null, and not 0.
    QTest::newRow("empty text makes integer null")
        << "INTEGER" << QVariant(QString()) << QVariant();
    QTest::newRow("comma decimal") << "REAL" << QVariant(QStringLiteral("12,5")) << QVariant(12.5);
    QTest::newRow("date keeps the day")
        << "DATE" << QVariant(QDateTime(QDate(2019, 3, 14), QTime(8, 30)))
        << QVariant(QDate(2019, 3, 14));
    QTest::newRow("polish date text")
        << "DATE" << QVariant(QStringLiteral("14.03.2019")) << QVariant(QDate(2019, 3, 14));
    QTest::newRow("date to datetime")
        << "DATETIME" << QVariant(QDate(2019, 3, 14))
        << QVariant(QDateTime(QDate(2019, 3, 14), QTime(0, 0), Qt::UTC));
    // The four letters take seven bytes in UTF-8, more than the declared 5, and the text still
    // comes through whole.
    QTest::newRow("text stays") << "VARCHAR(5)" << QVariant(QStringLiteral("Łódź"))
                                << QVariant(QStringLiteral("Łódź"));
    QTest::newRow("smallest smallint")
        << "SMALLINT" << QVariant(QStringLiteral("-32768")) << QVariant(-32768);
    // A double suits an integer field when it has no fraction. -2^63 is exact as a double, so the
    // lowest 64-bit value passes too.
    QTest::newRow("whole double") << "INTEGER" << QVariant(3.0) << QVariant(qlonglong(3));
    QTest::newRow("smallest integer as double") << "BIGINT" << QVariant(-9223372036854775808.0)
                                                << QVariant(std::numeric_limits<qlonglong>::min());
}

void FieldTest::convertsAssignedValue() {
    QFETCH(QString, declared);
    QFETCH(QVariant, assigned);
    QFETCH(QVariant, expected);
    const Field field = Field::fromDeclaredType(QStringLiteral("x"), declared);
    QCOMPARE(field.convert(assigned), expected);
}

void FieldTest::refusesValueThatDoesNotFit_data() {
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("integer") << "INTEGER" << QVariant(QStringLiteral("dwa"))
                             << "'dwa' is not a valid integer value for field 'URLOP'";
    QTest::newRow("real") << "REAL" << QVariant(QStringLiteral("1.2.3"))
                          << "'1.2.3' is not a valid floating point value for field 'URLOP'";
    // The day-first form is accepted, so it is the calendar that refuses this one: February has no
    // day 31.
    QTest::newRow("date") << "DATE" << QVariant(QStringLiteral("31.02.2019"))
                          << "'31.02.2019' is not a valid date value for field 'URLOP'";
    // The limits follow the declared type: 40000 is above the Int16 maximum of 32767, and
    // -2147483649 is one below the Int32 minimum.
    QTest::newRow("beyond smallint") << "SMALLINT" << QVariant(QStringLiteral("40000"))
                                     << "'40000' is not a valid integer value for field 'URLOP'";
    QTest::newRow("beyond int") << "INT" << QVariant(QStringLiteral("-2147483649"))
                                << "'-2147483649' is not a valid integer value for field 'URLOP'";
    QTest::newRow("beyond smallint as number")
        << "TINYINT" << QVariant(70000) << "'70000' is not a valid integer value for field 'URLOP'";
    QTest::newRow("fraction") << "INTEGER" << QVariant(2.5)
                              << "'2.5' is not a valid integer value for field 'URLOP'";
    // 1e19 has no fraction but exceeds the 64-bit maximum of about 9.22e18, so a check for a
    // fraction alone would let it through.
    QTest::newRow("double beyond 64 bits")
        << "BIGINT" << QVariant(1e19) << "'1e+19' is not a valid integer value for field 'URLOP'";
}

void FieldTest::refusesValueThatDoesNotFit() {
    QFETCH(QString, declared);
    QFETCH(QVariant, typed);
    QFETCH(QString, message);
    const Field field = Field::fromDeclaredType(QStringLiteral("URLOP"), declared);
    try {
        field.convert(typed);
        // Reached when convert accepted the value; QFAIL records the failure and leaves the
        // function.
        QFAIL("no error");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), message);
    }
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(FieldTest)
#include "FieldTest.moc"
