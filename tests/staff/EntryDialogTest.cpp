#include "StaffFixture.h"

#include "ui/Command.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include <time.h>

using namespace fixture;

namespace {

const QDate today = now.date();

QDate date(const QString &text) {
    return QDate::fromString(text, Qt::ISODate);
}

// Makes local time follow `zone` (a POSIX TZ text) while it lives.
class LocalZone {
public:
    explicit LocalZone(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// Runs `command` and reports whether it showed a modal window (which is then closed).
bool opensModal(const std::function<void()> &command) {
    auto opened = std::make_shared<bool>(false);
    const int id =
        ModalWatch::instance().expect(ModalWatch::Kind::Dialog, [opened](QWidget *modal) {
            *opened = true;
            modal->close();
        });
    command();
    QCoreApplication::processEvents();
    ModalWatch::instance().forget(id);
    return *opened;
}

} // namespace

// The sick-leave, lateness and leave dialogs and the commands of their tabs.
class EntryDialogTest : public QObject {
    Q_OBJECT

private slots:
    void dialogLayouts();
    void transactionBrackets_data();
    void transactionBrackets();
    void sickLeaveAddStoresTodayToSevenDaysLater();
    void sickLeaveAddWithoutEmployee();
    void sickLeaveUpperPickersDecide();
    void sickLeaveEditWithoutEntries_data();
    void sickLeaveEditWithoutEntries();
    void sickLeaveEditKeepsDates();
    void sickLeaveButton1LeavesOneEntry();
    void latenessPickerStartsTodayThenKeepsLast();
    void latenessEditWithoutDate();
    void leavePickers();
    void periodEndBeforeStart_data();
    void periodEndBeforeStart();
    void leaveOverlappingSickLeaveHinted();
    void removeAndEditOnLists_data();
    void removeAndEditOnLists();
    void onlyOkAndAnulujEndDialog_data();
    void onlyOkAndAnulujEndDialog();
};

void EntryDialogTest::dialogLayouts() {
    Staff s;
    QCOMPARE(dodl4->windowTitle(), QStringLiteral("Zwolnienia L4"));
    QCOMPARE(dodl4->size(), QSize(512, 271));
    QCOMPARE(dodspoz->windowTitle(), QStringLiteral("Spóźnienia"));
    QCOMPARE(dodspoz->size(), QSize(468, 289));
    QCOMPARE(dodurlop->windowTitle(), QStringLiteral("Urlopy"));
    QCOMPARE(dodurlop->size(), QSize(499, 288));
    QVERIFY(dodurlop->maximumSize() != dodurlop->minimumSize());
    QCOMPARE(dodl4->minimumSize(), dodl4->maximumSize());
    QCOMPARE(dodl4->Button1->text(), QStringLiteral("Button1"));
    QCOMPARE(dodl4->lowerStart->dataField(), QStringLiteral("DATAROZ"));
    QCOMPARE(dodl4->lowerEnd->dataField(), QStringLiteral("DATAZAK"));
    QVERIFY(dodl4->upperStart->dataSource() == nullptr);
    QCOMPARE(dodspoz->editOpis->dataField(), QStringLiteral("OPIS"));
    QCOMPARE(dodspoz->editOpis->width(), 405);
    QCOMPARE(dodspoz->editOpis->maxLength(), 200);

    const QList<QPair<QWidget *, QString>> labelled = {
        {dodl4->upperStart, QStringLiteral("Data rozpoczęcia")},
        {dodl4->upperEnd, QStringLiteral("Data zakończenia")},
        {dodspoz->pickerData, QStringLiteral("Data spóźnienia")},
        {dodspoz->editOpis, QStringLiteral("Opis")},
        {dodurlop->pickerOd, QStringLiteral("Data rozpoczęcia")},
        {dodurlop->pickerDo, QStringLiteral("Data zakończenia")},
    };
    for (const auto &[control, text] : labelled) {
        QCOMPARE(control->accessibleName(), text);
        const QList<QLabel *> labels = control->window()->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel *label) {
            return label->buddy() == control && label->text() == text;
        }));
    }
    for (QDialog *dialog : std::initializer_list<QDialog *>{dodl4, dodspoz, dodurlop}) {
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->text(),
                 QStringLiteral("Ok"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("btnAnuluj"))->text(),
                 QStringLiteral("Anuluj"));
    }
}

// The bracket each command opens, seen while its dialog is open, and what is left after each
// ending: the counter always back at 0, and entries stored only by "Ok" after "Dodaj".
void EntryDialogTest::transactionBrackets_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("during");
    QTest::addColumn<int>("added");
    for (int tab = 0; tab < 3; ++tab) {
        const int during = tab == 0 ? 0 : 1;
        const char *name = tab == 0 ? "L4" : tab == 1 ? "Spóźnienia" : "Urlopy";
        QTest::addRow("%s Dodaj Ok", name) << tab << true << true << during << 1;
        QTest::addRow("%s Dodaj Anuluj", name) << tab << true << false << during << 0;
        QTest::addRow("%s Edytuj Ok", name) << tab << false << true << during << 0;
        QTest::addRow("%s Edytuj Anuluj", name) << tab << false << false << during << 0;
    }
}

void EntryDialogTest::transactionBrackets() {
    QFETCH(int, tab);
    QFETCH(bool, add);
    QFETCH(bool, ok);
    QFETCH(int, during);
    QFETCH(int, added);
    Staff s;
    s.selectEmployee(2);
    const QList<QPushButton *> adds = {s.staff->btnDodajL4, s.staff->btnDodajSpoz,
                                       s.staff->btnDodajUrlop};
    const QList<QPushButton *> edits = {s.staff->btnEdytujL4, s.staff->btnEdytujSpoz,
                                        s.staff->btnEdytujUrlop};
    const QList<RecordDialog *> dialogs = {dodl4, dodspoz, dodurlop};
    const QList<Dataset *> entries = {dm->ql4, dm->qspoz, dm->qurlop};
    const QString table = QStringList{QStringLiteral("l4"), QStringLiteral("spoznienia"),
                                      QStringLiteral("urlopy")}[tab];
    const QStringList before = s.fileRows(QStringLiteral("select * from %1").arg(table));

    int seen = -1;
    QWidget *shown = nullptr;
    Dataset::State state = Dataset::State::Closed;
    whenModal([&](QWidget *modal) {
        shown = modal;
        seen = s.transactions();
        state = entries[tab]->state();
        (ok ? dialogs[tab]->btnOk : dialogs[tab]->btnAnuluj)->click();
    });
    (add ? adds[tab] : edits[tab])->click();
    QCOMPARE(shown, dialogs[tab]);
    QCOMPARE(seen, during);
    QCOMPARE(state, add ? Dataset::State::Inserting : Dataset::State::Editing);
    QVERIFY(!dialogs[tab]->isVisible());
    QCOMPARE(s.transactions(), 0);
    QVERIFY(dm->Zkompd->autoCommit());
    QCOMPARE(entries[tab]->state(), Dataset::State::Browsing);
    const QStringList after = s.fileRows(QStringLiteral("select * from %1").arg(table));
    QCOMPARE(after.size(), before.size() + added);
    if (!ok)
        QCOMPARE(after, before);
}

// The end is seven calendar days after the start at the same time of day, also across the
// change to summer time, where 168 hours would end an hour later.
void EntryDialogTest::sickLeaveAddStoresTodayToSevenDaysLater() {
    const LocalZone poland("CET-1CEST,M3.5.0,M10.5.0/3");
    Staff s;
    const QDateTime added(QDate(2026, 3, 25), QTime(9, 30));
    QVERIFY(added.addSecs(168 * 3600).time() != added.time());
    Clock::setCurrentDateTime(added);
    s.selectEmployee(2);
    dm->ql4->last();
    QString title;
    QDateTime start, end;
    whenModal([&](QWidget *) {
        title = dodl4->windowTitle();
        QVERIFY(dodl4->lowerStart->isEmpty());
        start = dodl4->upperStart->dateTime();
        end = dodl4->upperEnd->dateTime();
        dodl4->btnOk->click();
    });
    s.staff->btnDodajL4->click();
    QCOMPARE(title, QStringLiteral("Dodaj zwolnienie"));
    QCOMPARE(start, QDateTime(QDate(2026, 3, 25), QTime(9, 30), Qt::UTC));
    QCOMPARE(end, QDateTime(QDate(2026, 4, 1), QTime(9, 30), Qt::UTC));
    QCOMPARE(s.fileRows(QStringLiteral("select IDP, DATAROZ, DATAZAK from l4 order by ID")),
             (QStringList{QStringLiteral("2|2026-02-09|2026-02-15"),
                          QStringLiteral("2|2026-03-02|2026-03-06"),
                          QStringLiteral("2|2026-03-25|2026-04-01")}));
    QCOMPARE(dm->ql4->fieldValue(QStringLiteral("DATAROZ")).toDate(), QDate(2026, 3, 25));
    QCOMPARE(s.staff->DBGridL4->model()->rowCount(), 3);

    // Nothing sets the title back: "Edytuj" shows the one "Dodaj" set.
    whenModal([&](QWidget *) {
        title = dodl4->windowTitle();
        dodl4->btnAnuluj->click();
    });
    s.staff->btnEdytujL4->click();
    QCOMPARE(title, QStringLiteral("Dodaj zwolnienie"));
}

void EntryDialogTest::sickLeaveAddWithoutEmployee() {
    Staff s("");
    Seen message;
    answerMessage(&message);
    s.staff->btnDodajL4->click();
    QCOMPARE(message.text, QStringLiteral("Wybierz pracownika"));
    QCOMPARE(dm->ql4->state(), Dataset::State::Browsing);
    QCOMPARE(dodl4->windowTitle(), QStringLiteral("Zwolnienia L4"));
    // "Edytuj" on no employee stops without a word.
    QVERIFY(!opensModal([&] { s.staff->btnEdytujL4->click(); }));
    QCOMPARE(dm->ql4->state(), Dataset::State::Browsing);
}

// A date picked in a lower picker goes into the entry at once but is replaced at "Ok" by the
// upper picker of the same column.
void EntryDialogTest::sickLeaveUpperPickersDecide() {
    Staff s;
    s.selectEmployee(1);
    whenModal([&](QWidget *) {
        dodl4->lowerStart->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        QCOMPARE(dm->ql4->fieldValue(QStringLiteral("DATAROZ")).toDate(), QDate(2020, 1, 1));
        dodl4->upperStart->setDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
        dodl4->upperEnd->setDateTime(QDateTime(QDate(2026, 6, 3), QTime(8, 0)));
        dodl4->btnOk->click();
    });
    s.staff->btnDodajL4->click();
    QCOMPARE(s.fileRows(QStringLiteral("select DATAROZ, DATAZAK from l4 where IDP = 1")),
             QStringList{QStringLiteral("2026-06-01|2026-06-03")});
}

// "Edytuj" for an employee without sick leave begins a new entry; its pickers show today and
// seven days later.
void EntryDialogTest::sickLeaveEditWithoutEntries_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("Ok") << true << QStringList{QStringLiteral("1|2026-06-15|2026-06-22")};
    QTest::newRow("Anuluj") << false << QStringList{};
}

void EntryDialogTest::sickLeaveEditWithoutEntries() {
    QFETCH(bool, ok);
    QFETCH(QStringList, stored);
    Staff s;
    s.selectEmployee(1);
    QDate start, end;
    Dataset::State state = Dataset::State::Closed;
    whenModal([&](QWidget *) {
        start = dodl4->upperStart->date();
        end = dodl4->upperEnd->date();
        state = dm->ql4->state();
        (ok ? dodl4->btnOk : dodl4->btnAnuluj)->click();
    });
    s.staff->btnEdytujL4->click();
    QCOMPARE(state, Dataset::State::Inserting);
    QCOMPARE(start, today);
    QCOMPARE(end, today.addDays(7));
    QCOMPARE(s.fileRows(QStringLiteral("select IDP, DATAROZ, DATAZAK from l4 where IDP = 1")),
             stored);
    QCOMPARE(s.transactions(), 0);
}

void EntryDialogTest::sickLeaveEditKeepsDates() {
    Staff s;
    s.selectEmployee(2);
    dm->ql4->last();
    QDate start, end;
    whenModal([&](QWidget *) {
        start = dodl4->upperStart->date();
        end = dodl4->upperEnd->date();
        dodl4->btnOk->click();
    });
    s.staff->btnEdytujL4->click();
    QCOMPARE(start, QDate(2026, 3, 2));
    QCOMPARE(end, QDate(2026, 3, 6));
    QCOMPARE(s.fileRows(QStringLiteral("select DATAROZ, DATAZAK from l4 order by ID")),
             (QStringList{QStringLiteral("2026-02-09|2026-02-15"),
                          QStringLiteral("2026-03-02|2026-03-06")}));
}

// "Button1" drops an untouched pending entry before it appends, so pressing it twice leaves
// one entry, which "Ok" stores with the upper pickers' dates.
void EntryDialogTest::sickLeaveButton1LeavesOneEntry() {
    Staff s;
    s.selectEmployee(2);
    int pendingRows = -1;
    whenModal([&](QWidget *) {
        dodl4->Button1->click();
        dodl4->Button1->click();
        pendingRows = dm->ql4->rowCount();
        QVERIFY(dodl4->isVisible());
        dodl4->btnOk->click();
    });
    s.staff->btnDodajL4->click();
    QCOMPARE(pendingRows, 3);
    QCOMPARE(s.fileRows(QStringLiteral("select DATAROZ, DATAZAK from l4 where ID > 2")),
             QStringList{QStringLiteral("2026-06-15|2026-06-22")});
    QCOMPARE(s.transactions(), 0);
}

// The lateness picker shows today on its first use, not a stale date, and afterwards the date
// it showed last.
void EntryDialogTest::latenessPickerStartsTodayThenKeepsLast() {
    Staff s;
    s.selectEmployee(1);
    QDate first;
    whenModal([&](QWidget *) {
        first = dodspoz->pickerData->date();
        dodspoz->pickerData->setDateTime(QDateTime(QDate(2026, 6, 10), QTime(7, 45)));
        typeText(dodspoz->editOpis, QStringLiteral("Spóźnienie 20 minut"));
        dodspoz->btnOk->click();
    });
    s.staff->btnDodajSpoz->click();
    QCOMPARE(first, today);
    QCOMPARE(s.fileRows(QStringLiteral("select DATA, OPIS from spoznienia where IDPrac = 1")),
             QStringList{QStringLiteral("2026-06-10|Spóźnienie 20 minut")});

    QDate second;
    whenModal([&](QWidget *) {
        second = dodspoz->pickerData->date();
        dodspoz->btnAnuluj->click();
    });
    s.staff->btnDodajSpoz->click();
    QCOMPARE(second, QDate(2026, 6, 10));
    QCOMPARE(s.transactions(), 0);
}

// An entry made in the grid may have no date: "Edytuj" opens the dialog with the picker's own
// date, the one it showed last (here that of employee 2's entry, not today), and "Ok" stores
// it.
void EntryDialogTest::latenessEditWithoutDate() {
    Staff s;
    s.selectEmployee(2);
    whenModal([&](QWidget *) { dodspoz->btnAnuluj->click(); });
    s.staff->btnEdytujSpoz->click();
    const QDate kept(2026, 5, 12);
    QVERIFY(kept != today);
    QCOMPARE(dodspoz->pickerData->date(), kept);
    s.selectEmployee(3);
    QDate shown;
    QString description;
    whenModal([&](QWidget *) {
        shown = dodspoz->pickerData->date();
        description = dodspoz->editOpis->text();
        dodspoz->btnOk->click();
    });
    s.staff->btnEdytujSpoz->click();
    QCOMPARE(shown, kept);
    QCOMPARE(description, QStringLiteral("Bez daty"));
    QCOMPARE(s.transactions(), 0);
    QCOMPARE(dm->qspoz->state(), Dataset::State::Browsing);
    QCOMPARE(s.fileRows(QStringLiteral("select DATA from spoznienia where IDPrac = 3")),
             QStringList{QStringLiteral("2026-05-12")});
}

void EntryDialogTest::leavePickers() {
    Staff s;
    // An entry without dates shows today in both pickers.
    s.selectEmployee(3);
    QDate from, to;
    whenModal([&](QWidget *) {
        from = dodurlop->pickerOd->date();
        to = dodurlop->pickerDo->date();
        dodurlop->pickerDo->setDateTime(QDateTime(QDate(2026, 6, 19), QTime(0, 0)));
        dodurlop->btnOk->click();
    });
    s.staff->btnEdytujUrlop->click();
    QCOMPARE(from, today);
    QCOMPARE(to, today);
    QCOMPARE(s.fileRows(QStringLiteral("select od, do from urlopy where IDPrac = 3")),
             QStringList{QStringLiteral("2026-06-15|2026-06-19")});

    // An entry with dates shows them; "Ok" untouched leaves them as they were.
    s.selectEmployee(2);
    whenModal([&](QWidget *) {
        from = dodurlop->pickerOd->date();
        to = dodurlop->pickerDo->date();
        dodurlop->btnOk->click();
    });
    s.staff->btnEdytujUrlop->click();
    QCOMPARE(from, date(QStringLiteral("2026-07-06")));
    QCOMPARE(to, date(QStringLiteral("2026-07-17")));
    QCOMPARE(s.fileRows(QStringLiteral("select od, do from urlopy where IDPrac = 2")),
             QStringList{QStringLiteral("2026-07-06|2026-07-17")});

    // "Dodaj" does not reset the pickers: they show what they showed last.
    whenModal([&](QWidget *) {
        from = dodurlop->pickerOd->date();
        dodurlop->btnOk->click();
    });
    s.staff->btnDodajUrlop->click();
    QCOMPARE(from, date(QStringLiteral("2026-07-06")));
    QCOMPARE(s.fileRows(QStringLiteral("select od, do from urlopy where IDPrac = 2 order by ID")),
             (QStringList{QStringLiteral("2026-07-06|2026-07-17"),
                          QStringLiteral("2026-07-06|2026-07-17")}));
    QCOMPARE(s.transactions(), 0);

    // An entry with a first day and no last day shows its first day in both pickers, not the
    // last day the end picker showed before, so that "Ok" cannot store an end before the start.
    s.selectEmployee(3);
    dm->qurlop->edit();
    dm->qurlop->setFieldValue(QStringLiteral("do"), QVariant());
    dm->qurlop->post();
    whenModal([&](QWidget *) {
        from = dodurlop->pickerOd->date();
        to = dodurlop->pickerDo->date();
        dodurlop->btnOk->click();
    });
    s.staff->btnEdytujUrlop->click();
    QCOMPARE(from, today);
    QCOMPARE(to, today);
    QCOMPARE(s.fileRows(QStringLiteral("select od, do from urlopy where IDPrac = 3")),
             QStringList{QStringLiteral("2026-06-15|2026-06-15")});
}

// "Ok" refuses a sick leave or leave that ends before it begins, as a failed post: the message,
// the dialog still open, nothing written and the bracket still counted until "Anuluj". The day
// decides, not the time of day.
void EntryDialogTest::periodEndBeforeStart_data() {
    QTest::addColumn<bool>("sick");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("refused");
    const QDateTime start(QDate(2026, 6, 10), QTime(8, 0), Qt::UTC);
    QTest::newRow("L4, a day before") << true << start << start.addDays(-1) << true;
    QTest::newRow("L4, same day, earlier hour") << true << start << start.addSecs(-3600) << false;
    QTest::newRow("Urlop, a day before") << false << start << start.addDays(-1) << true;
    QTest::newRow("Urlop, same day") << false << start << start << false;
}

void EntryDialogTest::periodEndBeforeStart() {
    QFETCH(bool, sick);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, refused);
    Staff s;
    s.selectEmployee(1);
    RecordDialog *dialog = sick ? static_cast<RecordDialog *>(dodl4) : dodurlop;
    DbDatePicker *first = sick ? dodl4->upperStart : dodurlop->pickerOd;
    DbDatePicker *last = sick ? dodl4->upperEnd : dodurlop->pickerDo;
    Seen seen;
    bool stayedOpen = false;
    int during = -1;
    whenModal([&](QWidget *) {
        first->setDateTime(start);
        last->setDateTime(end);
        if (refused)
            answerMessage(&seen);
        dialog->btnOk->click();
        stayedOpen = dialog->isVisible();
        during = s.transactions();
        if (stayedOpen)
            dialog->btnAnuluj->click();
    });
    (sick ? s.staff->btnDodajL4 : s.staff->btnDodajUrlop)->click();
    const QString stored = sick ? QStringLiteral("select count(*) from l4 where IDP = 1")
                                : QStringLiteral("select count(*) from urlopy where IDPrac = 1");
    QCOMPARE(s.fileRows(stored), QStringList{refused ? QStringLiteral("0") : QStringLiteral("1")});
    QCOMPARE(stayedOpen, refused);
    QCOMPARE(s.transactions(), 0);
    if (refused) {
        QCOMPARE(seen.text, QStringLiteral("Data zakończenia jest wcześniejsza niż data "
                                           "rozpoczęcia."));
        QCOMPARE(seen.title, Command::title());
        // The sick-leave dialog counts its bracket only inside "Ok"; the leave dialog from
        // "Dodaj" on.
        QCOMPARE(during, sick ? 0 : 1);
    }
}

// The leave dialog says when its days overlap the employee's sick leave, from the first to the
// last shared day, and still stores the entry.
void EntryDialogTest::leaveOverlappingSickLeaveHinted() {
    Staff s;
    s.selectEmployee(2); // sick 9-15 February and 2-6 March 2026
    QStringList hints;
    const auto pick = [](const QDate &from, const QDate &to) {
        dodurlop->pickerOd->setDateTime(QDateTime(from, QTime(0, 0)));
        dodurlop->pickerDo->setDateTime(QDateTime(to, QTime(0, 0)));
        return dodurlop->labelL4->isVisible() ? dodurlop->labelL4->text() : QString();
    };
    whenModal([&](QWidget *) {
        hints << pick(QDate(2026, 2, 16), QDate(2026, 2, 20))
              << pick(QDate(2026, 2, 1), QDate(2026, 2, 8))
              << pick(QDate(2026, 2, 15), QDate(2026, 3, 2))
              << pick(QDate(2026, 2, 10), QDate(2026, 2, 12));
        dodurlop->btnOk->click();
    });
    s.staff->btnDodajUrlop->click();
    const QString both =
        QStringLiteral("Urlop pokrywa się ze zwolnieniem lekarskim (L4: 09.02.2026 "
                       "– 15.02.2026, 02.03.2026 – 06.03.2026); dni zwolnienia "
                       "nie są liczone jako urlop.");
    QCOMPARE(hints, (QStringList{QString(), QString(), both,
                                 QStringLiteral("Urlop pokrywa się ze zwolnieniem lekarskim (L4: "
                                                "09.02.2026 – 15.02.2026); dni zwolnienia nie są "
                                                "liczone jako urlop.")}));
    QCOMPARE(s.fileRows(QStringLiteral("select od, do from urlopy where IDPrac = 2 order by ID")),
             (QStringList{QStringLiteral("2026-07-06|2026-07-17"),
                          QStringLiteral("2026-02-10|2026-02-12")}));
}

// "Usuń" deletes the current entry without asking and does nothing on an empty list, where
// "Edytuj" of lateness and leave does nothing either.
void EntryDialogTest::removeAndEditOnLists_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("employee");
    QTest::addColumn<int>("left");
    QTest::newRow("L4") << 0 << 2 << 1;
    QTest::newRow("L4, empty") << 0 << 1 << 0;
    QTest::newRow("Spóźnienia") << 1 << 2 << 0;
    QTest::newRow("Spóźnienia, empty") << 1 << 1 << 0;
    QTest::newRow("Urlopy") << 2 << 2 << 0;
    QTest::newRow("Urlopy, empty") << 2 << 1 << 0;
}

void EntryDialogTest::removeAndEditOnLists() {
    QFETCH(int, tab);
    QFETCH(int, employee);
    QFETCH(int, left);
    Staff s;
    s.selectEmployee(employee);
    const QList<QPushButton *> removes = {s.staff->btnUsunL4, s.staff->btnUsunSpoz,
                                          s.staff->btnUsunUrlop};
    const QList<QPushButton *> edits = {s.staff->btnEdytujL4, s.staff->btnEdytujSpoz,
                                        s.staff->btnEdytujUrlop};
    const QList<Dataset *> entries = {dm->ql4, dm->qspoz, dm->qurlop};
    QVERIFY(!opensModal([&] { removes[tab]->click(); }));
    QCOMPARE(entries[tab]->recordCount(), left);
    QCOMPARE(s.transactions(), 0);
    if (tab > 0 && left == 0) {
        QVERIFY(!opensModal([&] { edits[tab]->click(); }));
        QCOMPARE(entries[tab]->state(), Dataset::State::Browsing);
        QCOMPARE(s.transactions(), 0);
    }
}

// Esc acts as "Anuluj", and so does closing the window (the window manager's close box, where
// one is drawn): the pending record is cancelled, nothing is written.
void EntryDialogTest::onlyOkAndAnulujEndDialog_data() {
    QTest::addColumn<int>("dialog");
    QTest::newRow("Pracownik") << 0;
    QTest::newRow("L4") << 1;
    QTest::newRow("Spóźnienia") << 2;
    QTest::newRow("Urlopy") << 3;
}

void EntryDialogTest::onlyOkAndAnulujEndDialog() {
    QFETCH(int, dialog);
    Staff s;
    s.selectEmployee(2);
    const QList<QPushButton *> adds = {s.staff->btnDodajPrac, s.staff->btnDodajL4,
                                       s.staff->btnDodajSpoz, s.staff->btnDodajUrlop};
    const QList<RecordDialog *> dialogs = {dodprac, dodl4, dodspoz, dodurlop};
    const QList<Dataset *> datasets = {dm->qprac, dm->ql4, dm->qspoz, dm->qurlop};
    const QString table =
        QStringList{QStringLiteral("pracownicy"), QStringLiteral("l4"),
                    QStringLiteral("spoznienia"), QStringLiteral("urlopy")}[dialog];
    const QStringList before = s.fileRows(QStringLiteral("select * from ") + table);
    // Esc is "Anuluj"; the window manager's close is "Anuluj" too.
    bool openAfterEsc = true;
    whenModal([&](QWidget *modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        openAfterEsc = modal->isVisible();
    });
    adds[dialog]->click();
    QVERIFY(!openAfterEsc);
    QCOMPARE(datasets[dialog]->state(), Dataset::State::Browsing);
    Dataset::State state = Dataset::State::Closed;
    whenModal([&](QWidget *modal) {
        state = datasets[dialog]->state();
        modal->windowHandle()->close();
    });
    adds[dialog]->click();
    QCOMPARE(state, Dataset::State::Inserting);
    QVERIFY(!dialogs[dialog]->isVisible());
    QCOMPARE(datasets[dialog]->state(), Dataset::State::Browsing);
    QCOMPARE(s.transactions(), 0);
    QCOMPARE(s.fileRows(QStringLiteral("select * from ") + table), before);
}

QTEST_MAIN(EntryDialogTest)
#include "EntryDialogTest.moc"
