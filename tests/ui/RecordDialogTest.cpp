#include "ui/RecordDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// A record dialog of a given design size with a column of fields that needs most of it.
class FieldsDialog : public RecordDialog {
public:
    FieldsDialog(QSize size, bool resizable)
        : RecordDialog(QStringLiteral("fields"), QStringLiteral("Pola"), size, resizable) {
        auto *form = new QFormLayout(body());
        const int rows = (size.height() - 60) / 30;
        for (int row = 0; row < rows; ++row) {
            auto *edit = new QLineEdit(body());
            edit->setMinimumWidth(size.width() - 120);
            form->addRow(addLabel(QStringLiteral("Pole %1").arg(row + 1), edit), edit);
        }
    }
    void btnOkClick() override { accept(); }
    void btnAnulujClick() override { done(Rejected); }
};

} // namespace

// A record dialog keeps its design size where the screen has room for it; on a smaller screen
// it shrinks to the screen's free area, its body scrolls, and "Ok" and "Anuluj" stay in sight.
class RecordDialogTest : public QObject {
    Q_OBJECT
private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
};

void RecordDialogTest::fitsTheScreen_data() {
    QTest::addColumn<QSize>("design");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("small, fixed") << QSize(420, 200) << false << false;
    QTest::newRow("small, resizable") << QSize(420, 200) << true << false;
    QTest::newRow("taller than the screen") << QSize(500, 1400) << false << true;
    QTest::newRow("larger than the screen") << QSize(2600, 1600) << false << true;
    QTest::newRow("larger, resizable") << QSize(2600, 1600) << true << true;
}

void RecordDialogTest::fitsTheScreen() {
    QFETCH(QSize, design);
    QFETCH(bool, resizable);
    QFETCH(bool, scrolls);
    FieldsDialog dialog(design, resizable);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect available = dialog.screen()->availableGeometry();
    QVERIFY(available.contains(dialog.geometry()));
    if (!scrolls)
        QCOMPARE(dialog.size(), design);
    for (QPushButton *button : {dialog.btnOk, dialog.btnAnuluj}) {
        QVERIFY(button->isVisible());
        const QRect onScreen(button->mapToGlobal(QPoint()), button->size());
        QVERIFY2(available.contains(onScreen), qPrintable(button->text()));
    }
    auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("bodyScroll"));
    QVERIFY(scroll);
    const bool scrollBar =
        scroll->verticalScrollBar()->isVisible() || scroll->horizontalScrollBar()->isVisible();
    QCOMPARE(scrollBar, scrolls);
    // The last field of the body can be scrolled into sight (its start, where it is wider).
    auto *last = dialog.body()->findChildren<QLineEdit *>().constLast();
    scroll->ensureWidgetVisible(last);
    const QRect field(last->mapTo(scroll->viewport(), QPoint()), last->size());
    QVERIFY(field.top() >= 0 && field.bottom() <= scroll->viewport()->height());
    QVERIFY(field.left() >= 0 && field.left() < scroll->viewport()->width());
}

QTEST_MAIN(RecordDialogTest)
#include "RecordDialogTest.moc"
