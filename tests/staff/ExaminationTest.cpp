#include "StaffFixture.h"

#include "staff/DeadlineOverview.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>

using namespace fixture;

namespace {

QDate date(const char *text) {
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Today is 15 June 2026. Adamska has everything in order; Borek was on sick leave for 31 days
// over two entries and has had no control examination since; Cichy's periodic examination lapses
// in 20 days.
const char *deadlineRows = R"sql(
INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, DATAZAT) VALUES
  (1, 'Adamska Ewa', 'Księgowa', '2015-04-01'),
  (2, 'Borek Jan', 'Magazynier', '2019-09-16'),
  (3, 'Cichy Piotr', 'Kierowca', '2021-02-01');
INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES
  (2, '2026-04-01', '2026-04-15'), (2, '2026-04-16', '2026-05-01');
INSERT INTO badania (IDP, RODZAJ, DATA, WAZNEDO, GRUPA) VALUES
  (1, 'Badanie wstępne', '2015-03-25', '2018-03-25', NULL),
  (1, 'Badanie okresowe', '2024-03-01', '2027-03-01', NULL),
  (1, 'Szkolenie wstępne BHP', '2015-04-01', NULL, 'administracyjno-biurowe'),
  (1, 'Szkolenie okresowe BHP', '2021-03-01', '2027-03-01', 'administracyjno-biurowe'),
  (2, 'Badanie wstępne', '2019-09-10', NULL, NULL),
  (2, 'Szkolenie wstępne BHP', '2019-09-16', NULL, 'robotnicze'),
  (2, 'Szkolenie okresowe BHP', '2025-01-10', '2028-01-10', 'robotnicze'),
  (3, 'Badanie wstępne', '2021-01-20', NULL, NULL),
  (3, 'Badanie okresowe', '2023-07-05', '2026-07-05', NULL),
  (3, 'Szkolenie wstępne BHP', '2021-02-01', NULL, NULL),
  (3, 'Szkolenie okresowe BHP', '2024-02-01', '2027-02-01', 'robotnicze');
)sql";

// The background, text and tooltip of the employee list's row of `id`.
QVariant rowStyle(StaffRegister *staff, int id, int role) {
    DatasetModel *model = staff->DBGridPrac->datasetModel();
    const int key = dm->qprac->field(QStringLiteral("ID"));
    for (int row = 0; row < model->rowCount(); ++row)
        if (dm->qprac->value(row, key).toInt() == id)
            return model->data(model->index(row, 0), role);
    return {};
}

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class ExaminationTest : public QObject {
    Q_OBJECT
private slots:
    void addProposesAndEditKeeps();
    void okRefusesBadInput_data();
    void okRefusesBadInput();
    void cancelAndDeleteKeepTheRest();
    void employeeListColours();
    void onePostWorksOutOneEmployee();
    void readerAgreesWithItself();
    void overview();
};

void ExaminationTest::addProposesAndEditKeeps() {
    Staff s;
    s.selectEmployee(2);
    QStringList kinds;
    QDate proposed3, proposed6;
    QString basis;
    whenModal([&](QWidget *) {
        for (int i = 0; i < dodbad->comboRodzaj->count(); ++i)
            kinds << dodbad->comboRodzaj->itemText(i);
        dodbad->comboRodzaj->setCurrentText(QStringLiteral("Szkolenie okresowe BHP"));
        dodbad->pickerData->setDateTime(QDateTime(date("2026-03-10"), QTime(0, 0)));
        dodbad->comboGrupa->setCurrentText(QStringLiteral("robotnicze"));
        proposed3 = dodbad->pickerWazne->date();
        dodbad->comboGrupa->setCurrentText(QStringLiteral("administracyjno-biurowe"));
        proposed6 = dodbad->pickerWazne->date();
        basis = dodbad->pickerWazne->toolTip();
        // The user overrides the proposal; the date chosen stays when the day done or the group
        // changes afterwards.
        dodbad->pickerWazne->setDateTime(QDateTime(date("2031-01-01"), QTime(0, 0)));
        dodbad->pickerData->setDateTime(QDateTime(date("2026-03-11"), QTime(0, 0)));
        dodbad->comboGrupa->setCurrentText(QStringLiteral("robotnicze"));
        dodbad->pickerData->setDateTime(QDateTime(date("2026-03-10"), QTime(0, 0)));
        dodbad->comboGrupa->setCurrentText(QStringLiteral("administracyjno-biurowe"));
        typeText(dodbad->editNumer, QStringLiteral("12/BHP/2026"));
        dodbad->btnOk->click();
    });
    s.staff->btnDodajBad->click();
    QCOMPARE(kinds.size(), 11);
    QCOMPARE(kinds.last(), QStringLiteral("Inne"));
    QCOMPARE(proposed3, date("2029-03-10"));
    QCOMPARE(proposed6, date("2032-03-10"));
    QVERIFY2(basis.contains(QStringLiteral("co 6 lat")) &&
                 basis.contains(QStringLiteral("art. 237³ § 2²–2³")),
             qPrintable(basis));
    QCOMPARE(s.transactions(), 0);
    const QString select = QStringLiteral(
        "select RODZAJ, DATA, WAZNEDO, NUMER, GRUPA from badania where IDP = 2 order by ID");
    QCOMPARE(s.fileRows(select),
             QStringList{QStringLiteral("Szkolenie okresowe BHP|2026-03-10|2031-01-01|12/BHP/"
                                        "2026|administracyjno-biurowe")});

    // Edit shows the stored values and keeps the stored validity; a kind of the user's own is
    // taken as typed.
    QDate shownValid;
    QString shownGroup;
    whenModal([&](QWidget *) {
        shownValid = dodbad->pickerWazne->date();
        shownGroup = dodbad->comboGrupa->currentText();
        dodbad->comboRodzaj->setCurrentText(QStringLiteral("Kurs obsługi wózków widłowych"));
        dodbad->btnOk->click();
    });
    s.staff->btnEdytujBad->click();
    QCOMPARE(shownValid, date("2031-01-01"));
    QCOMPARE(shownGroup, QStringLiteral("administracyjno-biurowe"));
    QCOMPARE(s.fileRows(select),
             QStringList{QStringLiteral("Kurs obsługi wózków widłowych|2026-03-10|2031-01-01|12/"
                                        "BHP/2026|administracyjno-biurowe")});

    // A medical examination is given no validity: left empty, it is stored empty. A new entry
    // starts on the group last chosen for the employee.
    QString groupOffered;
    whenModal([&](QWidget *) {
        groupOffered = dodbad->comboGrupa->currentText();
        dodbad->comboRodzaj->setCurrentText(QStringLiteral("Badanie okresowe"));
        QVERIFY(dodbad->pickerWazne->isEmpty());
        QVERIFY(dodbad->labelPodstawa->text().contains(QStringLiteral("lekarz")));
        dodbad->btnOk->click();
    });
    s.staff->btnDodajBad->click();
    QCOMPARE(groupOffered, QStringLiteral("administracyjno-biurowe"));
    QCOMPARE(s.fileRows(QStringLiteral(
                 "select DATA, WAZNEDO from badania where RODZAJ = 'Badanie okresowe'")),
             QStringList{QStringLiteral("2026-06-15|-")});
}

void ExaminationTest::okRefusesBadInput_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDate>("validUntil");
    QTest::addColumn<QString>("message");
    QTest::newRow("no kind") << QStringLiteral("  ") << QDate()
                             << QStringLiteral("Wpisz rodzaj badania, szkolenia lub uprawnień.");
    QTest::newRow("valid until before done")
        << QStringLiteral("Uprawnienia UDT") << date("2026-06-14")
        << QStringLiteral("Data ważności jest wcześniejsza niż data wykonania.");
}

// A refused "Ok" keeps the dialog open with nothing written; "Anuluj" then leaves nothing.
void ExaminationTest::okRefusesBadInput() {
    QFETCH(QString, kind);
    QFETCH(QDate, validUntil);
    QFETCH(QString, message);
    Staff s;
    s.selectEmployee(1);
    Seen seen;
    bool stillOpen = false;
    int pending = 0;
    whenModal([&](QWidget *) {
        dodbad->comboRodzaj->setCurrentText(kind);
        if (validUntil.isValid())
            dodbad->pickerWazne->setDateTime(QDateTime(validUntil, QTime(0, 0)));
        answerMessage(&seen);
        dodbad->btnOk->click();
        stillOpen = dodbad->isVisible();
        pending = s.fileRows(QStringLiteral("select count(*) from badania")).value(0).toInt();
        dodbad->btnAnuluj->click();
    });
    s.staff->btnDodajBad->click();
    QCOMPARE(seen.text, message);
    QVERIFY(stillOpen);
    QCOMPARE(pending, 0);
    QCOMPARE(s.transactions(), 0);
    QCOMPARE(s.fileRows(QStringLiteral("select count(*) from badania")),
             QStringList{QStringLiteral("0")});
}

void ExaminationTest::cancelAndDeleteKeepTheRest() {
    Staff s(deadlineRows);
    s.selectEmployee(3);
    whenModal([&](QWidget *) {
        dodbad->comboRodzaj->setCurrentText(QStringLiteral("G1"));
        dodbad->btnAnuluj->click();
    });
    s.staff->btnDodajBad->click();
    QCOMPARE(s.transactions(), 0);
    QCOMPARE(dm->qbad->recordCount(), 4);

    // "Usuń" deletes the current entry alone; deleting the employee keeps their entries, as
    // their sick leave is kept.
    s.staff->btnUsunBad->click();
    QCOMPARE(s.fileRows(QStringLiteral("select count(*) from badania where IDP = 3")),
             QStringList{QStringLiteral("3")});
    s.staff->btnUsunPrac->click();
    QCOMPARE(s.fileRows(QStringLiteral("select count(*) from badania where IDP = 3")),
             QStringList{QStringLiteral("3")});
}

void ExaminationTest::employeeListColours() {
    Staff s(deadlineRows);
    settle();
    QCOMPARE(rowStyle(s.staff, 1, Qt::BackgroundRole), QVariant());
    QCOMPARE(rowStyle(s.staff, 1, Qt::ToolTipRole), QVariant());
    const QColor red = rowStyle(s.staff, 2, Qt::BackgroundRole).value<QColor>();
    const QColor amber = rowStyle(s.staff, 3, Qt::BackgroundRole).value<QColor>();
    QVERIFY(red.isValid() && amber.isValid() && red != amber);
    QVERIFY(red.green() < amber.green());
    QCOMPARE(rowStyle(s.staff, 2, Qt::ToolTipRole).toString(),
             QStringLiteral("Wymagane badanie kontrolne (L4 od 01.04.2026 do 01.05.2026, 31 dni)"));
    QCOMPARE(rowStyle(s.staff, 3, Qt::ToolTipRole).toString(),
             QStringLiteral("Badanie okresowe: ważne do 05.07.2026 – upływa za 20 dni"));

    // A control examination posted through the dialog clears the warning.
    s.selectEmployee(2);
    whenModal([&](QWidget *) {
        dodbad->comboRodzaj->setCurrentText(QStringLiteral("Badanie kontrolne"));
        dodbad->pickerData->setDateTime(QDateTime(date("2026-05-04"), QTime(0, 0)));
        dodbad->btnOk->click();
    });
    s.staff->btnDodajBad->click();
    settle();
    QCOMPARE(rowStyle(s.staff, 2, Qt::BackgroundRole), QVariant());

    // So does deleting the lapsing examination.
    s.selectEmployee(3);
    s.select(dm->qbad, QStringLiteral("ID"), 9);
    s.staff->btnUsunBad->click();
    settle();
    QCOMPARE(rowStyle(s.staff, 3, Qt::BackgroundRole), QVariant());
}

// A post or a delete works out the one employee it touched; the others keep their colours
// until a list is read again or the page is shown on a new day, which works out everyone's.
void ExaminationTest::onePostWorksOutOneEmployee() {
    Staff s(deadlineRows);
    settle();
    // Behind the page's back: Adamska's periodic examination lapses.
    QVERIFY(exec(s.file, QStringLiteral("UPDATE badania SET WAZNEDO = '2026-06-01' "
                                        "WHERE IDP = 1 AND RODZAJ = 'Badanie okresowe'")));

    // Cichy's examination, renewed in the grid, no longer lapses soon, and the list repaints.
    s.selectEmployee(3);
    s.select(dm->qbad, QStringLiteral("ID"), 9);
    QSignalSpy recoloured(s.staff->DBGridPrac->datasetModel(), &QAbstractItemModel::dataChanged);
    dm->qbad->edit();
    dm->qbad->setFieldValue(QStringLiteral("WAZNEDO"), date("2029-07-05"));
    dm->qbad->post();
    settle();
    QVERIFY(!recoloured.isEmpty());
    QCOMPARE(recoloured.last().at(2).value<QList<int>>(),
             (QList<int>{Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole}));
    QCOMPARE(rowStyle(s.staff, 3, Qt::BackgroundRole), QVariant());
    QCOMPARE(rowStyle(s.staff, 1, Qt::BackgroundRole), QVariant());

    // Borek's sick leave deleted: no control examination is required any more.
    s.selectEmployee(2);
    dm->ql4->remove();
    settle();
    QCOMPARE(rowStyle(s.staff, 2, Qt::BackgroundRole), QVariant());
    QCOMPARE(rowStyle(s.staff, 1, Qt::BackgroundRole), QVariant());

    // A new employee hired long ago, posted with nothing recorded: red at once.
    dm->qprac->append();
    dm->qprac->setFieldValue(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Dudek Anna"));
    dm->qprac->setFieldValue(QStringLiteral("DATAZAT"), date("2020-01-02"));
    dm->qprac->post();
    const int newcomer = dm->qprac->fieldValue(QStringLiteral("ID")).toInt();
    settle();
    QCOMPARE(rowStyle(s.staff, newcomer, Qt::ToolTipRole).toString(),
             QStringLiteral("Brak badania wstępnego\nBrak szkolenia wstępnego BHP\n"
                            "Pierwsze szkolenie okresowe BHP do 02.01.2021 – po terminie"));
    // Deleted, the employee leaves the deadlines.
    dm->qprac->remove();
    settle();
    QVERIFY(s.staff->deadlinesOf(newcomer).isEmpty());
    QVERIFY(!s.staff->deadlinesOf(3).isEmpty());

    // Shown again the same day, the page reads nothing; the next day it works out everyone's.
    s.page->hide();
    s.page->show();
    settle();
    QCOMPARE(rowStyle(s.staff, 1, Qt::BackgroundRole), QVariant());
    s.page->hide();
    Clock::setCurrentDateTime(now.addDays(1));
    s.page->show();
    settle();
    QCOMPARE(rowStyle(s.staff, 1, Qt::ToolTipRole).toString(),
             QStringLiteral("Badanie okresowe: ważne do 01.06.2026 – po terminie"));
    Clock::setCurrentDateTime(now);

    // A list opened again, as "Cofnij" opens it, works out everyone's too.
    QVERIFY(exec(s.file, QStringLiteral("UPDATE badania SET WAZNEDO = '2029-03-01' "
                                        "WHERE IDP = 1 AND RODZAJ = 'Badanie okresowe'")));
    dm->qbad->reopen(dm->qbad->sql());
    settle();
    QCOMPARE(rowStyle(s.staff, 1, Qt::BackgroundRole), QVariant());
}

// Every employee's state read at once, one employee's read alone and the deadlines put into
// words agree, whatever the file holds: dates in other layouts, kinds typed loosely, a group
// given later, entries of an employee who is gone.
void ExaminationTest::readerAgreesWithItself() {
    Staff s(R"sql(
INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, DATAZAT) VALUES
  (1, 'Adamska Ewa', 'Księgowa', '2026/1/5'), (2, 'Borek Jan', NULL, NULL),
  (4, 'Dudek Anna', 'Kierownik', 46023);
INSERT INTO badania (IDP, RODZAJ, DATA, WAZNEDO, GRUPA) VALUES
  (1, ' badanie WSTĘPNE ', '2026-01-02', '2026-07-01', NULL),
  (1, 'Szkolenie wstępne BHP', '2026-01-05', NULL, 'kierujący pracownikami'),
  (1, 'Szkolenie wstępne BHP', '2026-01-04', NULL, 'robotnicze'),
  (2, NULL, NULL, NULL, 'nieznana'),
  (3, 'Badanie wstępne', '2020-01-01', '2021-01-01', NULL),
  (4, 'Badanie wstępne', '2026-01-02', '2026-01-01 00:00:00', 'robotnicze'),
  (4, 'Szkolenie wstępne BHP', '2026-01-02', NULL, 'kierujący pracownikami');
INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES
  (2, '2026-03-01', '2026-03-20'), (2, '2026-03-21', '2026-04-05'), (2, '2026-05-01', NULL),
  (3, '2026-01-01', '2026-03-01'), (4, 46024, '2026-02-20');
)sql");
    Connection *connection = dm->qprac->connection();
    const QDate today = now.date();
    const QList<DeadlineReader::Person> people = DeadlineReader::read(connection, today);
    const QHash<qint64, DeadlineReader::Standing> standings =
        DeadlineReader::standings(connection, today);
    QStringList described;
    for (const DeadlineReader::Person &person : people) {
        QVERIFY(standings.contains(person.id));
        const std::optional<DeadlineReader::Standing> alone =
            DeadlineReader::standingOf(connection, person.id, today);
        QVERIFY(alone);
        QCOMPARE(int(alone->state), int(person.state));
        QCOMPARE(int(standings[person.id].state), int(person.state));
        QCOMPARE(alone->warnings(today), person.warnings());
        QCOMPARE(standings[person.id].warnings(today), person.warnings());
        described << QStringLiteral("%1: %2").arg(person.id).arg(person.warnings());
    }
    QCOMPARE(standings.size(), people.size());
    QVERIFY(!DeadlineReader::standingOf(connection, 3, today));
    QCOMPARE(described,
             (QStringList{
                 QStringLiteral("1: badanie WSTĘPNE: ważne do 01.07.2026 – upływa za 16 dni\n"
                                "Pierwsze szkolenie okresowe BHP do 05.07.2026 – upływa za 20 dni"),
                 QStringLiteral("2: Brak badania wstępnego\nBrak szkolenia wstępnego BHP\n"
                                "Wymagane badanie kontrolne (L4 od 01.03.2026 do 05.04.2026, "
                                "36 dni)"),
                 QStringLiteral("4: Badanie wstępne: ważne do 01.01.2026 – po terminie\n"
                                "Wymagane badanie kontrolne (L4 od 02.01.2026 do 20.02.2026, "
                                "50 dni)\n"
                                "Pierwsze szkolenie okresowe BHP do 01.07.2026 – upływa za 16 "
                                "dni\n"
                                "Badanie wstępne po dacie zatrudnienia (badanie 02.01.2026, "
                                "zatrudnienie 01.01.2026)")}));
}

void ExaminationTest::overview() {
    Staff s(deadlineRows);
    whenModal([&](QWidget *modal) {
        auto *view = qobject_cast<DeadlineOverview *>(modal);
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), QStringLiteral("Zestawienie terminów"));
        // Wider than the test's screen as designed, it is shown whole.
        QVERIFY(view->screen()->availableGeometry().contains(view->frameGeometry()));
        QCOMPARE(view->tableTerminy->rowCount(), int(view->rows().size()));
        view->setFilter(DeadlineOverview::Filter::Due);
        QCOMPARE(view->tableTerminy->rowCount(), 1);
        QCOMPARE(view->tableTerminy->item(0, 0)->text(), QStringLiteral("Borek Jan"));
        view->setFilter(DeadlineOverview::Filter::Soon);
        QCOMPARE(view->tableTerminy->rowCount(), 1);
        QCOMPARE(view->tableTerminy->item(0, 3)->text(), QStringLiteral("05.07.2026"));
        view->setFilter(DeadlineOverview::Filter::All);
        // Sorting by date puts 05.07.2026 first: every other date is later.
        view->tableTerminy->sortByColumn(3, Qt::AscendingOrder);
        QCOMPARE(view->tableTerminy->item(0, 3)->text(), QStringLiteral("02.05.2026"));
        QCOMPARE(view->tableTerminy->item(1, 3)->text(), QStringLiteral("05.07.2026"));
        // The export and the print follow the order the user chose.
        QList<QByteArray> dates;
        for (const QByteArray &line : view->csv().split('\n').mid(1, 3))
            dates << line.split(';').value(3);
        QCOMPARE(dates, (QList<QByteArray>{"02.05.2026", "05.07.2026", "01.02.2027"}));
        QVERIFY(view->html().indexOf(QStringLiteral("02.05.2026")) <
                view->html().indexOf(QStringLiteral("05.07.2026")));
        // The state is shown whole.
        QVERIFY(
            view->tableTerminy->columnWidth(4) >=
            view->tableTerminy->fontMetrics().horizontalAdvance(QStringLiteral("w ciągu 30 dni")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("terminy.csv"));
        view->chooseCsvFile = [&path](const QString &suggested) {
            return suggested == QStringLiteral("terminy-2026-06-15.csv") ? path : QString();
        };
        view->setFilter(DeadlineOverview::Filter::Due);
        view->btnEksport->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("\xEF\xBB\xBFPracownik;Stanowisko;Termin;Data;Stan\r\n") +
                     QStringLiteral("Borek Jan;Magazynier;Wymagane badanie kontrolne (L4 od "
                                    "01.04.2026 do 01.05.2026, 31 dni);02.05.2026;po terminie\r\n")
                         .toUtf8());

        int pages = 0;
        view->showPrintPreview = [&pages](QPrinter *printer,
                                          const DeadlineOverview::Painter &paint) {
            QTemporaryDir pdfDir;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfDir.filePath(QStringLiteral("z.pdf")));
            paint(printer);
            pages = QFileInfo(printer->outputFileName()).size() > 0 ? 1 : 0;
        };
        view->btnDrukuj->click();
        QCOMPARE(pages, 1);
        QVERIFY(view->html().contains(QStringLiteral("Stan na dzień 15.06.2026")));
        view->btnZamknij->click();
    });
    s.staff->btnTerminy->click();

    // A double-click on a row closes the overview on that employee's examinations.
    s.selectEmployee(1);
    whenModal([&](QWidget *modal) {
        auto *view = qobject_cast<DeadlineOverview *>(modal);
        view->setFilter(DeadlineOverview::Filter::Soon);
        QCOMPARE(view->tableTerminy->item(0, 0)->text(), QStringLiteral("Cichy Piotr"));
        emit view->tableTerminy->cellDoubleClicked(0, 2);
    });
    s.staff->btnTerminy->click();
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("ID")).toInt(), 3);
    QCOMPARE(s.staff->PageControlWpisy->currentWidget(), s.staff->TabSheetBad);
}

QTEST_MAIN(ExaminationTest)
#include "ExaminationTest.moc"
