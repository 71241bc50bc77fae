#include "StaffFixture.h"

#include "tests/common/DatabaseFiles.h"
#include "ui/DbGrid.h"
#include "ui/UndoBar.h"

#include <QLabel>
#include <QPushButton>

using namespace fixture;

// "Usuń" on the employees and on their entries, and "Cofnij" on the bar at the bottom of the
// page putting the record back exactly.
class StaffUndoTest : public QObject {
    Q_OBJECT
private slots:
    void deleteAndUndo_data();
    void deleteAndUndo();
    void ctrlDeleteOffersUndoToo();
    void nextCommandTakesTheOfferAway();
    void reusedKeyRefusedThenRetriedWithTheMouse();
};

namespace {

struct List {
    Dataset *data;
    QPushButton *usun;
};

List listOf(const Staff &s, const QString &name) {
    StaffRegister *r = s.staff;
    if (name == QStringLiteral("L4"))
        return {dm->ql4, r->btnUsunL4};
    if (name == QStringLiteral("spóźnienia"))
        return {dm->qspoz, r->btnUsunSpoz};
    if (name == QStringLiteral("urlopy"))
        return {dm->qurlop, r->btnUsunUrlop};
    return {dm->qprac, r->btnUsunPrac};
}

} // namespace

void StaffUndoTest::deleteAndUndo_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("readAgain");
    const QList<std::pair<QString, QString>> lists{
        {QStringLiteral("pracownicy"), QStringLiteral("Borek Jan")},
        {QStringLiteral("L4"), QStringLiteral("zwolnienie L4 09.02.2026 – 15.02.2026")},
        {QStringLiteral("spóźnienia"), QStringLiteral("spóźnienie 12.05.2026")},
        {QStringLiteral("urlopy"), QStringLiteral("urlop 06.07.2026 – 17.07.2026")}};
    for (const auto &[list, shown] : lists) {
        QTest::addRow("%s", qPrintable(list)) << list << shown << false;
        QTest::addRow("%s, read again meanwhile", qPrintable(list)) << list << shown << true;
    }
}

// Read again meanwhile: another employee is current, a new row has come from elsewhere and
// every list was read afresh, so the record is found by its key alone.
void StaffUndoTest::deleteAndUndo() {
    QFETCH(QString, list);
    QFETCH(QString, shown);
    QFETCH(bool, readAgain);
    Staff s;
    s.selectEmployee(2);
    const List target = listOf(s, list);
    const int key = target.data->fieldValue(QStringLiteral("ID")).toInt();
    const auto before = dbfiles::dump(s.file);
    const QString table =
        target.data->sql().section(QStringLiteral(" from "), 1).section(u' ', 0, 0);

    target.usun->click();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(
        dbfiles::integer(
            s.file, QStringLiteral("SELECT count(*) FROM %1 WHERE ID = %2").arg(table).arg(key)),
        0);
    UndoBar *bar = s.staff->undoBar;
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->labelUsunieto->text(), QStringLiteral("Usunięto: ") + shown);
    QCOMPARE(bar->btnCofnij->accessibleName(), QStringLiteral("Cofnij"));
    auto expected = before;
    if (readAgain) {
        QVERIFY(exec(s.file, QStringLiteral("INSERT INTO pracownicy (ID, NAZWISKOIMIE) VALUES "
                                            "(9, 'Aaron Adam');"
                                            "INSERT INTO %1 (ID) VALUES (99)")
                                 .arg(table)));
        expected = dbfiles::dump(s.file);
        QStringList rows = before[table];
        for (const QString &row : expected[table])
            if (!before[table].contains(row))
                rows << row;
        expected[table] = rows;
        for (Dataset *data : {dm->qprac, dm->ql4, dm->qspoz, dm->qurlop})
            data->reopen(data->sql());
        s.selectEmployee(1);
    }

    bar->btnCofnij->click();
    QVERIFY(!bar->isVisible());
    QCOMPARE(dbfiles::dump(s.file), expected);
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("ID")).toInt(), 2);
    QCOMPARE(target.data->fieldValue(QStringLiteral("ID")).toInt(), key);
    QCOMPARE(dm->ql4->recordCount(), 2);
}

// Ctrl+Delete asks first in these grids; once answered it deletes as "Usuń" does.
void StaffUndoTest::ctrlDeleteOffersUndoToo() {
    Staff s;
    s.selectEmployee(2);
    const auto before = dbfiles::dump(s.file);
    whenMessageBox([](QMessageBox *box) { press(box, QMessageBox::Ok); });
    s.staff->DBGridSpoz->setFocus();
    QTest::keyClick(s.staff->DBGridSpoz, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(dm->qspoz->recordCount(), 0);
    QVERIFY(s.staff->undoBar->isVisible());
    s.staff->undoBar->btnCofnij->click();
    QCOMPARE(dbfiles::dump(s.file), before);
    QCOMPARE(dm->qspoz->recordCount(), 1);
}

// A later delete takes the offer over and any other command ends it: "Cofnij" then brings back
// nothing of what it no longer names.
void StaffUndoTest::nextCommandTakesTheOfferAway() {
    Staff s;
    s.selectEmployee(2);
    s.staff->btnUsunL4->click();
    s.staff->btnUsunSpoz->click();
    UndoBar *bar = s.staff->undoBar;
    QCOMPARE(bar->labelUsunieto->text(), QStringLiteral("Usunięto: spóźnienie 12.05.2026"));
    bar->btnCofnij->click();
    QCOMPARE(dm->qspoz->recordCount(), 1);
    QCOMPARE(dm->ql4->recordCount(), 1);

    s.staff->btnUsunUrlop->click();
    QVERIFY(bar->isVisible());
    s.selectEmployee(1);
    QVERIFY(bar->isVisible());
    s.staff->btnUsunL4->click(); // employee 1 has none: nothing deleted, but a command all the same
    QVERIFY(!bar->isVisible());
    bar->btnCofnij->click();
    QCOMPARE(fixture::query(s.file, QStringLiteral("SELECT count(*) FROM urlopy WHERE IDPrac = 2")),
             QStringList{QStringLiteral("0")});
}

// Another program took the deleted employee's key meanwhile: "Cofnij" says so and puts back
// nothing, neither the employee nor the sick leave that would then belong to the other one. The
// offer stays; once the key is free again, "Cofnij" clicked with the mouse brings it all back.
void StaffUndoTest::reusedKeyRefusedThenRetriedWithTheMouse() {
    Staff s;
    s.selectEmployee(2);
    s.staff->btnUsunPrac->click();
    const auto deleted = dbfiles::dump(s.file);
    QVERIFY(exec(s.file, QStringLiteral("INSERT INTO pracownicy (ID, NAZWISKOIMIE) VALUES "
                                        "(2, 'Intruz Ignacy')")));
    const auto taken = dbfiles::dump(s.file);
    UndoBar *bar = s.staff->undoBar;
    Seen seen;
    answerMessage(&seen);
    QTest::mouseClick(bar->btnCofnij, Qt::LeftButton);
    QCOMPARE(seen.text, QStringLiteral("Nie udało się przywrócić „Borek Jan”: identyfikator 2 w "
                                       "tabeli pracownicy jest już zajęty przez inny wpis."));
    QCOMPARE(dbfiles::dump(s.file), taken);
    QVERIFY(bar->isVisible());

    QVERIFY(exec(s.file, QStringLiteral("DELETE FROM pracownicy WHERE ID = 2")));
    QCOMPARE(dbfiles::dump(s.file), deleted);
    QTest::mouseClick(bar->btnCofnij, Qt::LeftButton);
    QVERIFY(!bar->isVisible());
    QCOMPARE(fixture::query(s.file, QStringLiteral("SELECT NAZWISKOIMIE, (SELECT count(*) FROM l4 "
                                                   "WHERE IDP = 2) FROM pracownicy WHERE ID = 2")),
             QStringList{QStringLiteral("Borek Jan|2")});
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("ID")).toInt(), 2);
}

QTEST_MAIN(StaffUndoTest)
#include "StaffUndoTest.moc"
