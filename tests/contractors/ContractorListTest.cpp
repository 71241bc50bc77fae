#include "ContractorFixture.h"

#include "ui/DbEdit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>

#include <sqlite3.h>

using namespace fixture;

// The contractor list: its layout, the three commands and Ctrl+Delete, and the dialog's endings
// with the transaction counter they share with the staff commands.
class ContractorListTest : public QObject {
    Q_OBJECT

private slots:
    void pageLayout();
    void addThenOk();
    void endings_data();
    void endings();
    void failedPostKeepsDialogOpen();
    void deleteWithoutAsking_data();
    void deleteWithoutAsking();
    void emptyListCommandsDoNothing();
};

void ContractorListTest::pageLayout() {
    Contractors c;
    DbGrid *grid = c.contractors->DBGrid6;
    const QStringList titles = {QStringLiteral("NAZWA"),   QStringLiteral("ULICA"),
                                QStringLiteral("KOD"),     QStringLiteral("MIASTO"),
                                QStringLiteral("NIP"),     QStringLiteral("REGON"),
                                QStringLiteral("TELEFON"), QStringLiteral("FAX"),
                                QStringLiteral("BANK"),    QStringLiteral("NRRACH")};
    const QList<int> widths = {355, 255, 77, 155, 66, 66, 99, 99, 155, 155};
    QCOMPARE(grid->model()->columnCount(), 10);
    for (int column = 0; column < 10; ++column) {
        QCOMPARE(grid->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
        QCOMPARE(grid->columnWidth(column), widths[column]);
    }
    QVERIFY(!grid->isEditing());
    QVERIFY(!grid->confirmDelete());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // Sorted by name.
    QCOMPARE(grid->model()->data(grid->model()->index(0, 0)).toString(), QStringLiteral("Alfa"));
    QCOMPARE(grid->model()->data(grid->model()->index(2, 3)).toString(), QStringLiteral("Kraków"));

    const QList<QPushButton *> buttons = {
        c.contractors->btnDodajKontr, c.contractors->btnEdytujKontr, c.contractors->btnUsunKontr};
    const QStringList captions = {QStringLiteral("Dodaj"), QStringLiteral("Edytuj"),
                                  QStringLiteral("Usuń")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(buttons[i]->text(), captions[i]);
        QCOMPARE(buttons[i]->size(), QSize(100, 51));
        QVERIFY(buttons[i]->y() < grid->y());
        if (i > 0)
            QVERIFY(buttons[i - 1]->x() < buttons[i]->x());
    }

    // The document panel at the right of the grid, shown with the page.
    DocumentFolderPanel *panel = c.panel;
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->width(), 385);
    QVERIFY(panel->x() > grid->x());
    QCOMPARE(panel->PageControlRodo->count(), 1);
    QCOMPARE(panel->PageControlRodo->tabText(0), QStringLiteral("Dokumenty RODO"));
    QCOMPARE(panel->btnDodajRodo->size(), QSize(100, 51));
    QVERIFY(panel->btnDodajRodo->x() < panel->btnUsunRodo->x());
    QVERIFY(panel->btnUsunRodo->geometry().right() > panel->width() - 20);
    QVERIFY(panel->btnDodajRodo->y() > c.list->y());

    QList<QWidget *> named = {grid, c.list, panel->PageControlRodo};
    for (QPushButton *button : c.page->findChildren<QPushButton *>())
        named << button;
    for (QWidget *widget : named) {
        QVERIFY(!widget->objectName().isEmpty());
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
    }
}

void ContractorListTest::addThenOk() {
    Contractors c;
    int during = -1;
    Dataset::State state = Dataset::State::Closed;
    whenModal([&](QWidget *modal) {
        QCOMPARE(modal, dodajkontr);
        during = c.transactions();
        state = dm->qkontr->state();
        typeText(dodajkontr->editNazwa, QStringLiteral("Delta Żuraw"));
        typeText(dodajkontr->editMiasto, QStringLiteral("Poznań"));
        dodajkontr->btnOk->click();
    });
    c.contractors->btnDodajKontr->click();
    QCOMPARE(during, 1);
    QCOMPARE(state, Dataset::State::Inserting);
    QVERIFY(!dodajkontr->isVisible());
    QCOMPARE(c.transactions(), 0);
    QVERIFY(dm->Zkompd->autoCommit());
    QCOMPARE(c.fileRows(QStringLiteral("select id, NAZWA, MIASTO, NUP from kontr where id > 3")),
             QStringList{QStringLiteral("4|Delta Żuraw|Poznań|-")});
    QCOMPARE(c.currentId(), 4);
}

// Every ending closes the bracket its command opened; "Anuluj" leaves the file as it was.
void ContractorListTest::endings_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("stored");
    const QStringList asStored = {QStringLiteral("1|Beta sp. z o.o.|Łódź"),
                                  QStringLiteral("2|Gamma s.c.|Kraków"),
                                  QStringLiteral("3|Alfa|Gdańsk")};
    const QStringList edited = {QStringLiteral("1|Beta sp. z o.o.|Sopot"), asStored[1],
                                asStored[2]};
    QTest::newRow("Dodaj, Anuluj") << "Dodaj" << false << asStored;
    QTest::newRow("Edytuj, Anuluj") << "Edytuj" << false << asStored;
    QTest::newRow("Edytuj, Ok") << "Edytuj" << true << edited;
    QTest::newRow("double click, Ok") << "double click" << true << edited;
}

void ContractorListTest::endings() {
    QFETCH(QString, open);
    QFETCH(bool, ok);
    QFETCH(QStringList, stored);
    Contractors c;
    c.click(1);
    whenModal([&](QWidget *) {
        dodajkontr->editMiasto->selectAll();
        typeText(dodajkontr->editMiasto, QStringLiteral("Sopot"));
        (ok ? dodajkontr->btnOk : dodajkontr->btnAnuluj)->click();
    });
    if (open == QStringLiteral("Dodaj"))
        c.contractors->btnDodajKontr->click();
    else if (open == QStringLiteral("Edytuj"))
        c.contractors->btnEdytujKontr->click();
    else
        c.doubleClick(1);
    QVERIFY(!dodajkontr->isVisible());
    QCOMPARE(c.transactions(), 0);
    QCOMPARE(dm->qkontr->state(), Dataset::State::Browsing);
    QCOMPARE(dm->qkontr->recordCount(), 3);
    QCOMPARE(c.fileRows(QStringLiteral("select id, NAZWA, MIASTO from kontr order by id")), stored);
    QCOMPARE(c.currentId(), 1);
    QCOMPARE(dm->qkontr->fieldValue(QStringLiteral("MIASTO")).toString(),
             stored[0].section(u'|', 2));
}

// A refused post shows its message and keeps the dialog open on the pending record with the
// bracket still counted; "Ok" again once the file is free stores it.
void ContractorListTest::failedPostKeepsDialogOpen() {
    Contractors c;
    sqlite3 *locker = nullptr;
    sqlite3_open(c.file.toUtf8().constData(), &locker);
    sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    Seen error;
    bool openAfterError = false;
    int countedAfterError = -1;
    Dataset::State stateAfterError = Dataset::State::Closed;
    whenModal([&](QWidget *) {
        typeText(dodajkontr->editNazwa, QStringLiteral("Epsilon"));
        answerMessage(&error);
        dodajkontr->btnOk->click();
        openAfterError = dodajkontr->isVisible();
        countedAfterError = c.transactions();
        stateAfterError = dm->qkontr->state();
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        dodajkontr->btnOk->click();
    });
    c.contractors->btnDodajKontr->click();
    sqlite3_close(locker);
    QVERIFY2(error.text.startsWith(QStringLiteral("SQL Error: database is locked")),
             qPrintable(error.text));
    QVERIFY(openAfterError);
    QCOMPARE(countedAfterError, 1);
    QCOMPARE(stateAfterError, Dataset::State::Inserting);
    QVERIFY(!dodajkontr->isVisible());
    QCOMPARE(c.transactions(), 0);
    QCOMPARE(c.fileRows(QStringLiteral("select NAZWA from kontr where id > 3")),
             QStringList{QStringLiteral("Epsilon")});
}

// "Usuń" and Ctrl+Delete delete the current contractor at once, outside any bracket; its
// document folder stays on disk.
void ContractorListTest::deleteWithoutAsking_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Usuń") << false;
    QTest::newRow("Ctrl+Delete") << true;
}

void ContractorListTest::deleteWithoutAsking() {
    QFETCH(bool, byKey);
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/umowa.pdf"));
    if (byKey)
        QTest::keyClick(c.contractors->DBGrid6, Qt::Key_Delete, Qt::ControlModifier);
    else
        c.contractors->btnUsunKontr->click();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(c.transactions(), 0);
    QCOMPARE(c.fileRows(QStringLiteral("select id from kontr order by id")),
             (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(c.currentId(), 2);
    QVERIFY(QFile::exists(c.folderOf(1) + QStringLiteral("/umowa.pdf")));
}

void ContractorListTest::emptyListCommandsDoNothing() {
    Contractors c(QString{});
    QTimer watch;
    bool modalSeen = false;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modalSeen = true;
            modal->close();
        }
    });
    watch.start(5);
    c.contractors->btnEdytujKontr->click();
    c.contractors->btnUsunKontr->click();
    QTest::keyClick(c.contractors->DBGrid6, Qt::Key_Delete, Qt::ControlModifier);
    c.panel->btnDodajRodo->click();
    QTest::qWait(20);
    QVERIFY(!modalSeen);
    QCOMPARE(dm->qkontr->state(), Dataset::State::Browsing);
    QCOMPARE(c.transactions(), 0);
    QVERIFY(!QDir(c.programFolder()).exists(QStringLiteral("rodo")));
}

QTEST_MAIN(ContractorListTest)
#include "ContractorListTest.moc"
