#include "PersonnelFixture.h"

#include "tests/common/DatabaseFiles.h"
#include "tests/common/ModalWatch.h"
#include "ui/DbGrid.h"
#include "ui/UndoBar.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace fixture;

// "Usuń" on a personnel file and "Cofnij" bringing it back with its employment history.
class PersonnelUndoTest : public QObject {
    Q_OBJECT
private slots:
    void deleteAndUndo_data();
    void deleteAndUndo();
    void historyComesBackAfterTheListWasReadAgain();
};

void PersonnelUndoTest::deleteAndUndo_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Usuń") << false;
    QTest::newRow("Ctrl+Delete, without a question") << true;
}

void PersonnelUndoTest::deleteAndUndo() {
    QFETCH(bool, byKey);
    Personnel p;
    p.selectFile(2);
    const auto before = dbfiles::dump(p.file);
    if (byKey) {
        p.list->grid()->setFocus();
        QTest::keyClick(p.list->grid(), Qt::Key_Delete, Qt::ControlModifier);
    } else {
        p.list->btnUsunAkta->click();
    }
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(dm->qakta->recordCount(), 2);
    UndoBar *bar = p.list->undoBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->labelUsunieto->text(), QStringLiteral("Usunięto: Bąk Jerzy"));
    bar->btnCofnij->click();
    QCOMPARE(dbfiles::dump(p.file), before);
    QCOMPARE(dm->qakta->fieldValue(QStringLiteral("IDA")).toInt(), 2);
    QCOMPARE(dm->qzatr->recordCount(), 2);
}

// The history rows were deleted elsewhere and the list read again: both come back, by key.
void PersonnelUndoTest::historyComesBackAfterTheListWasReadAgain() {
    Personnel p;
    p.selectFile(2);
    const auto before = dbfiles::dump(p.file);
    p.list->btnUsunAkta->click();
    QVERIFY(sqlExec(p.file, QStringLiteral("DELETE FROM zatrudnienie WHERE ID = 2")));
    dm->qakta->reopen(dm->qakta->sql());
    dm->qzatr->reopen(dm->qzatr->sql());
    p.selectFile(3);
    p.list->undoBar()->btnCofnij->click();
    QCOMPARE(dbfiles::dump(p.file), before);
    QCOMPARE(dm->qakta->fieldValue(QStringLiteral("IDA")).toInt(), 2);
    QCOMPARE(dm->qzatr->recordCount(), 2);
}

QTEST_MAIN(PersonnelUndoTest)
#include "PersonnelUndoTest.moc"
