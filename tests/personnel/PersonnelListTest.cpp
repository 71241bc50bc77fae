#include "PersonnelFixture.h"

#include "tests/common/SqliteHandle.h"
#include "ui/CommandBar.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"

#include <QHeaderView>
#include <QPushButton>

#include <sqlite3.h>

using namespace fixture;

namespace {

int countStatement(unsigned, void *context, void *, void *) {
    ++*static_cast<int *>(context);
    return 0;
}

QStringList names() {
    QStringList result;
    const int field = dm->qakta->field(QStringLiteral("NAZWISKOIMIE"));
    for (int row = 0; row < dm->qakta->rowCount(); ++row)
        result << dm->qakta->value(row, field).toString();
    return result;
}

} // namespace

// The list of personnel files and its three commands.
class PersonnelListTest : public QObject {
    Q_OBJECT

private slots:
    void pageLayout();
    void endings_data();
    void endings();
    void emptyListEditAndRemoveDoNothing();
    void removeAtOnceKeepsHistory_data();
    void removeAtOnceKeepsHistory();
    void doubleClickEditsFile();
    void historyFollowsFileWithoutQuery();
};

void PersonnelListTest::pageLayout() {
    Personnel p;
    DbGrid *grid = p.list->grid();
    const QStringList titles = {QStringLiteral("NAZWISKO  I IMIE"),
                                QStringLiteral("MIEJSCE ZAMELDOWANIA"),
                                QStringLiteral("NR DOWODU"),
                                QStringLiteral("NIP"),
                                QStringLiteral("PESEL"),
                                QStringLiteral("TELEFON"),
                                QStringLiteral("EMAIL")};
    const QList<int> widths = {355, 355, 99, 99, 99, 99, 155};
    QCOMPARE(grid->model()->columnCount(), titles.size());
    for (int column = 0; column < titles.size(); ++column) {
        QCOMPARE(grid->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
        QCOMPARE(grid->columnWidth(column), widths[column]);
    }
    QVERIFY(!grid->isEditing());
    QVERIFY(!grid->confirmDelete());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->font().pixelSize(), 13);
    QCOMPARE(grid->horizontalHeader()->font().pixelSize(), 11);
    QCOMPARE(names(), (QStringList{QStringLiteral("Adamczyk Anna"), QStringLiteral("Bąk Jerzy"),
                                   QStringLiteral("Cieślak Ewa")}));
    QCOMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(),
             QStringLiteral("Kraków, ul. Długa 1"));

    CommandBar *bar = p.list->commandBar();
    QCOMPARE(bar->height(), 64);
    QVERIFY(bar->y() < grid->y());
    const QList<QPushButton *> buttons = {p.list->btnDodajAkta, p.list->btnEdytujAkta,
                                          p.list->btnUsunAkta};
    const QStringList captions = {QStringLiteral("Dodaj"), QStringLiteral("Edytuj"),
                                  QStringLiteral("Usuń")};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->text(), captions[i]);
        QCOMPARE(buttons[i]->accessibleName(), captions[i]);
        QCOMPARE(buttons[i]->size(), QSize(100, 51));
        if (i > 0)
            QVERIFY(buttons[i - 1]->x() < buttons[i]->x());
    }
}

// Both commands open the dialog in a bracket that its ending closes; "Anuluj" leaves the file
// as it was, a new file given up leaves nothing.
void PersonnelListTest::endings_data() {
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("current");
    const QStringList before = {QStringLiteral("Adamczyk Anna"), QStringLiteral("Bąk Jerzy"),
                                QStringLiteral("Cieślak Ewa")};
    QTest::newRow("Dodaj, Ok") << true << true << before + QStringList{QStringLiteral("Żak Łucja")}
                               << QStringLiteral("Żak Łucja");
    QTest::newRow("Dodaj, Anuluj") << true << false << before << QStringLiteral("Bąk Jerzy");
    QTest::newRow("Edytuj, Ok") << false << true
                                << QStringList{QStringLiteral("Adamczyk Anna"),
                                               QStringLiteral("Żak Łucja"),
                                               QStringLiteral("Cieślak Ewa")}
                                << QStringLiteral("Żak Łucja");
    QTest::newRow("Edytuj, Anuluj") << false << false << before << QStringLiteral("Bąk Jerzy");
}

void PersonnelListTest::endings() {
    QFETCH(bool, add);
    QFETCH(bool, ok);
    QFETCH(QStringList, stored);
    QFETCH(QString, current);
    Personnel p;
    p.selectFile(2);
    int during = -1;
    Dataset::State state = Dataset::State::Closed;
    whenModal([&](QWidget *modal) {
        QCOMPARE(modal, dodakta);
        during = p.transactions();
        state = dm->qakta->state();
        DbEdit *name = dodakta->edit(QStringLiteral("NAZWISKOIMIE"));
        name->selectAll();
        typeText(name, QStringLiteral("Żak Łucja"));
        (ok ? dodakta->btnOk : dodakta->btnAnuluj)->click();
    });
    (add ? p.list->btnDodajAkta : p.list->btnEdytujAkta)->click();
    QCOMPARE(during, 1);
    QCOMPARE(state, add ? Dataset::State::Inserting : Dataset::State::Editing);
    QVERIFY(!dodakta->isVisible());
    QCOMPARE(p.transactions(), 0);
    QVERIFY(dm->Zkompd->autoCommit());
    QCOMPARE(dm->qakta->state(), Dataset::State::Browsing);
    QCOMPARE(p.fileRows(QStringLiteral("select NAZWISKOIMIE from akta order by IDA")), stored);
    QCOMPARE(dm->qakta->fieldValue(QStringLiteral("NAZWISKOIMIE")).toString(), current);
}

void PersonnelListTest::emptyListEditAndRemoveDoNothing() {
    Personnel p("");
    // A dialog that opened would be an unexpected modal window, which fails the test.
    p.list->btnEdytujAkta->click();
    p.list->btnUsunAkta->click();
    QTest::keyClick(p.list->grid(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(!qApp->activeModalWidget());
    QCOMPARE(p.transactions(), 0);
    QCOMPARE(dm->qakta->state(), Dataset::State::Browsing);
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from akta")),
             QStringList{QStringLiteral("0")});
}

// "Usuń" and Ctrl+Delete delete the current file without a question; its history stays in the
// file.
void PersonnelListTest::removeAtOnceKeepsHistory_data() {
    QTest::addColumn<bool>("key");
    QTest::newRow("Usuń") << false;
    QTest::newRow("Ctrl+Delete") << true;
}

void PersonnelListTest::removeAtOnceKeepsHistory() {
    QFETCH(bool, key);
    Personnel p;
    p.selectFile(2);
    if (key)
        QTest::keyClick(p.list->grid(), Qt::Key_Delete, Qt::ControlModifier);
    else
        p.list->btnUsunAkta->click();
    QVERIFY(!qApp->activeModalWidget());
    QCOMPARE(names(),
             (QStringList{QStringLiteral("Adamczyk Anna"), QStringLiteral("Cieślak Ewa")}));
    QCOMPARE(dm->qakta->fieldValue(QStringLiteral("IDA")).toInt(), 3);
    QCOMPARE(p.fileRows(QStringLiteral("select IDA from akta")),
             (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from zatrudnienie where ID = 2")),
             QStringList{QStringLiteral("2")});
}

void PersonnelListTest::doubleClickEditsFile() {
    Personnel p;
    DbGrid *grid = p.list->grid();
    Dataset::State state = Dataset::State::Closed;
    whenModal([&](QWidget *) {
        state = dm->qakta->state();
        dodakta->btnAnuluj->click();
    });
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(1, 0)).center());
    QCOMPARE(state, Dataset::State::Editing);
    QCOMPARE(dm->qakta->fieldValue(QStringLiteral("IDA")).toInt(), 2);
    QCOMPARE(p.transactions(), 0);
}

// Clicking another file makes its history show at once, and no statement reaches the file.
void PersonnelListTest::historyFollowsFileWithoutQuery() {
    Personnel p;
    int statements = 0;
    sqlite3_trace_v2(sqliteHandle(dm->Zkompd), SQLITE_TRACE_STMT, countStatement, &statements);
    DbGrid *grid = p.list->grid();
    const QList<int> history = {0, 2, 1};
    for (int row : {1, 2, 0, 1}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 0)).center());
        QCOMPARE(dm->qakta->currentRow(), row);
        QCOMPARE(dodakta->DBGridZatr->model()->rowCount(), history[row]);
    }
    // In the order of the query: by the start date.
    QCOMPARE(dm->qzatr->fieldValue(QStringLiteral("PRACODAWCA")).toString(),
             QStringLiteral("Zakład Ślusarski"));
    QCOMPARE(statements, 0);
    sqlite3_trace_v2(sqliteHandle(dm->Zkompd), 0, nullptr, nullptr);
}

QTEST_MAIN(PersonnelListTest)
#include "PersonnelListTest.moc"
