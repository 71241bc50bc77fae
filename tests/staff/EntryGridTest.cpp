#include "StaffFixture.h"

#include "tests/common/GridTyping.h"
#include "tests/common/SqliteHandle.h"

using namespace fixture;

namespace {

// Counts the statements that reach a database handle.
int countStatement(unsigned, void *context, void *, void *) {
    ++*static_cast<int *>(context);
    return 0;
}

} // namespace

// The entry grids: editing in place with the grid keys, and following the current employee.
class EntryGridTest : public QObject {
    Q_OBJECT

private slots:
    void gridKeys();
    void ctrlDeleteAsks_data();
    void ctrlDeleteAsks();
    void listsFollowTheEmployeeWithoutQuery();
};

// Entries typed into a grid are linked to the current employee and stored without a
// transaction: Down on the last row appends (posting the row it leaves), Esc drops an entry
// nobody typed into, Insert inserts, and moving to another employee posts what is pending.
void EntryGridTest::gridKeys() {
    Staff s;
    s.selectEmployee(1);
    DbGrid *grid = s.staff->DBGridSpoz;
    grid->setFocus();
    typeIntoCell(grid, QStringLiteral("12.06.2026"));
    QCOMPARE(dm->qspoz->state(), Dataset::State::Inserting);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(dm->qspoz->state(), Dataset::State::Inserting);
    QCOMPARE(grid->model()->rowCount(), 2);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(dm->qspoz->state(), Dataset::State::Browsing);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(s.fileRows(QStringLiteral("select IDPrac, DATA, OPIS from spoznienia where ID > 2")),
             QStringList{QStringLiteral("1|2026-06-12|-")});

    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(dm->qspoz->state(), Dataset::State::Inserting);
    typeIntoCell(grid, QStringLiteral("11.06.2026"));
    // A click on another employee takes the typed date and posts the entry.
    DbGrid *employees = s.staff->DBGridPrac;
    QTest::mouseClick(employees->viewport(), Qt::LeftButton, {},
                      employees->visualRect(employees->model()->index(1, 0)).center());
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("ID")).toInt(), 2);
    QCOMPARE(dm->qspoz->state(), Dataset::State::Browsing);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(s.fileRows(QStringLiteral("select IDPrac, DATA from spoznienia where ID > 2 "
                                       "order by ID")),
             (QStringList{QStringLiteral("1|2026-06-12"), QStringLiteral("1|2026-06-11")}));
    QCOMPARE(s.transactions(), 0);

    s.selectEmployee(1);
    QCOMPARE(grid->model()->rowCount(), 2);
    // The list keeps the order of its query until it is opened again: the insert went before
    // the row that was current.
    QCOMPARE(grid->model()->data(grid->model()->index(0, 0)).toString(),
             QStringLiteral("11.06.2026"));
}

void EntryGridTest::ctrlDeleteAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("OK") << int(QMessageBox::Ok) << 1;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << 2;
}

void EntryGridTest::ctrlDeleteAsks() {
    QFETCH(int, answer);
    QFETCH(int, left);
    Staff s;
    s.selectEmployee(2);
    Seen question;
    answerMessage(&question, QMessageBox::StandardButton(answer));
    QTest::keyClick(s.staff->DBGridL4, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(question.text, QStringLiteral("Delete record?"));
    QCOMPARE(s.fileRows(QStringLiteral("select count(*) from l4")),
             QStringList{QString::number(left)});
    QCOMPARE(dm->ql4->recordCount(), left);
}

// Clicking another employee makes the three lists show that employee's entries at once, and
// no statement reaches the file.
void EntryGridTest::listsFollowTheEmployeeWithoutQuery() {
    Staff s;
    int statements = 0;
    sqlite3_trace_v2(sqliteHandle(dm->Zkompd), SQLITE_TRACE_STMT, countStatement, &statements);
    DbGrid *employees = s.staff->DBGridPrac;
    const QList<DbGrid *> lists = {s.staff->DBGridL4, s.staff->DBGridSpoz, s.staff->DBGridUrlop};
    const QList<QList<int>> expected = {{0, 0, 0}, {2, 1, 1}, {0, 1, 1}};
    for (int row : {1, 2, 0, 1}) {
        QTest::mouseClick(employees->viewport(), Qt::LeftButton, {},
                          employees->visualRect(employees->model()->index(row, 0)).center());
        QCOMPARE(dm->qprac->currentRow(), row);
        for (int list = 0; list < 3; ++list)
            QCOMPARE(lists[list]->model()->rowCount(), expected[row][list]);
    }
    QCOMPARE(s.staff->DBGridL4->model()->data(s.staff->DBGridL4->model()->index(1, 0)).toString(),
             QStringLiteral("02.03.2026"));
    QCOMPARE(statements, 0);
    sqlite3_trace_v2(sqliteHandle(dm->Zkompd), 0, nullptr, nullptr);
}

QTEST_MAIN(EntryGridTest)
#include "EntryGridTest.moc"
