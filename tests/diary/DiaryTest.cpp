#include "diary/DiaryPage.h"
#include "diary/DiaryReader.h"
#include "diary/MonthReport.h"
#include "diary/MonthView.h"
#include "diary/Tdodterm.h"
#include "tests/common/BundledScript.h"
#include "tests/data/StoreBackend.h"
#include "tests/staff/StaffFixture.h"
#include "ui/DbEdit.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

using namespace fixture;

namespace {

// Today is pinned to Monday 15 June 2026. Adamska's leave spans Corpus Christi (4 June) and,
// a second one, New Year; Borek's sick leaves cross the start of June and of the year; Dudek
// was born on 29 February.
const char *diaryRows = R"sql(
INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, DATAZAT, DATAKONCAUMOWY, URLOP, URLOPUZAOST)
VALUES (1, 'Adamska Ewa', 'Księgowa', '2015-04-01', '2026-06-30', 26, 20),
       (2, 'Borek Jan', 'Magazynier', '2019-09-16', NULL, 20, 15);
INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES
  (2, '2026-05-28', '2026-06-03'), (2, '2025-12-29', '2026-01-04'), (1, '2026-06-20', NULL);
INSERT INTO spoznienia (IDPrac, DATA, OPIS) VALUES (1, '2026-06-10', 'Korek; objazd');
INSERT INTO urlopy (IDPrac, od, "do") VALUES
  (1, '2026-06-01', '2026-06-05'), (1, '2025-12-22', '2026-01-09');
INSERT INTO akta (NAZWISKOIMIE, DATAURODZ) VALUES
  ('Cichy Piotr', '1980-06-16'), ('Dudek Anna', '1992-02-29');
INSERT INTO terminarz (DATA, GODZINA, OPIS) VALUES ('2026-06-15', '10:00', 'Przegląd gaśnic');
)sql";

// Replaces the box's text as a user does, key by key.
void retype(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    typeText(edit, text);
}

// The staff file with the diary page over it, in a window of its own.
struct Diary {
    explicit Diary(const char *sql = diaryRows)
        : staff(sql) {
        host.resize(1100, 750);
        auto *page = new QWidget(&host);
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(page);
        diary = new DiaryPage(page, &host);
        host.show();
        QApplication::setActiveWindow(&host);
        diary->refresh();
    }

    QStringList dayList(const QDate &day) {
        diary->monthView->selectDate(day);
        QStringList lines;
        for (int row = 0; row < diary->listDzien->count(); ++row)
            lines << diary->listDzien->item(row)->text();
        return lines;
    }

    // Selects the first line of the day's list that holds `text`.
    void pick(const QDate &day, const QString &text) {
        dayList(day);
        const auto found = diary->listDzien->findItems(text, Qt::MatchContains);
        QVERIFY(!found.isEmpty());
        diary->listDzien->setCurrentItem(found.first());
    }

    Staff staff;
    QWidget host;
    DiaryPage *diary;
};

} // namespace

class DiaryTest : public QObject {
    Q_OBJECT
private slots:
    void dayLists_data();
    void dayLists();
    void upcoming();
    void birthdayOnLeapDay();
    void yearSummary();
    void ownEntryCommands();
    void ownEntryBadInput_data();
    void ownEntryBadInput();
    void fileWithoutDiaryTable();
    void csv();
    void csvCellsStayData();
    void pdf();
    void sickPayLimit();
    void entriesNotCounted();
    void sameOnFileAndServer();
    void ownEntryTime_data();
    void ownEntryTime();
    void yearRange();
    void readableInASmallWindow();
    void monthWholeOnAShortScreen_data();
    void monthWholeOnAShortScreen();
};

void DiaryTest::dayLists_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("absences across the month start")
        << QDate(2026, 6, 2)
        << QStringList{QStringLiteral("L4: Borek Jan (28.05.2026 – 03.06.2026)"),
                       QStringLiteral("Urlop: Adamska Ewa (01.06.2026 – 05.06.2026)")};
    QTest::newRow("holiday first")
        << QDate(2026, 6, 4)
        << QStringList{QStringLiteral("Święto: Boże Ciało"),
                       QStringLiteral("Urlop: Adamska Ewa (01.06.2026 – 05.06.2026)")};
    QTest::newRow("lateness") << QDate(2026, 6, 10)
                              << QStringList{
                                     QStringLiteral("Spóźnienie: Adamska Ewa – Korek; objazd")};
    QTest::newRow("own entry") << QDate(2026, 6, 15)
                               << QStringList{QStringLiteral("Wpis, godz. 10:00: Przegląd gaśnic")};
    QTest::newRow("birthday") << QDate(2026, 6, 16)
                              << QStringList{
                                     QStringLiteral("Urodziny: Cichy Piotr – kończy 46 lat")};
    QTest::newRow("sick leave without an end")
        << QDate(2026, 6, 20) << QStringList{QStringLiteral("L4: Adamska Ewa")};
    QTest::newRow("contract ends")
        << QDate(2026, 6, 30) << QStringList{QStringLiteral("Koniec umowy: Adamska Ewa")};
    QTest::newRow("nothing") << QDate(2026, 6, 24)
                             << QStringList{QStringLiteral("Brak wpisów w tym dniu.")};
}

void DiaryTest::dayLists() {
    QFETCH(QDate, day);
    QFETCH(QStringList, lines);
    Diary diary;
    QCOMPARE(diary.dayList(day), lines);
    const QDate gridStart(2026, 6, 1); // a Monday
    const QTableWidgetItem *cell = diary.diary->monthView->item(
        static_cast<int>(gridStart.daysTo(day) / 7), static_cast<int>(gridStart.daysTo(day) % 7));
    QVERIFY(cell->text().startsWith(QString::number(day.day())));
}

void DiaryTest::upcoming() {
    Diary diary;
    QStringList lines;
    for (int row = 0; row < diary.diary->listTerminy->count(); ++row)
        lines << diary.diary->listTerminy->item(row)->text();
    // Neither has a BHP training on record: their first periodic ones lapsed long ago.
    QCOMPARE(lines,
             (QStringList{QStringLiteral("01.04.2016  Termin BHP: Adamska Ewa – Pierwsze szkolenie "
                                         "okresowe BHP do 01.04.2016 – po terminie"),
                          QStringLiteral("16.09.2020  Termin BHP: Borek Jan – Pierwsze szkolenie "
                                         "okresowe BHP do 16.09.2020 – po terminie"),
                          QStringLiteral("15.06.2026  Wpis, godz. 10:00: Przegląd gaśnic"),
                          QStringLiteral("16.06.2026  Urodziny: Cichy Piotr – kończy 46 lat"),
                          QStringLiteral("20.06.2026  L4: Adamska Ewa"),
                          QStringLiteral("30.06.2026  Koniec umowy: Adamska Ewa")}));
    // The month grid marks absences at a glance and names a holiday on hover.
    const QTableWidgetItem *second = diary.diary->monthView->item(0, 1);
    QCOMPARE(second->text(), QStringLiteral("2\nL4 U"));
    QVERIFY(diary.diary->monthView->item(0, 3)->toolTip().startsWith(QStringLiteral("Boże Ciało")));
}

void DiaryTest::birthdayOnLeapDay() {
    Staff staff(diaryRows);
    DiaryReader reader(dm->Zkompd);
    const DiaryEvents february = reader.read(QDate(2027, 2, 1), QDate(2027, 2, 28));
    QCOMPARE(february.size(), 1);
    QCOMPARE(february[0].from, QDate(2027, 2, 28));
    QCOMPARE(february[0].describe(), QStringLiteral("Urodziny: Dudek Anna – kończy 35 lat"));
    // A period to the last day a date can name still reads the absences it holds.
    const auto absences = [&reader](const QDate &to) {
        int count = 0;
        for (const DiaryEvent &event : reader.read(QDate(2026, 6, 1), to))
            count += event.isAbsence() ? 1 : 0;
        return count;
    };
    QCOMPARE(absences(QDate(9999, 12, 31)), absences(QDate(2030, 12, 31)));
    QVERIFY(absences(QDate(9999, 12, 31)) > 0);
    // Across a year end, each year's part is read.
    const DiaryEvents turn = reader.read(QDate(2025, 12, 30), QDate(2026, 1, 2));
    QCOMPARE(turn.size(), 2);
    QCOMPARE(turn[0].kind, DiaryEvent::Kind::Leave);
    QCOMPARE(turn[1].kind, DiaryEvent::Kind::SickLeave);
}

void DiaryTest::yearSummary() {
    Diary diary;
    QTableWidget *table = diary.diary->tableRok;
    QCOMPARE(table->rowCount(), 2);
    const auto row = [table](int r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        return cells;
    };
    // Leave in 2026: 1-5 June less Corpus Christi (4), and 2, 5, 7, 8, 9 January (5); sick
    // leave: 1-4 January and 1-3 June of Borek's two, 20 June of Adamska's.
    QCOMPARE(row(0),
             (QStringList{QStringLiteral("Adamska Ewa"), QStringLiteral("26"), QStringLiteral("9"),
                          QStringLiteral("17"), QStringLiteral("20"), QStringLiteral("1 / 33")}));
    QCOMPARE(row(1),
             (QStringList{QStringLiteral("Borek Jan"), QStringLiteral("20"), QStringLiteral("0"),
                          QStringLiteral("20"), QStringLiteral("15"), QStringLiteral("11 / 33")}));
    diary.diary->spinRok->setValue(2025);
    // 22, 23 and 29-31 December: Christmas Eve is off from 2025 on.
    QCOMPARE(row(0).at(2), QStringLiteral("5"));
    QCOMPARE(row(1).at(5), QStringLiteral("3 / 33"));
    // Nothing computed is written over what was typed.
    QCOMPARE(diary.staff.fileRows(QStringLiteral("select URLOPUZAOST from pracownicy order by ID")),
             (QStringList{QStringLiteral("20"), QStringLiteral("15")}));
}

void DiaryTest::ownEntryCommands() {
    Diary diary;
    DiaryPage *page = diary.diary;
    page->monthView->selectDate(QDate(2026, 6, 18));
    whenModal([&](QWidget *) {
        QCOMPARE(diary.staff.transactions(), 1);
        retype(page->dodterm->editGodzina, QStringLiteral("08:15"));
        retype(page->dodterm->editOpis, QStringLiteral("Szkolenie okresowe BHP – Łódź"));
        page->dodterm->btnOk->click();
    });
    page->btnDodaj->click();
    QCOMPARE(diary.staff.transactions(), 0);
    QCOMPARE(diary.staff.fileRows(QStringLiteral("select DATA, GODZINA, OPIS from terminarz "
                                                 "where DATA = '2026-06-18'")),
             QStringList{QStringLiteral("2026-06-18|08:15|Szkolenie okresowe BHP – Łódź")});
    QCOMPARE(diary.dayList(QDate(2026, 6, 18)),
             QStringList{QStringLiteral("Wpis, godz. 08:15: Szkolenie okresowe BHP – Łódź")});

    diary.pick(QDate(2026, 6, 15), QStringLiteral("Przegląd"));
    whenModal([&](QWidget *) {
        retype(page->dodterm->editOpis, QStringLiteral("Przegląd gaśnic i hydrantów"));
        page->dodterm->btnOk->click();
    });
    page->btnEdytuj->click();
    QCOMPARE(diary.staff.transactions(), 0);
    QCOMPARE(diary.staff.fileRows(QStringLiteral("select OPIS from terminarz where DATA = "
                                                 "'2026-06-15'")),
             QStringList{QStringLiteral("Przegląd gaśnic i hydrantów")});

    diary.pick(QDate(2026, 6, 15), QStringLiteral("Przegląd"));
    page->btnUsun->click();
    QCOMPARE(diary.staff.fileRows(QStringLiteral("select count(*) from terminarz")),
             QStringList{QStringLiteral("1")});

    // Editing needs an own entry chosen from the day's list.
    diary.pick(QDate(2026, 6, 10), QStringLiteral("Spóźnienie"));
    Seen seen;
    answerMessage(&seen);
    page->btnEdytuj->click();
    QCOMPARE(seen.text, QStringLiteral("Wybierz wpis własny z listy dnia"));
    QCOMPARE(diary.staff.transactions(), 0);
}

void DiaryTest::ownEntryBadInput_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no text") << QString() << QStringLiteral("  ")
                             << QStringLiteral("Wpisz treść wpisu");
    QTest::newRow("not a time") << QStringLiteral("25:70") << QStringLiteral("Narada")
                                << QStringLiteral(
                                       "Podaj godzinę w postaci GG:MM, na przykład 09:30");
}

void DiaryTest::ownEntryBadInput() {
    QFETCH(QString, time);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Diary diary;
    DiaryPage *page = diary.diary;
    Seen seen;
    bool stayedOpen = false;
    whenModal([&](QWidget *) {
        retype(page->dodterm->editGodzina, time);
        retype(page->dodterm->editOpis, text);
        answerMessage(&seen);
        page->dodterm->btnOk->click();
        stayedOpen = page->dodterm->isVisible();
        page->dodterm->btnAnuluj->click();
    });
    page->btnDodaj->click();
    QCOMPARE(seen.text, message);
    QVERIFY(stayedOpen);
    QCOMPARE(diary.staff.transactions(), 0);
    QCOMPARE(diary.staff.fileRows(QStringLiteral("select count(*) from terminarz")),
             QStringList{QStringLiteral("1")});
    // The text keeps to the column's size.
    QCOMPARE(page->dodterm->editOpis->maxLength(), 200);
}

void DiaryTest::fileWithoutDiaryTable() {
    Diary diary;
    QVERIFY(exec(diary.staff.file,
                 QStringLiteral("DROP TABLE terminarz; ALTER TABLE akta DROP COLUMN DATAURODZ;")));
    diary.diary->refresh();
    QVERIFY(diary.diary->labelUwaga->isVisible());
    QCOMPARE(diary.diary->labelUwaga->text(),
             QStringLiteral("Plik danych nie ma jeszcze tabeli terminarza, więc wpisy własne nie "
                            "są pokazywane."));
    QCOMPARE(diary.dayList(QDate(2026, 6, 16)),
             QStringList{QStringLiteral("Brak wpisów w tym dniu.")});
    QCOMPARE(diary.dayList(QDate(2026, 6, 30)),
             QStringList{QStringLiteral("Koniec umowy: Adamska Ewa")});
    Seen seen;
    answerMessage(&seen);
    diary.diary->btnDodaj->click();
    QCOMPARE(seen.text, QStringLiteral("Plik danych nie ma jeszcze tabeli terminarza"));
    QCOMPARE(diary.staff.transactions(), 0);
}

void DiaryTest::csv() {
    Diary diary;
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("czerwiec.csv"));
    QString suggested;
    diary.diary->chooseCsvFile = [&](const QString &name) {
        suggested = name;
        return path;
    };
    diary.diary->btnEksport->click();
    QCOMPARE(suggested, QStringLiteral("nieobecnosci-2026-06.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(
        file.readAll(),
        QByteArray("\xEF\xBB\xBF") +
            QStringLiteral("Pracownik;Rodzaj;Od;Do;Dni;Uwagi\r\n"
                           "Adamska Ewa;Urlop;01.06.2026;05.06.2026;4;\r\n"
                           "Adamska Ewa;Spóźnienie;10.06.2026;10.06.2026;1;\"Korek; objazd\"\r\n"
                           "Adamska Ewa;L4;20.06.2026;20.06.2026;1;\r\n"
                           "Borek Jan;L4;01.06.2026;03.06.2026;3;\r\n")
                .toUtf8());
}

void DiaryTest::pdf() {
    Diary diary;
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("czerwiec.pdf"));
    diary.diary->showPrintPreview = [&](QPrinter *printer, const DiaryPage::Painter &paint) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        paint(printer);
    };
    diary.diary->btnDrukuj->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    QCOMPARE(QString::fromLatin1(pdf).count(page), 1);
    // The week's days in columns of one width; the firm's own entry with its text.
    DiaryReader reader(dm->Zkompd);
    const QString html =
        MonthReport(QDate(2026, 6, 1), reader.read(QDate(2026, 6, 1), QDate(2026, 6, 30))).html();
    QCOMPARE(html.count(QStringLiteral("width=\"14%\"")), 7 + 30);
    QVERIFY(html.contains(QStringLiteral("Wpis, godz. 10:00: Przegląd gaśnic")));
}

// In a window as small as a scaled laptop screen leaves, each week still shows a day's number
// and its marks on two whole lines, the year's summary several rows, and the legend explains
// the marks; the page scrolls to show the rest.
void DiaryTest::readableInASmallWindow() {
    Diary diary;
    diary.host.resize(900, 300);
    QCoreApplication::processEvents();
    MonthView *view = diary.diary->monthView;
    const int lines = 2 * view->fontMetrics().lineSpacing();
    for (int row = 0; row < 6; ++row)
        QVERIFY2(view->rowHeight(row) >= lines, qPrintable(QString::number(row)));
    QTableWidget *table = diary.diary->tableRok;
    QVERIFY(table->viewport()->height() >= 5 * table->verticalHeader()->defaultSectionSize());
    for (const char *mark : {"L4", "U", "S", "•"})
        QVERIFY(diary.diary->labelLegenda->text().contains(QString::fromUtf8(mark)));
    QVERIFY(diary.diary->labelLegenda->isVisible());
}

void DiaryTest::monthWholeOnAShortScreen_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls"); // the year's summary lies below the first screen
    QTest::newRow("a laptop's screen at 1.5 scale") << 480 << true;
    QTest::newRow("a tall screen") << 1000 << false;
}

// The month grid is whole on the first screen of the page, its last week too; what does not fit
// beside and below it (the year's summary) is scrolled to, never the grid.
void DiaryTest::monthWholeOnAShortScreen() {
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    Diary diary;
    diary.host.resize(1000, height);
    QCoreApplication::processEvents();
    auto *scroll = diary.host.findChild<QScrollArea *>(QStringLiteral("scrollTerminarz"));
    QVERIFY(scroll);
    MonthView *view = diary.diary->monthView;
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    const QRect shown(view->mapTo(scroll->viewport(), QPoint(0, 0)), view->size());
    QVERIFY2(scroll->viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("%1 px of the grid below the screen")
                            .arg(shown.bottom() - scroll->viewport()->rect().bottom())));
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    QTableWidget *table = diary.diary->tableRok;
    scroll->ensureWidgetVisible(table);
    QVERIFY(!table->visibleRegion().isEmpty());
    // The grid and its side lists share the first screen's width: no week is cut.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
}

// A cell that a spreadsheet would run as a formula is written with a leading apostrophe, a
// double quote is doubled inside a quoted cell, and the day count stays a number.
void DiaryTest::csvCellsStayData() {
    Diary diary(R"sql(
INSERT INTO pracownicy (ID, NAZWISKOIMIE) VALUES (1, '=2+3 Nowak'), (2, 'Kowal "Mały" Jan');
INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES (1, '2026-06-01', '2026-06-03'),
  (2, '2026-06-20', '2026-06-18');
INSERT INTO urlopy (IDPrac, od, do) VALUES (1, '2026-06-02', '2026-06-05');
INSERT INTO spoznienia (IDPrac, DATA, OPIS) VALUES (1, '2026-06-10', '-1 dzień'),
  (2, '2026-06-11', '@SUMA(A1)'), (2, '2026-06-12', char(9) || 'x'), (2, '2026-06-15', '+48');
)sql");
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("czerwiec.csv"));
    diary.diary->chooseCsvFile = [&](const QString &) { return path; };
    diary.diary->btnEksport->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Nowak's leave: 2, 3 and 5 June are working days (4 June is Corpus Christi), and 2 and 3
    // fall inside the sick leave.
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n")),
             (QStringList{QStringLiteral("Pracownik;Rodzaj;Od;Do;Dni;Uwagi"),
                          QStringLiteral("'=2+3 Nowak;L4;01.06.2026;03.06.2026;3;"),
                          QStringLiteral("'=2+3 Nowak;Urlop;02.06.2026;05.06.2026;1;dni w czasie "
                                         "L4 nie liczone jako urlop"),
                          QStringLiteral("'=2+3 Nowak;Spóźnienie;10.06.2026;10.06.2026;1;'-1 "
                                         "dzień"),
                          QStringLiteral("\"Kowal \"\"Mały\"\" Jan\";Spóźnienie;11.06.2026;"
                                         "11.06.2026;1;'@SUMA(A1)"),
                          QStringLiteral("\"Kowal \"\"Mały\"\" Jan\";Spóźnienie;12.06.2026;"
                                         "12.06.2026;1;'\tx"),
                          QStringLiteral("\"Kowal \"\"Mały\"\" Jan\";Spóźnienie;15.06.2026;"
                                         "15.06.2026;1;'+48"),
                          QStringLiteral("\"Kowal \"\"Mały\"\" Jan\";L4;20.06.2026;20.06.2026;0;"
                                         "data zakończenia 18.06.2026 wcześniejsza niż data "
                                         "rozpoczęcia, nie liczone"),
                          QString()}));
}

// The year summary shows each employee's sick days against what the employer pays for: 14 days
// from the year after the one in which the linked personnel file says the employee turned 50,
// otherwise 33; red only above it. Names in Polish order.
void DiaryTest::sickPayLimit() {
    Diary diary(R"sql(
INSERT INTO akta (IDA, NAZWISKOIMIE, PESEL, DATAURODZ) VALUES
  (1, 'Starszy Adam', NULL, '1975-03-10'), (2, 'Łęcka Ewa', '44051401359', NULL),
  (3, 'Nowak Jan', NULL, '1976-02-29'), (4, 'Lis Piotr', NULL, '1940-01-01');
INSERT INTO pracownicy (ID, NAZWISKOIMIE, IDAKTA) VALUES
  (1, 'Starszy Adam', 1), (2, 'Łęcka Ewa', 2), (3, 'Nowak Jan', 3), (4, 'Lis Piotr', NULL);
INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES
  (1, '2026-03-01', '2026-03-15'), (2, '2026-04-01', '2026-04-14'),
  (3, '2026-04-01', '2026-05-04'), (4, '2026-01-05', '2026-02-06');
)sql");
    QTableWidget *table = diary.diary->tableRok;
    const auto column = [table](int c) {
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r)
            cells << table->item(r, c)->text();
        return cells;
    };
    QCOMPARE(column(0), (QStringList{QStringLiteral("Lis Piotr"), QStringLiteral("Łęcka Ewa"),
                                     QStringLiteral("Nowak Jan"), QStringLiteral("Starszy Adam")}));
    QCOMPARE(column(5), (QStringList{QStringLiteral("33 / 33"), QStringLiteral("14 / 14"),
                                     QStringLiteral("34 / 33"), QStringLiteral("15 / 14")}));
    const QColor normal = table->item(0, 4)->foreground().color();
    QList<bool> red;
    for (int r = 0; r < table->rowCount(); ++r)
        red << (table->item(r, 5)->foreground().color() != normal);
    QCOMPARE(red, (QList<bool>{false, false, true, true}));
    // The birth date comes from the link alone: Lis has a namesake's file of 1940 but no link.
    QVERIFY(table->item(0, 5)->toolTip().contains(QStringLiteral("brak daty urodzenia")));
    for (int r = 1; r < table->rowCount(); ++r)
        QVERIFY(!table->item(r, 5)->toolTip().contains(QStringLiteral("brak daty urodzenia")));
    QVERIFY(table->horizontalHeaderItem(5)->toolTip().contains(
        QStringLiteral("od roku następującego")));

    // In the year of his 50th birthday Starszy still had 33 days.
    diary.diary->spinRok->setValue(2025);
    QCOMPARE(table->item(3, 5)->text(), QStringLiteral("0 / 33"));
}

// An entry stored with its end before its start is shown on its first day, marked, and counted
// nowhere; leave days inside the same employee's sick leave are marked and not counted as leave.
void DiaryTest::entriesNotCounted() {
    Diary diary(R"sql(
INSERT INTO pracownicy (ID, NAZWISKOIMIE, URLOP) VALUES (1, 'Lis Piotr', 26), (2, 'Nowak Jan', 20),
  (3, 'Wrona Ewa', 20);
INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES (1, '2026-02-04', '2026-02-06'),
  (2, '2026-02-10', '2026-02-01'), (3, '2026-03-16', '2026-03-20');
INSERT INTO urlopy (IDPrac, od, do) VALUES (1, '2026-02-02', '2026-02-13'),
  (2, '2026-02-05', '2026-02-16'), (2, '2026-07-10', '2026-07-01'), (3, '2026-03-09', '2026-03-16');
)sql");
    diary.diary->showMonth(QDate(2026, 2, 1));
    QCOMPARE(diary.dayList(QDate(2026, 2, 5)),
             (QStringList{QStringLiteral("Urlop: Lis Piotr (02.02.2026 – 13.02.2026) [w czasie "
                                         "L4, dzień nie liczony jako urlop]"),
                          QStringLiteral("L4: Lis Piotr (04.02.2026 – 06.02.2026)"),
                          QStringLiteral("Urlop: Nowak Jan (05.02.2026 – 16.02.2026)")}));
    // The day's cell in the month says the same when hovered.
    QVERIFY(diary.diary->monthView->currentItem()->toolTip().contains(
        QStringLiteral("Urlop: Lis Piotr (02.02.2026 – 13.02.2026) [w czasie L4, dzień nie liczony "
                       "jako urlop]")));
    QCOMPARE(diary.dayList(QDate(2026, 2, 9)),
             (QStringList{QStringLiteral("Urlop: Lis Piotr (02.02.2026 – 13.02.2026)"),
                          QStringLiteral("Urlop: Nowak Jan (05.02.2026 – 16.02.2026)")}));
    QCOMPARE(diary.dayList(QDate(2026, 2, 10)).last(),
             QStringLiteral("L4: Nowak Jan [data zakończenia 01.02.2026 wcześniejsza niż data "
                            "rozpoczęcia, nie liczone]"));
    QTableWidget *table = diary.diary->tableRok;
    // Lis: ten working days of leave less 4-6 February; Nowak: 5-16 February is eight working
    // days, the reversed sick leave keeps none of them, and the reversed leave counts nothing.
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("7"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("3 / 33"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("8"));
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("0 / 33"));
    // Wrona: leave 9-16 March, six working days, shares only its last day with the sick leave.
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("5"));
    QCOMPARE(table->item(2, 5)->text(), QStringLiteral("5 / 33"));
}

// The diary reads the staff data on a server exactly as it reads a file: the month's entries,
// birthdays (29 February included) and the year summary.
void DiaryTest::sameOnFileAndServer() {
    const auto readAll = [](const QString &engine) {
        StoreBackend store;
        if (!store.make(engine, bundledScript(QStringLiteral("kadrel.sql")),
                        QString::fromUtf8(diaryRows)))
            return QStringList{QStringLiteral("no database")};
        DiaryReader reader(store.connection());
        QStringList seen;
        for (const DiaryEvent &event : reader.read(QDate(2025, 12, 1), QDate(2027, 3, 1)))
            seen << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(int(event.kind))
                        .arg(event.person, event.from.toString(Qt::ISODate),
                             event.to.toString(Qt::ISODate), event.text);
        for (const DiaryReader::YearRow &row : reader.yearSummary(2026))
            seen << QStringLiteral("%1: %2 / %3")
                        .arg(row.person)
                        .arg(row.leaveUsed)
                        .arg(row.sickDays);
        return seen;
    };
    const QStringList onFile = readAll(StoreBackend::sqlite());
    QVERIFY(onFile.filter(QStringLiteral("Cichy Piotr 2026-06-16")).size() == 1);
    QVERIFY(onFile.filter(QStringLiteral("Dudek Anna 2027-02-28")).size() == 1);
    QVERIFY(onFile.filter(QStringLiteral("Borek Jan 2025-12-29 2026-01-04")).size() == 1);
    QCOMPARE(readAll(StoreBackend::postgresql()), onFile);
}

// Hours are typed with or without a leading zero and stored with it.
void DiaryTest::ownEntryTime_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("no leading zero") << QStringLiteral("9:30") << QStringLiteral("09:30");
    QTest::newRow("leading zero") << QStringLiteral("09:05") << QStringLiteral("09:05");
    QTest::newRow("last minute") << QStringLiteral("23:59") << QStringLiteral("23:59");
    QTest::newRow("midnight") << QStringLiteral("0:00") << QStringLiteral("00:00");
    QTest::newRow("hour 24") << QStringLiteral("24:00") << QString();
    QTest::newRow("one-digit minutes") << QStringLiteral("9:5") << QString();
    QTest::newRow("three-digit hour") << QStringLiteral("009:30") << QString();
}

void DiaryTest::ownEntryTime() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Diary diary;
    DiaryPage *page = diary.diary;
    page->monthView->selectDate(QDate(2026, 6, 18));
    Seen seen;
    whenModal([&](QWidget *) {
        retype(page->dodterm->editGodzina, typed);
        retype(page->dodterm->editOpis, QStringLiteral("Narada"));
        if (stored.isEmpty())
            answerMessage(&seen);
        page->dodterm->btnOk->click();
        if (page->dodterm->isVisible())
            page->dodterm->btnAnuluj->click();
    });
    page->btnDodaj->click();
    QCOMPARE(diary.staff.fileRows(QStringLiteral("select GODZINA from terminarz where DATA = "
                                                 "'2026-06-18'")),
             stored.isEmpty() ? QStringList() : QStringList{stored});
    QCOMPARE(seen.text, stored.isEmpty() ? QStringLiteral("Podaj godzinę w postaci GG:MM, na "
                                                          "przykład 09:30")
                                         : QString());
}

// The diary's years are those of the holiday list, 1990 to 9999: the year box and the month
// buttons stop at them, and the last month's grid, which reaches into the year 10000, shows.
void DiaryTest::yearRange() {
    Diary diary;
    DiaryPage *page = diary.diary;
    QCOMPARE(page->spinRok->minimum(), 1990);
    QCOMPARE(page->spinRok->maximum(), 9999);
    page->spinRok->setValue(1990);
    QCOMPARE(page->tableRok->item(0, 2)->text(), QStringLiteral("0"));
    auto *previous = diary.host.findChild<QPushButton *>(QStringLiteral("btnPoprzedni"));
    auto *next = diary.host.findChild<QPushButton *>(QStringLiteral("btnNastepny"));
    QVERIFY(previous && next);
    page->showMonth(QDate(1990, 2, 1));
    previous->click();
    QCOMPARE(page->month(), QDate(1990, 1, 1));
    QCOMPARE(diary.dayList(QDate(1990, 1, 1)), QStringList{QStringLiteral("Święto: Nowy Rok")});
    previous->click();
    QCOMPARE(page->month(), QDate(1990, 1, 1));
    page->showMonth(QDate(9999, 11, 1));
    next->click();
    QCOMPARE(page->month(), QDate(9999, 12, 1));
    next->click();
    QCOMPARE(page->month(), QDate(9999, 12, 1));
    QCOMPARE(diary.dayList(QDate(9999, 12, 25)).first(),
             QStringLiteral("Święto: Boże Narodzenie (pierwszy dzień)"));
    QCOMPARE(diary.dayList(QDate(10000, 1, 1)),
             QStringList{QStringLiteral("Brak wpisów w tym dniu.")});
}

QTEST_MAIN(DiaryTest)
#include "DiaryTest.moc"
