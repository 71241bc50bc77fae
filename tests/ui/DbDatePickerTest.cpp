#include "UiFixture.h"

#include "ui/DbDatePicker.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

#include <memory>

class DbDatePickerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinPolishLocale(); }
    void init();
    void cleanup();

    void plainPickerHoldsDateAndTime_data();
    void plainPickerHoldsDateAndTime();
    void emptyValueShowsNothing();
    void stepKeepsTheTimeOfDay();
    void calendarOfEmptyPickerOpensOnToday();
    void boundPickerShowsTheField();
    void userChangeBeginsEditAndSetsField();
    void emptyBoundPickerStartsFromToday();
    void dateTypedIntoEmptyPickerIsKept_data();
    void dateTypedIntoEmptyPickerIsKept();
    void changeOnEmptyDatasetInserts();

private:
    QString shown() const { return m_picker->findChild<QLineEdit *>()->text(); }

    std::unique_ptr<UiFixture> m_db;
    std::unique_ptr<DbDatePicker> m_picker;
};

void DbDatePickerTest::init() {
    m_db = std::make_unique<UiFixture>(kLatenessScript, kLatenessQuery);
    m_db->dataset->open();
    m_picker = std::make_unique<DbDatePicker>();
    m_picker->setObjectName(QStringLiteral("DateTimePicker1"));
    m_picker->show();
    QApplication::setActiveWindow(m_picker.get());
    QVERIFY(QTest::qWaitForWindowActive(m_picker.get()));
    m_picker->setFocus();
}

void DbDatePickerTest::cleanup() {
    m_picker.reset();
    m_db.reset();
}

void DbDatePickerTest::plainPickerHoldsDateAndTime_data() {
    QTest::addColumn<QDateTime>("given");
    QTest::addColumn<QString>("text");
    const QDate date(2019, 3, 14);
    QTest::newRow("local time") << QDateTime(date, QTime(8, 30)) << QStringLiteral("14.03.2019");
    QTest::newRow("UTC") << QDateTime(date, QTime(23, 59), Qt::UTC) << QStringLiteral("14.03.2019");
    QTest::newRow("other zone") << QDateTime(date, QTime(0, 15), Qt::OffsetFromUTC, 5 * 3600)
                                << QStringLiteral("14.03.2019");
    QTest::newRow("first of month")
        << QDateTime(QDate(2020, 1, 1), QTime(0, 0)) << QStringLiteral("01.01.2020");
}

void DbDatePickerTest::plainPickerHoldsDateAndTime() {
    QFETCH(QDateTime, given);
    QFETCH(QString, text);
    m_picker->setDateTime(given);
    QCOMPARE(shown(), text);
    // The date and the time of day come back as they were given, whatever the zone.
    QCOMPARE(m_picker->dateTime().date(), given.date());
    QCOMPARE(m_picker->dateTime().time(), given.time());
    QCOMPARE(m_picker->value().toDateTime().time(), given.time());
    QVERIFY(!m_picker->isEmpty());
}

void DbDatePickerTest::emptyValueShowsNothing() {
    m_picker->setValue(QVariant());
    QVERIFY(m_picker->isEmpty());
    QVERIFY(!m_picker->value().isValid());
    QVERIFY(shown().trimmed().isEmpty());
    m_picker->setValue(QDate(2021, 12, 31));
    QCOMPARE(shown(), QStringLiteral("31.12.2021"));
    m_picker->clear();
    QVERIFY(m_picker->isEmpty());
    m_picker->setDateTime(QDateTime());
    QVERIFY(m_picker->isEmpty());
}

void DbDatePickerTest::stepKeepsTheTimeOfDay() {
    m_picker->setDateTime(QDateTime(QDate(2019, 3, 14), QTime(8, 30)));
    m_picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(m_picker.get(), Qt::Key_Up);
    QCOMPARE(shown(), QStringLiteral("15.03.2019"));
    QCOMPARE(m_picker->dateTime().time(), QTime(8, 30));
}

void DbDatePickerTest::calendarOfEmptyPickerOpensOnToday() {
    m_picker->clear();
    QTest::mouseClick(m_picker.get(), Qt::LeftButton, {},
                      QPoint(m_picker->width() - 6, m_picker->height() / 2));
    QCalendarWidget *calendar = m_picker->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
    QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
    QVERIFY(m_picker->isEmpty());
    calendar->window()->close();
}

void DbDatePickerTest::boundPickerShowsTheField() {
    m_picker->bind(m_db->source.get(), QStringLiteral("ZAPISANO"));
    QCOMPARE(shown(), QStringLiteral("14.03.2019"));
    QCOMPARE(m_picker->dateTime().time(), QTime(8, 30));
    m_db->dataset->moveTo(2);
    QVERIFY(m_picker->isEmpty());
    QVERIFY(shown().trimmed().isEmpty());
    QCOMPARE(m_db->dataset->state(), Dataset::State::Browsing);
}

void DbDatePickerTest::userChangeBeginsEditAndSetsField() {
    m_picker->bind(m_db->source.get(), QStringLiteral("ZAPISANO"));
    m_picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(m_picker.get(), Qt::Key_Up);
    QCOMPARE(m_db->dataset->state(), Dataset::State::Editing);
    QCOMPARE(m_db->dataset->fieldValue(QStringLiteral("ZAPISANO")).toDateTime(),
             QDateTime(QDate(2019, 3, 15), QTime(8, 30), Qt::UTC));
    m_db->dataset->post();
    QCOMPARE(m_db->rows(QStringLiteral("select ZAPISANO from spoznienia where ID = 1")),
             QStringList{QStringLiteral("2019-03-15 08:30:00")});
    QCOMPARE(shown(), QStringLiteral("15.03.2019"));
}

void DbDatePickerTest::emptyBoundPickerStartsFromToday() {
    m_picker->bind(m_db->source.get(), QStringLiteral("ZAPISANO"));
    m_db->dataset->moveTo(2);
    QVERIFY(m_picker->isEmpty());
    QTest::keyClick(m_picker.get(), Qt::Key_Up);
    QCOMPARE(m_picker->dateTime().date(), QDate::currentDate());
    QCOMPARE(m_db->dataset->fieldValue(QStringLiteral("ZAPISANO")).toDateTime(),
             QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
}

// The digits of a whole date typed into an empty field give that date, whatever day today is;
// the day the field starts from is only where typing begins.
void DbDatePickerTest::dateTypedIntoEmptyPickerIsKept_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::newRow("end of year") << QStringLiteral("31122027") << QDate(2027, 12, 31);
    QTest::newRow("leap day") << QStringLiteral("29022028") << QDate(2028, 2, 29);
    QTest::newRow("31st before a short month") << QStringLiteral("31012030") << QDate(2030, 1, 31);
    QTest::newRow("with separators") << QStringLiteral("05.06.2031") << QDate(2031, 6, 5);
    // No such day: refused with a message, and the field stays empty.
    QTest::newRow("31 February") << QStringLiteral("31022027") << QDate();
}

void DbDatePickerTest::dateTypedIntoEmptyPickerIsKept() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    m_picker->bind(m_db->source.get(), QStringLiteral("ZAPISANO"));
    m_db->dataset->moveTo(2);
    QVERIFY(m_picker->isEmpty());
    BoxAnswer answer(QMessageBox::Ok);
    typeText(m_picker.get(), typed);
    if (!date.isValid()) {
        QCOMPARE(answer.text(), QStringLiteral("Nie ma takiej daty: 31.02.2027. Wpisz datę jeszcze "
                                               "raz."));
        QVERIFY(m_picker->isEmpty());
        QVERIFY(m_db->dataset->fieldValue(QStringLiteral("ZAPISANO")).isNull());
        return;
    }
    QVERIFY(!answer.shown());
    QCOMPARE(shown(), date.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(m_db->dataset->fieldValue(QStringLiteral("ZAPISANO")).toDate(), date);
    m_db->dataset->post();
    QCOMPARE(m_db->rows(QStringLiteral("select ZAPISANO from spoznienia where ID = 3")),
             QStringList{date.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")});
}

void DbDatePickerTest::changeOnEmptyDatasetInserts() {
    m_db->dataset->reopen(QStringLiteral("select * from spoznienia where IDPrac = 9"));
    m_picker->bind(m_db->source.get(), QStringLiteral("DATA"));
    QVERIFY(m_picker->isEmpty());
    m_picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(m_picker.get(), Qt::Key_Up);
    QCOMPARE(m_db->dataset->state(), Dataset::State::Inserting);
    QCOMPARE(m_db->dataset->fieldValue(QStringLiteral("DATA")).toDate(), QDate::currentDate());
}

QTEST_MAIN(DbDatePickerTest)
#include "DbDatePickerTest.moc"
