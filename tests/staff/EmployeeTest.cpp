/*
 * Drives the employee page and its dialog with simulated clicks and keys, then checks both the
 * dataset in memory and the rows read back from the database file. A test creates its own Staff
 * fixture, which also brings up the globals dm and dodprac that the checks use. A handler is
 * registered with whenModal before the command is clicked, because the click does not return until
 * the dialog has ended. The handler copies what it sees into locals, and the comparisons follow
 * after the click. The counter from transactions() must be back at 0 once a command is over.
 */
#include "StaffFixture.h"

#include "ui/DbChoiceBox.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <map>

using namespace fixture;

// The employee list, its three commands, Ctrl+Delete and double-click, and the employee dialog.
class EmployeeTest : public QObject {
    Q_OBJECT

private slots:
    void pageLayout();
    void dialogLayout();
    void addThenOk();
    // Qt Test does not run a slot ending in _data as a test. It calls it first to fill the table,
    // then runs the slot of the same name once per row, so the two names must stay paired.
    void endings_data();
    void endings();
    void editOnEmptyListBeginsNewEmployee();
    void editKeepsWhatItDidNotChange_data();
    void editKeepsWhatItDidNotChange();
    void failedPostKeepsDialogOpen_data();
    void failedPostKeepsDialogOpen();
    void removeWithoutAsking();
    void removeOnEmptyList();
    void ctrlDeleteAsks_data();
    void ctrlDeleteAsks();
    void doubleClickEditsEmployee_data();
    void doubleClickEditsEmployee();
    void deletedEmployeesEntriesNeverShowUnderNewOne();
    void personnelFileLink();
};

void EmployeeTest::pageLayout() {
    Staff s;
    DbGrid *grid = s.staff->DBGridPrac;
    const QStringList titles = {QStringLiteral("NAZWISKO I IMIĘ"), QStringLiteral("STANOWISKO"),
                                QStringLiteral("DATA ZATRUDNIENIA"),
                                QStringLiteral("DATA KOŃCA UMOWY"), QStringLiteral("URLOP")};
    const QList<int> widths = {255, 355, 133, 133, 64};
    QCOMPARE(grid->model()->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        QCOMPARE(grid->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
        QCOMPARE(grid->columnWidth(column), widths[column]);
    }
    // The employee list is read-only in place and changes go through the dialog, whereas the three
    // entry grids checked further down are editable.
    QVERIFY(!grid->isEditing());
    QCOMPARE(grid->model()->data(grid->model()->index(0, 0)).toString(),
             QStringLiteral("Adamska Ewa"));

    QCOMPARE(s.staff->btnDodajPrac->text(), QStringLiteral("Dodaj"));
    QCOMPARE(s.staff->btnEdytujPrac->text(), QStringLiteral("Edytuj"));
    QCOMPARE(s.staff->btnUsunPrac->text(), QStringLiteral("Usuń"));
    QCOMPARE(s.staff->btnDodajPrac->size(), QSize(100, 51));
    // Only the left-to-right order and the place below the grid are checked, so the buttons can
    // move by some pixels without failing the test.
    QVERIFY(s.staff->btnDodajPrac->x() < s.staff->btnEdytujPrac->x());
    QVERIFY(s.staff->btnEdytujPrac->x() < s.staff->btnUsunPrac->x());
    QVERIFY(s.staff->btnDodajPrac->y() > grid->y());

    QTabWidget *tabs = s.staff->PageControlWpisy;
    QCOMPARE(tabs->width(), 401);
    QVERIFY(tabs->x() > grid->x());
    QCOMPARE(tabs->tabPosition(), QTabWidget::South);
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(0), QStringLiteral("L4"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Spóźnienia"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Urlopy"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Badania i szkolenia"));
    // The page starts on the leave tab, which is the third one and not the first.
    QCOMPARE(tabs->currentWidget(), s.staff->TabSheetUrlop);

    struct Expected {
        DbGrid *grid;
        QStringList titles;
        QList<int> widths;
    };
    // The column pairs add up to 371, 371 and 372 pixels, which fits inside the tab control's
    // width of 401. The fourth tab has no grid in this list.
    const QList<Expected> entryGrids = {
        {s.staff->DBGridL4,
         {QStringLiteral("Data rozpoczęcia"), QStringLiteral("Data zakończenia")},
         {168, 203}},
        {s.staff->DBGridSpoz, {QStringLiteral("DATA"), QStringLiteral("OPIS")}, {128, 243}},
        {s.staff->DBGridUrlop, {QStringLiteral("Od"), QStringLiteral("Do")}, {189, 183}},
    };
    for (const Expected &expected : entryGrids) {
        QVERIFY(expected.grid->isEditing());
        // Deleting from an entry grid asks first; the "Usuń" buttons do not, so the two ways must
        // not be confused.
        QVERIFY(expected.grid->confirmDelete());
        for (int column = 0; column < 2; ++column) {
            QCOMPARE(expected.grid->model()->headerData(column, Qt::Horizontal).toString(),
                     expected.titles[column]);
            QCOMPARE(expected.grid->columnWidth(column), expected.widths[column]);
        }
    }
    // findChildren searches all levels below the page, so buttons inside the tabs are covered as
    // well as those under the employee grid.
    for (QPushButton *button : s.page->findChildren<QPushButton *>()) {
        QVERIFY(!button->objectName().isEmpty());
        // The caption, read as one line where it is set on two.
        QCOMPARE(button->accessibleName(), button->text().replace(u'\n', u' '));
    }
}

void EmployeeTest::dialogLayout() {
    Staff s;
    // The dialog is inspected without being opened: creating the fixture is enough for its
    // controls and fixed properties to exist.
    QCOMPARE(dodprac->windowTitle(), QStringLiteral("dodprac"));
    QCOMPARE(dodprac->size(), QSize(467, 402));
    QVERIFY(!(dodprac->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dodprac->PageControl1->tabText(0), QStringLiteral("Dane pracownika"));
    const QList<QPair<QWidget *, QString>> labelled = {
        {dodprac->editNazwiskoImie, QStringLiteral("Nazwisko i imię")},
        {dodprac->pickerDataZat, QStringLiteral("Data zatrudnienia")},
        {dodprac->pickerDataKoncaUmowy, QStringLiteral("Data końca umowy")},
        {dodprac->editUrlop, QStringLiteral("Liczba dni urlopu")},
        {dodprac->editUrlopuZaost, QStringLiteral("Pozostała liczba dni urlopu")},
        {dodprac->editForma, QStringLiteral("Stanowisko")},
        {dodprac->comboAkta, QStringLiteral("Akta osobowe")},
    };
    const QList<QLabel *> labels = dodprac->findChildren<QLabel *>();
    for (const auto &[control, text] : labelled) {
        QCOMPARE(control->accessibleName(), text);
        // A label counts as belonging to a control through its buddy link, not through its
        // position, so a label with the right text but no link does not satisfy the test.
        const auto buddy = std::find_if(labels.begin(), labels.end(),
                                        [&](QLabel *label) { return label->buddy() == control; });
        // QVERIFY returns from the test on failure, so the iterator is not dereferenced on the
        // next line when no label was found.
        QVERIFY(buddy != labels.end());
        QCOMPARE((*buddy)->text(), text);
    }
    // The comparison is case-sensitive: one field name is in capitals and the next in small
    // letters, and both must match as written.
    QCOMPARE(dodprac->editNazwiskoImie->dataField(), QStringLiteral("NAZWISKOIMIE"));
    QCOMPARE(dodprac->editForma->dataField(), QStringLiteral("forma"));
    QCOMPARE(dodprac->editNazwiskoImie->maxLength(), 100);
    QCOMPARE(dodprac->btnOk->size(), QSize(100, 34));
    QCOMPARE(dodprac->btnAnuluj->text(), QStringLiteral("Anuluj"));
}

void EmployeeTest::addThenOk() {
    Staff s;
    // The starting values differ from the expected 1 and Inserting, so a handler that never ran
    // makes the checks below fail.
    int during = -1;
    Dataset::State state = Dataset::State::Closed;
    whenModal([&](QWidget *modal) {
        // A failed comparison here returns from the lambda alone. The remaining steps of the
        // handler are skipped and the test function itself goes on after the click.
        QCOMPARE(modal, dodprac);
        // The counter and the state have to be read before "Ok" is clicked, since by the time the
        // outer click returns the bracket is closed and the record posted.
        during = s.transactions();
        state = dm->qprac->state();
        typeText(dodprac->editNazwiskoImie, QStringLiteral("Dąbrowska Zofia"));
        typeText(dodprac->editUrlop, QStringLiteral("26"));
        dodprac->btnOk->click();
    });
    s.staff->btnDodajPrac->click();
    QCOMPARE(during, 1);
    QCOMPARE(state, Dataset::State::Inserting);
    QVERIFY(!dodprac->isVisible());
    QCOMPARE(s.transactions(), 0);
    QVERIFY(dm->Zkompd->autoCommit());
    // The fixture's employees have the keys 1 to 3, so "ID > 3" picks out the new one. Columns are
    // joined with "|" and a NULL shows as "-", here the hire date that was not filled in.
    QCOMPARE(s.fileRows(QStringLiteral("select ID, NAZWISKOIMIE, DATAZAT, URLOP from pracownicy "
                                       "where ID > 3")),
             QStringList{QStringLiteral("4|Dąbrowska Zofia|-|26")});
    // The new employee stays current, with its key known at once.
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("ID")).toInt(), 4);
    // The lateness list follows the current employee, and a new employee has no entries.
    QCOMPARE(dm->qspoz->recordCount(), 0);
}

// Every ending of the dialog closes the bracket its command opened; "Anuluj" leaves the file
// as it was.
void EmployeeTest::endings_data() {
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("ok");
    // The names are listed in order of ID, so names[1] belongs to employee 2, the one the test
    // selects.
    QTest::addColumn<QStringList>("names");
    const QString changed = QStringLiteral("Zmieniony Jan");
    QTest::newRow("Dodaj, Anuluj")
        << true << false
        << QStringList{QStringLiteral("Adamska Ewa"), QStringLiteral("Borek Jan"),
                       QStringLiteral("Cichy Piotr")};
    QTest::newRow("Edytuj, Anuluj")
        << false << false
        << QStringList{QStringLiteral("Adamska Ewa"), QStringLiteral("Borek Jan"),
                       QStringLiteral("Cichy Piotr")};
    // "Dodaj, Ok" has no row here because the shared checks expect employee 2 to be current at the
    // end, while a stored new employee becomes current itself; addThenOk covers that ending.
    QTest::newRow("Edytuj, Ok") << false << true
                                << QStringList{QStringLiteral("Adamska Ewa"), changed,
                                               QStringLiteral("Cichy Piotr")};
}

void EmployeeTest::endings() {
    QFETCH(bool, add);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);
    Staff s;
    s.selectEmployee(2);
    whenModal([&](QWidget *) {
        // Selecting the old text makes the typing replace it. Without this, "Edytuj" would mix the
        // new name with "Borek Jan".
        dodprac->editNazwiskoImie->selectAll();
        typeText(dodprac->editNazwiskoImie, QStringLiteral("Zmieniony Jan"));
        (ok ? dodprac->btnOk : dodprac->btnAnuluj)->click();
    });
    (add ? s.staff->btnDodajPrac : s.staff->btnEdytujPrac)->click();
    QVERIFY(!dodprac->isVisible());
    QCOMPARE(s.transactions(), 0);
    QCOMPARE(dm->qprac->state(), Dataset::State::Browsing);
    QCOMPARE(s.fileRows(QStringLiteral("select NAZWISKOIMIE from pracownicy order by ID")), names);
    // A cancelled insert must go back to the record that was current before it, so employee 2 is
    // expected after "Dodaj, Anuluj" too.
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("ID")).toInt(), 2);
    // The file was checked above; this checks that the dataset agrees with it, so that a cancelled
    // name does not linger in memory.
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("NAZWISKOIMIE")).toString(), names[1]);
}

// With no employee to edit, "Edytuj" falls back to an insert. The state read while the dialog is
// open tells the two apart, and the file must then hold exactly one employee.
void EmployeeTest::editOnEmptyListBeginsNewEmployee() {
    Staff s("");
    Dataset::State state = Dataset::State::Closed;
    whenModal([&](QWidget *) {
        state = dm->qprac->state();
        typeText(dodprac->editNazwiskoImie, QStringLiteral("Pierwszy Adam"));
        dodprac->btnOk->click();
    });
    s.staff->btnEdytujPrac->click();
    QCOMPARE(state, Dataset::State::Inserting);
    QCOMPARE(s.transactions(), 0);
    QCOMPARE(s.fileRows(QStringLiteral("select NAZWISKOIMIE, DATAZAT from pracownicy")),
             QStringList{QStringLiteral("Pierwszy Adam|-")});
}

// "Ok" writes every column of the employee, but a value the dialog left alone goes back
// exactly as the file held it: the same storage class and the same bytes.
void EmployeeTest::editKeepsWhatItDidNotChange_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("declared"); // a column added to the table; null for its own
    QTest::addColumn<QString>("value");
    // SQLite computes this sum as a double slightly above 0.3. If the value passed through text
    // rounded to 15 digits, it would come back as 0.3 and no longer equal the expression.
    QTest::newRow("REAL 0.1+0.2") << "SUMA"
                                  << "REAL"
                                  << "0.1 + 0.2";
    // This integer is above 2^53 (9007199254740992), where doubles are 2 apart, so a trip through
    // a double would turn the final 7 into an 8.
    QTest::newRow("long NUMERIC") << "KWOTA"
                                  << "NUMERIC"
                                  << "12345678901234567";
    // An empty text must not come back as NULL: typeof() would change from "text" to "null".
    QTest::newRow("empty TEXT") << "UWAGI"
                                << "TEXT"
                                << "''";
    // A column without a declared type converts nothing on storage, so writing the number back as
    // a string would leave "text" where "integer" was.
    QTest::newRow("integer, no type") << "NUMER"
                                      << ""
                                      << "42";
    // The dialog edits this column with a date picker, so writing back just the day would lose
    // 08:30:00.
    QTest::newRow("DATE with a time of day") << "DATAZAT" << QString() << "'2019-09-16 08:30:00'";
    // SQLite keeps text that is not a number as text even in an INTEGER column, so the file can
    // hold a value that the field cannot read as an integer.
    QTest::newRow("words in an INTEGER") << "URLOP" << QString() << "'dwadzieścia'";
}

void EmployeeTest::editKeepsWhatItDidNotChange() {
    QFETCH(QString, column);
    QFETCH(QString, declared);
    QFETCH(QString, value);
    QString sql = QString::fromUtf8(rows);
    // The test is for null and not for empty: a blank type still adds a column, while a null one
    // means the column is already in the table.
    if (!declared.isNull())
        sql += QStringLiteral("ALTER TABLE pracownicy ADD COLUMN %1 %2;").arg(column, declared);
    sql += QStringLiteral("UPDATE pracownicy SET %1 = %2 WHERE ID = 2;").arg(column, value);
    // The array owns the bytes that constData() points to, so it is kept in a named variable that
    // outlives the fixture.
    const QByteArray script = sql.toUtf8();
    Staff s(script.constData());
    // hex() shows a REAL through its rounded text, so the comparison with the value tells.
    const QString stored =
        QStringLiteral("select typeof(%1), hex(%1), %1 = (%2) from pracownicy where ID = 2")
            .arg(column, value);
    // Taken from the file before the dialog opens. For the untyped 42 the row reads
    // "integer|3432|1": the storage class, the hex of the digits "42", and 1 because the value
    // equals the expression.
    const QStringList before = s.fileRows(stored);
    s.selectEmployee(2);
    whenModal([&](QWidget *) {
        dodprac->editNazwiskoImie->selectAll();
        typeText(dodprac->editNazwiskoImie, QStringLiteral("Borek Jan Maria"));
        dodprac->btnOk->click();
    });
    s.staff->btnEdytujPrac->click();
    // Proves that the record really was written. Otherwise the comparison below would also hold if
    // "Ok" had stored nothing.
    QCOMPARE(s.fileRows(QStringLiteral("select NAZWISKOIMIE from pracownicy where ID = 2")),
             QStringList{QStringLiteral("Borek Jan Maria")});
    QCOMPARE(s.fileRows(stored), before);
}

// A refused post shows its message and keeps the dialog open on the pending record with the
// bracket still counted; a second "Ok" after the cause is gone stores it.
void EmployeeTest::failedPostKeepsDialogOpen_data() {
    QTest::addColumn<QString>("typedLeave");
    QTest::addColumn<bool>("lockFile");
    QTest::addColumn<QString>("message");
    // Here the typed text itself is refused, so the retry needs another value. In the next row the
    // text is valid and the refusal comes from SQLite.
    QTest::newRow("not a number") << QStringLiteral("dużo") << false
                                  << QStringLiteral(
                                         "'dużo' is not a valid integer value for field 'URLOP'");
    QTest::newRow("file locked") << QStringLiteral("26") << true
                                 << QStringLiteral("SQL Error: database is locked");
}

void EmployeeTest::failedPostKeepsDialogOpen() {
    QFETCH(QString, typedLeave);
    QFETCH(bool, lockFile);
    QFETCH(QString, message);
    Staff s;
    // Stays null unless the row locks the file, and so also tells the handler below which cause it
    // has to remove.
    sqlite3 *locker = nullptr;
    if (lockFile) {
        sqlite3_open(s.file.toUtf8().constData(), &locker);
        // An exclusive transaction on a second connection keeps the program's own connection from
        // writing until it is rolled back. It starts after the fixture is built, which itself has
        // to write to the file.
        sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    Seen error;
    bool openAfterError = false;
    int countedAfterError = -1;
    Dataset::State stateAfterError = Dataset::State::Closed;
    whenModal([&](QWidget *) {
        typeText(dodprac->editNazwiskoImie, QStringLiteral("Nowa Osoba"));
        typeText(dodprac->editUrlop, typedLeave);
        // Must be registered before the click: the message is modal, so click() would not return
        // to a later line that answers it.
        answerMessage(&error);
        dodprac->btnOk->click();
        // These three values are taken between the two "Ok" clicks, the one moment when the
        // refused record is still pending.
        openAfterError = dodprac->isVisible();
        countedAfterError = s.transactions();
        stateAfterError = dm->qprac->state();
        if (locker) {
            sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            // The refused text is still in the field; without selecting it, the new digits would
            // be added to "dużo" instead of replacing it.
            dodprac->editUrlop->selectAll();
            typeText(dodprac->editUrlop, QStringLiteral("20"));
        }
        dodprac->btnOk->click();
    });
    s.staff->btnDodajPrac->click();
    // Closed before the checks, because a failing check returns at once and would leave the
    // connection open. sqlite3_close does nothing when given null, so the row without a lock needs
    // no test.
    sqlite3_close(locker);
    // Only the beginning is compared, so the message may carry more text after it; on failure the
    // whole text is printed.
    QVERIFY2(error.text.startsWith(message), qPrintable(error.text));
    QCOMPARE(error.title, QApplication::applicationDisplayName());
    QVERIFY(openAfterError);
    QCOMPARE(countedAfterError, 1);
    QCOMPARE(stateAfterError, Dataset::State::Inserting);
    QVERIFY(!dodprac->isVisible());
    QCOMPARE(s.transactions(), 0);
    // Exactly one row is expected, so the refused first attempt must not have left a second
    // employee behind.
    QCOMPARE(s.fileRows(QStringLiteral("select NAZWISKOIMIE from pracownicy where ID > 3")),
             QStringList{QStringLiteral("Nowa Osoba")});
}

void EmployeeTest::removeWithoutAsking() {
    Staff s;
    s.selectEmployee(2);
    // No answer to a message is registered, because the button is expected to delete without
    // showing one.
    s.staff->btnUsunPrac->click();
    QCOMPARE(s.transactions(), 0);
    QCOMPARE(s.fileRows(QStringLiteral("select ID from pracownicy")),
             (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // The employee's entries stay in the file.
    QCOMPARE(s.fileRows(QStringLiteral("select count(*) from l4 where IDP = 2")),
             QStringList{QStringLiteral("2")});
    // After a deletion the next row becomes current: with 2 gone from 1, 2, 3, that is employee 3.
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("ID")).toInt(), 3);
}

void EmployeeTest::removeOnEmptyList() {
    Staff s("");
    Seen message;
    answerMessage(&message);
    s.staff->btnUsunPrac->click();
    QCOMPARE(message.text, QStringLiteral("Wybierz pracownika"));
    QCOMPARE(message.title, QApplication::applicationDisplayName());
}

void EmployeeTest::ctrlDeleteAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("OK") << int(QMessageBox::Ok)
                        << QStringList{QStringLiteral("1"), QStringLiteral("3")};
    // With "Cancel" all three employees must still be in the file, which shows that the question
    // comes before the deletion.
    QTest::newRow("Cancel") << int(QMessageBox::Cancel)
                            << QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("3")};
}

void EmployeeTest::ctrlDeleteAsks() {
    QFETCH(int, answer);
    QFETCH(QStringList, ids);
    Staff s;
    s.selectEmployee(2);
    Seen question;
    answerMessage(&question, QMessageBox::StandardButton(answer));
    // The key is sent to the grid itself, since the shortcut belongs to the list; unlike the
    // "Usuń" button, it asks.
    QTest::keyClick(s.staff->DBGridPrac, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(question.text, QStringLiteral("Delete record?"));
    QCOMPARE(s.fileRows(QStringLiteral("select ID from pracownicy")), ids);
    // Employee 2's lateness entry stays whichever answer was given, so the expected count is the
    // same for both rows.
    QCOMPARE(s.fileRows(QStringLiteral("select count(*) from spoznienia where IDPrac = 2")),
             QStringList{QStringLiteral("1")});
}

void EmployeeTest::doubleClickEditsEmployee_data() {
    // The word is a key into the map of click positions in the test, so a new row here needs an
    // entry there.
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("opens");

    QTest::newRow("a row") << QStringLiteral("row") << true;
    QTest::newRow("a column divider") << QStringLiteral("divider") << false;
    QTest::newRow("a title") << QStringLiteral("title") << false;
    QTest::newRow("the record indicator") << QStringLiteral("indicator") << false;
    QTest::newRow("below the rows") << QStringLiteral("below") << false;
}

// Only a double click on an employee's row opens that employee, in a transaction.
void EmployeeTest::doubleClickEditsEmployee() {
    QFETCH(QString, place);
    QFETCH(bool, opens);
    Staff s;
    DbGrid *grid = s.staff->DBGridPrac;
    QHeaderView *titles = grid->horizontalHeader();
    // Rows count from 0, so index 2 is the third employee, "Cichy Piotr". The rectangle is in the
    // coordinates of the grid's viewport, which is why the click goes there.
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));
    // Pairs the widget that receives the mouse events with a point in that widget's own
    // coordinates. The divider point is one pixel left of where column 1 begins: with column 0 at
    // 255 pixels and no scrolling, x is 254.
    const std::map<QString, std::pair<QWidget *, QPoint>> places{
        {QStringLiteral("row"), {grid->viewport(), cell.center()}},
        {QStringLiteral("divider"),
         {titles->viewport(),
          QPoint(titles->sectionViewportPosition(1) - 1, titles->height() / 2)}},
        {QStringLiteral("title"), {titles->viewport(), QPoint(20, titles->height() / 2)}},
        {QStringLiteral("indicator"),
         {grid->verticalHeader()->viewport(), QPoint(5, cell.center().y())}},
        {QStringLiteral("below"), {grid->viewport(), QPoint(20, grid->viewport()->height() - 5)}},
    };
    // at() throws on an unknown key, so a misspelt place stops the test instead of clicking on
    // nothing.
    const auto [widget, at] = places.at(place);
    dm->qprac->moveTo(2);
    QString shown;
    Dataset::State state = Dataset::State::Closed;
    int during = -1;
    bool opened = false;
    // A dialog opened by mistake is an unexpected window, which fails the row at once.
    if (opens)
        whenModal([&](QWidget *modal) {
            opened = modal == dodprac;
            shown = dodprac->editNazwiskoImie->text();
            state = dm->qprac->state();
            during = s.transactions();
            // Cancelling ends the edit, so the checks for Browsing and a counter of 0 at the end
            // hold for rows that open the dialog and rows that do not.
            dodprac->btnAnuluj->click();
        });
    // A user's double click begins with an ordinary click, which can move the selection, so that
    // click is sent first.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    // Lets queued events run, so that a dialog whose opening was put off until the event loop is
    // still noticed before the check.
    QCoreApplication::processEvents();
    QCOMPARE(opened, opens);
    if (opens) {
        QCOMPARE(shown, QStringLiteral("Cichy Piotr"));
        QCOMPARE(state, Dataset::State::Editing);
        QCOMPARE(during, 1);
    }
    QCOMPARE(dm->qprac->state(), Dataset::State::Browsing);
    QCOMPARE(s.transactions(), 0);
}

// The key of a deleted employee is never given again, so the new employee does not inherit
// the deleted one's sick leave, lateness and leave, which stay in the file.
void EmployeeTest::deletedEmployeesEntriesNeverShowUnderNewOne() {
    Staff s;
    // Employee 3 has the highest key. SQLite by default gives a new row the highest key plus one,
    // so after this deletion a plain integer key would be 3 again; deleting employee 1 or 2 would
    // not show that.
    s.selectEmployee(3);
    s.staff->btnUsunPrac->click();
    // What the event loop does between two clicks: the grid settles on the row left current.
    QCoreApplication::processEvents();
    whenModal([&](QWidget *) {
        typeText(dodprac->editNazwiskoImie, QStringLiteral("Żak Nowy"));
        dodprac->btnOk->click();
    });
    s.staff->btnDodajPrac->click();
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("NAZWISKOIMIE")).toString(),
             QStringLiteral("Żak Nowy"));
    // The exact new key does not matter, only that it differs from the deleted one.
    QVERIFY(dm->qprac->fieldValue(QStringLiteral("ID")).toInt() != 3);
    QCOMPARE(s.staff->DBGridSpoz->model()->rowCount(), 0);
    QCOMPARE(s.staff->DBGridUrlop->model()->rowCount(), 0);
    // The old entries must still be in the file, otherwise the empty grids above would prove
    // nothing about the key.
    QCOMPARE(s.fileRows(QStringLiteral("select count(*) from spoznienia where IDPrac = 3")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(s.fileRows(QStringLiteral("select count(*) from urlopy where IDPrac = 3")),
             QStringList{QStringLiteral("1")});
}

// "Akta osobowe" offers every personnel file after an empty line, in Polish order of names with
// the PESEL telling namesakes apart; what is picked is stored as the link, the empty line
// removes it, and "Anuluj" keeps the link as it was.
void EmployeeTest::personnelFileLink() {
    Staff s(R"sql(
INSERT INTO pracownicy (ID, NAZWISKOIMIE) VALUES (1, 'Łęcka Maria'), (2, 'Lis Jan');
INSERT INTO akta (IDA, NAZWISKOIMIE, PESEL) VALUES
  (1, 'Żak Anna', '85071210000'), (2, 'Łęcka Maria', NULL), (3, 'Lis Jan', '44051401359'),
  (4, 'Lis Jan', NULL);
)sql");
    // The same dialog object is used for all the openings below, so its list has to be filled
    // afresh for each of them.
    DbChoiceBox *combo = dodprac->comboAkta;
    const auto stored = [&] {
        return s.fileRows(QStringLiteral("select IDAKTA from pracownicy order by ID"));
    };
    // Picks the line `index` with the keyboard, as a user does.
    const auto choose = [combo](int index) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int step = 0; step < index; ++step)
            QTest::keyClick(combo, Qt::Key_Down);
    };
    s.selectEmployee(1);
    QStringList lines;
    whenModal([&](QWidget *) {
        for (int i = 0; i < combo->count(); ++i)
            lines << combo->itemText(i);
        choose(3);
        dodprac->btnOk->click();
    });
    s.staff->btnEdytujPrac->click();
    // "Ł" sorts after "L" and "Ż" comes last, which a comparison by character code would not
    // guarantee in general. The Lis Jan with a PESEL precedes his namesake without one.
    QCOMPARE(lines, (QStringList{QString(), QStringLiteral("Lis Jan (PESEL 44051401359)"),
                                 QStringLiteral("Lis Jan"), QStringLiteral("Łęcka Maria"),
                                 QStringLiteral("Żak Anna (PESEL 85071210000)")}));
    QCOMPARE(stored(), (QStringList{QStringLiteral("2"), QStringLiteral("-")}));

    // The dialog shows the link of the employee it opens on; "Anuluj" undoes a new choice.
    QString shown;
    whenModal([&](QWidget *) {
        shown = combo->currentText();
        choose(4);
        dodprac->btnAnuluj->click();
    });
    s.staff->btnEdytujPrac->click();
    QCOMPARE(shown, QStringLiteral("Łęcka Maria"));
    QCOMPARE(stored(), (QStringList{QStringLiteral("2"), QStringLiteral("-")}));

    s.selectEmployee(2);
    whenModal([&](QWidget *) {
        shown = combo->currentText();
        choose(2);
        dodprac->btnOk->click();
    });
    s.staff->btnEdytujPrac->click();
    QCOMPARE(shown, QString());
    QCOMPARE(stored(), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));

    // A file deleted meanwhile drops out of the list; the empty line removes a link.
    QVERIFY(exec(s.file, QStringLiteral("DELETE FROM akta WHERE IDA = 3")));
    s.selectEmployee(1);
    whenModal([&](QWidget *) {
        // Still holds the five lines of the first opening, which would otherwise be counted along
        // with the new ones.
        lines.clear();
        for (int i = 0; i < combo->count(); ++i)
            lines << combo->itemText(i);
        // With index 0 the Down loop does not run, and Home alone picks the empty line.
        choose(0);
        dodprac->btnOk->click();
    });
    s.staff->btnEdytujPrac->click();
    // One empty line and the three remaining files: the list is read again on opening and not kept
    // from before.
    QCOMPARE(lines.size(), 4);
    QVERIFY(!lines.contains(QStringLiteral("Lis Jan (PESEL 44051401359)")));
    // Employee 2 was not edited this time and keeps link 4, so removing a link touches the current
    // employee alone.
    QCOMPARE(stored(), (QStringList{QStringLiteral("-"), QStringLiteral("4")}));
    QCOMPARE(s.transactions(), 0);
}

// Supplies a main() that creates the application object the widgets need and runs the tests. The
// class is declared in a source file and uses Q_OBJECT, so its moc output is included right after.
QTEST_MAIN(EmployeeTest)
#include "EmployeeTest.moc"
