/*
 * Checks how a command wrapper turns exceptions into a message box and a false result, stays
 * silent and returns true on success, and how the shown message gets its closing full stop.
 */
#include "UiFixture.h"

#include "data/DbError.h"
#include "ui/Command.h"

#include <QMessageBox>
#include <QTest>

#include <stdexcept>

class CommandTest : public QObject {
    Q_OBJECT
private slots:
    void fullStop_data();
    void fullStop();
    void failureIsShownAndReported();
    void successShowsNothing();
};

// The rows fit one rule: a full stop is added when the last character's code is above that of "."
// (0x2E). So ")" (0x29), "'" (0x27) and "-" (0x2D) stay bare, while "3" (0x33) and "?" (0x3F) get
// one, and an empty message has no last character to look at.
void CommandTest::fullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("full stop") << QStringLiteral("Koniec.") << QStringLiteral("Koniec.");
    QTest::newRow("exclamation") << QStringLiteral("Uwaga!") << QStringLiteral("Uwaga!");
    QTest::newRow("hyphen") << QStringLiteral("a -") << QStringLiteral("a -");
    QTest::newRow("space") << QStringLiteral("a ") << QStringLiteral("a ");
    QTest::newRow("letter") << QStringLiteral("Błąd zapisu a") << QStringLiteral("Błąd zapisu a.");
    QTest::newRow("Polish letter")
        << QStringLiteral("Zażółć gęślą jaźń ł") << QStringLiteral("Zażółć gęślą jaźń ł.");
    QTest::newRow("closing bracket, below the full stop")
        << QStringLiteral("(x)") << QStringLiteral("(x)");
    QTest::newRow("quote, below the full stop")
        << QStringLiteral("field 'X'") << QStringLiteral("field 'X'");
    QTest::newRow("digit") << QStringLiteral("I/O error 3") << QStringLiteral("I/O error 3.");
    QTest::newRow("question mark")
        << QStringLiteral("Delete record?") << QStringLiteral("Delete record?.");
}

void CommandTest::fullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Command::withFullStop(message), shown);
}

void CommandTest::failureIsShownAndReported() {
    // The answer is set up before run(), because a modal box would block the test until somebody
    // closed it.
    BoxAnswer dbBox(QMessageBox::Ok);
    QVERIFY(!Command::run([] { throw DbError(QStringLiteral("qprac: Field 'X' not found")); }));
    QVERIFY(dbBox.shown());
    QCOMPARE(dbBox.text(), QStringLiteral("qprac: Field 'X' not found."));

    BoxAnswer otherBox(QMessageBox::Ok);
    // An exception that is no DbError takes the same path: what() is shown, completed with a full
    // stop.
    QVERIFY(!Command::run([] { throw std::runtime_error("The drive cannot be found"); }));
    QCOMPARE(otherBox.text(), QStringLiteral("The drive cannot be found."));
}

void CommandTest::successShowsNothing() {
    int runs = 0;
    // The counter shows that the action ran exactly once, so true cannot come from skipping it.
    QVERIFY(Command::run([&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(CommandTest)
#include "CommandTest.moc"
