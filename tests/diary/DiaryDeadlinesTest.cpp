#include "diary/CalendarExport.h"
#include "diary/DiaryPage.h"
#include "diary/MonthView.h"
#include "tests/staff/StaffFixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <libical/ical.h>

#include <map>

using namespace fixture;

namespace {

// Today is 15 June 2026. Borek was on sick leave for 40 days in two entries and has had no
// control examination; his periodic examination lapses on 5 July. Adamska's periodic training
// lapsed on 1 June, her lift qualification (a kind of the user's own, with a comma and a
// semicolon) runs to 10 August, her leave is in July and her contract ends on 30 June. Borek has
// never had a periodic training; Cichy, hired last August, is due his first on 1 August.
const char *rows = R"sql(
INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, DATAZAT, DATAKONCAUMOWY) VALUES
  (1, 'Adamska Ewa', 'Księgowa', '2015-04-01', '2026-06-30'),
  (2, 'Borek Jan', 'Magazynier', '2019-09-16', NULL),
  (3, 'Cichy Piotr', 'Kierowca', '2025-08-01', NULL);
INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES
  (2, '2026-04-01', '2026-04-20'), (2, '2026-04-21', '2026-05-10');
INSERT INTO urlopy (IDPrac, od, do) VALUES (1, '2026-07-06', '2026-07-17');
INSERT INTO badania (IDP, RODZAJ, DATA, WAZNEDO) VALUES
  (2, 'Badanie okresowe', '2023-07-05', '2026-07-05'),
  (1, 'Szkolenie okresowe BHP', '2020-06-01', '2026-06-01'),
  (1, 'Uprawnienia UDT, wózki; kat. I', '2021-08-01', '2026-08-10');
)sql";

struct Diary {
    Diary()
        : staff(rows) {
        host.resize(1100, 750);
        auto *page = new QWidget(&host);
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(page);
        diary = new DiaryPage(page, &host);
        host.show();
        diary->refresh();
    }

    QStringList lines(QListWidget *list) {
        QStringList result;
        for (int row = 0; row < list->count(); ++row)
            result << list->item(row)->text();
        return result;
    }

    Staff staff;
    QWidget host;
    DiaryPage *diary;
};

struct Event {
    QString summary;
    QString description;
    QDate start;
    QDate end;
    bool allDay;
};

QDate dateOf(const icaltimetype &time) {
    return QDate(time.year, time.month, time.day);
}

// The events of an iCalendar file as the library reads them, by UID; `errors` counts what it
// could not read.
std::map<QString, Event> parse(const QByteArray &text, int *errors) {
    std::map<QString, Event> events;
    icalcomponent *calendar = icalparser_parse_string(text.constData());
    if (!calendar) {
        *errors = -1;
        return events;
    }
    *errors = icalcomponent_count_errors(calendar);
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(event);
        const icaltimetype end = icalcomponent_get_dtend(event);
        events[QString::fromUtf8(icalcomponent_get_uid(event))] = {
            QString::fromUtf8(icalcomponent_get_summary(event)),
            QString::fromUtf8(icalcomponent_get_description(event)), dateOf(start), dateOf(end),
            start.is_date == 1 && end.is_date == 1};
    }
    icalcomponent_free(calendar);
    return events;
}

} // namespace

class DiaryDeadlinesTest : public QObject {
    Q_OBJECT
private slots:
    void monthAndUpcoming();
    void calendarFile();
    void calendarAtTheEdges();
};

void DiaryDeadlinesTest::monthAndUpcoming() {
    Diary d;
    d.diary->showMonth(QDate(2026, 7, 1));
    d.diary->monthView->selectDate(QDate(2026, 7, 5));
    QCOMPARE(d.lines(d.diary->listDzien),
             QStringList{QStringLiteral("Termin BHP: Borek Jan – Badanie okresowe: ważne do "
                                        "05.07.2026 – upływa za 20 dni")});
    const int offset = int(QDate(2026, 6, 29).daysTo(QDate(2026, 7, 5)));
    QVERIFY(d.diary->monthView->item(offset / 7, offset % 7)->text().contains(u'B'));

    // What lapsed or is required comes first, however long ago; then the next 30 days.
    const QStringList upcoming = d.lines(d.diary->listTerminy);
    QCOMPARE(upcoming.mid(0, 3),
             (QStringList{QStringLiteral("16.09.2020  Termin BHP: Borek Jan – Pierwsze szkolenie "
                                         "okresowe BHP do 16.09.2020 – po terminie"),
                          QStringLiteral("11.05.2026  Termin BHP: Borek Jan – Wymagane badanie "
                                         "kontrolne (L4 od 01.04.2026 do 10.05.2026, 40 dni)"),
                          QStringLiteral("01.06.2026  Termin BHP: Adamska Ewa – Szkolenie "
                                         "okresowe BHP: ważne do 01.06.2026 – po terminie")}));
    QVERIFY2(upcoming.contains(QStringLiteral("05.07.2026  Termin BHP: Borek Jan – Badanie "
                                              "okresowe: ważne do 05.07.2026 – upływa za 20 dni")),
             qPrintable(upcoming.join(u'\n')));
}

void DiaryDeadlinesTest::calendarFile() {
    Diary d;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("terminy.ics"));
    QString suggested;
    d.diary->choosePeriod = [](QDate &from, QDate &to) {
        from = QDate(2026, 6, 1);
        to = QDate(2026, 8, 31);
        return true;
    };
    d.diary->chooseIcsFile = [&](const QString &name) {
        suggested = name;
        return path;
    };
    const auto exported = [&] {
        d.diary->btnKalendarz->click();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray text = exported();
    QCOMPARE(suggested, QStringLiteral("terminy-2026-06-01-2026-08-31.ics"));
    for (const QByteArray &line : text.split('\n'))
        QVERIFY2(line.size() <= 76 && (line.isEmpty() || line.endsWith('\r')), line.constData());

    int errors = 0;
    const std::map<QString, Event> events = parse(text, &errors);
    QCOMPARE(errors, 0);
    QStringList uids;
    for (const auto &[uid, event] : events) {
        uids << uid;
        QVERIFY2(event.allDay, qPrintable(uid));
    }
    const QString lift = QStringLiteral("termin-1-uprawnienia%20udt%2C%20w%C3%B3zki%3B%20kat.%20i"
                                        "@kompendor");
    QCOMPARE(uids, (QStringList{QStringLiteral("termin-1-szkolenie%20bhp@kompendor"), lift,
                                QStringLiteral("termin-2-badania@kompendor"),
                                QStringLiteral("termin-3-szkolenie%20bhp@kompendor"),
                                QStringLiteral("umowa-1@kompendor"),
                                QStringLiteral("urlop-1@kompendor")}));
    // An all-day event ends on the day after its last.
    const Event &leave = events.at(QStringLiteral("urlop-1@kompendor"));
    QCOMPARE(leave.summary, QStringLiteral("Urlop: Adamska Ewa"));
    QCOMPARE(leave.start, QDate(2026, 7, 6));
    QCOMPARE(leave.end, QDate(2026, 7, 18));
    // Commas, semicolons and Polish letters come back as they were, a long line folded.
    QCOMPARE(events.at(lift).summary,
             QStringLiteral("Adamska Ewa – Uprawnienia UDT, wózki; kat. I: ważne do 10.08.2026"));
    QCOMPARE(events.at(lift).description,
             QStringLiteral("Termin BHP: Adamska Ewa – Uprawnienia UDT, wózki; kat. I: ważne do "
                            "10.08.2026"));
    QCOMPARE(events.at(lift).start, QDate(2026, 8, 10));
    // The comma and semicolon are escaped in the file itself, which a lenient reader would not
    // show.
    QVERIFY(QByteArray(text)
                .replace("\r\n ", "")
                .contains("SUMMARY:Adamska Ewa – Uprawnienia UDT\\, wózki\\; kat. I: ważne do "
                          "10.08.2026\r\n"));
    // A title names the deadline; a countdown would stand still in the calendar.
    const Event &examination = events.at(QStringLiteral("termin-2-badania@kompendor"));
    QCOMPARE(examination.summary,
             QStringLiteral("Borek Jan – Badanie okresowe: ważne do 05.07.2026"));
    QCOMPARE(examination.description,
             QStringLiteral("Termin BHP: Borek Jan – Badanie okresowe: ważne do 05.07.2026"));
    QCOMPARE(events.at(QStringLiteral("termin-3-szkolenie%20bhp@kompendor")).summary,
             QStringLiteral("Cichy Piotr – Pierwsze szkolenie okresowe BHP do 01.08.2026"));

    // Changed rows keep their UIDs, so a calendar updates them instead of adding new ones.
    QVERIFY(sqlExec(d.staff.file,
                    QStringLiteral("UPDATE urlopy SET od = '2026-07-13'; UPDATE badania SET "
                                   "WAZNEDO = '2026-07-20' WHERE IDP = 2")));
    const std::map<QString, Event> again = parse(exported(), &errors);
    QCOMPARE(errors, 0);
    QCOMPARE(again.size(), events.size());
    QCOMPARE(again.at(QStringLiteral("urlop-1@kompendor")).start, QDate(2026, 7, 13));
    QCOMPARE(again.at(QStringLiteral("termin-2-badania@kompendor")).start, QDate(2026, 7, 20));
}

// An event to the last day a date can name, and control characters in a name: the file still
// reads, and holds no control character but its line ends and a tab.
void DiaryDeadlinesTest::calendarAtTheEdges() {
    DiaryEvent valid;
    valid.kind = DiaryEvent::Kind::Deadline;
    valid.from = valid.to = QDate(9999, 12, 31);
    valid.person = QStringLiteral("Adamska Ewa");
    valid.text = QStringLiteral("Uprawnienia UDT: ważne do 31.12.9999");
    valid.key = QStringLiteral("termin-1-udt");
    DiaryEvent sick;
    sick.kind = DiaryEvent::Kind::SickLeave;
    sick.from = QDate(9999, 12, 20);
    sick.to = QDate(9999, 12, 31);
    sick.person = QStringLiteral("Borek\x01Jan\x1b\x7f\tT");
    sick.key = QStringLiteral("l4-5");
    const QByteArray text =
        CalendarExport::ics({valid, sick}, QDateTime(QDate(2026, 6, 15), QTime(9, 0), Qt::UTC));
    QVERIFY2(text.contains("DURATION:P1D\r\n") && text.contains("DURATION:P12D\r\n") &&
                 !text.contains("DTEND;VALUE=DATE:1"),
             text.constData());
    for (const char c : text)
        QVERIFY2((uchar(c) >= 0x20 && c != 0x7f) || c == '\r' || c == '\n' || c == '\t',
                 text.constData());
    int errors = 0;
    const std::map<QString, Event> events = parse(text, &errors);
    QCOMPARE(errors, 0);
    QCOMPARE(events.at(QStringLiteral("termin-1-udt@kompendor")).start, QDate(9999, 12, 31));
    QCOMPARE(events.at(QStringLiteral("l4-5@kompendor")).summary,
             QStringLiteral("L4: Borek Jan  \tT"));
}

QTEST_MAIN(DiaryDeadlinesTest)
#include "DiaryDeadlinesTest.moc"
