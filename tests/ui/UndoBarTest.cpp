#include "ui/UndoBar.h"
#include "data/DbError.h"
#include "tests/common/ModalWatch.h"
#include "ui/Command.h"
#include "ui/DbEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace std::chrono_literals;

// The bar that offers to undo a delete: what it says, how long it stays, and "Cofnij".
class UndoBarTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void offerSaysWhatWasDeleted();
    void cofnijUndoesOnce();
    void nextCommandEndsTheOffer_data();
    void nextCommandEndsTheOffer();
    void timeoutEndsTheOffer();
    void failedUndoIsShownAndOfferedAgain();
    void untouchedFieldLeftForCofnijKeepsTheOffer();

private:
    std::unique_ptr<QWidget> m_page;
    UndoBar *m_bar = nullptr;
    int m_undone = 0;
};

void UndoBarTest::init() {
    m_page = std::make_unique<QWidget>();
    m_bar = new UndoBar(m_page.get());
    auto *layout = new QVBoxLayout(m_page.get());
    layout->addStretch();
    layout->addWidget(m_bar);
    m_page->show();
    m_undone = 0;
}

void UndoBarTest::cleanup() {
    m_page.reset();
}

void UndoBarTest::offerSaysWhatWasDeleted() {
    QVERIFY(!m_bar->isVisible());
    QCOMPARE(m_bar->timeout(), 10s);
    m_bar->offer(QStringLiteral("Borek Jan"), [] {});
    QVERIFY(m_bar->isVisible());
    QCOMPARE(m_bar->labelUsunieto->text(), QStringLiteral("Usunięto: Borek Jan"));
    QCOMPARE(m_bar->btnCofnij->text(), QStringLiteral("Cofnij"));
    QCOMPARE(m_bar->objectName(), QStringLiteral("undoBar"));
    QVERIFY(!m_bar->accessibleName().isEmpty());
    QCOMPARE(m_bar->labelUsunieto->accessibleName(), QStringLiteral("Usunięto: Borek Jan"));
    QCOMPARE(m_bar->btnCofnij->accessibleName(), QStringLiteral("Cofnij"));
    // A later delete replaces the offer.
    m_bar->offer(QStringLiteral("Alfa"), [] {});
    QCOMPARE(m_bar->labelUsunieto->text(), QStringLiteral("Usunięto: Alfa"));
}

void UndoBarTest::cofnijUndoesOnce() {
    m_bar->offer(QStringLiteral("Alfa"), [this] { ++m_undone; });
    m_bar->btnCofnij->click();
    QCOMPARE(m_undone, 1);
    QVERIFY(!m_bar->isVisible());
    QVERIFY(!m_bar->isOffering());
    m_bar->btnCofnij->click();
    QCOMPARE(m_undone, 1);
    // Ctrl+Z does the same while the bar is up, and nothing once it is gone.
    m_bar->offer(QStringLiteral("Beta"), [this] { ++m_undone; });
    QApplication::setActiveWindow(m_page.get());
    QTest::keyClick(m_page.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_undone, 2);
    QTest::keyClick(m_page.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_undone, 2);
}

// A command the user starts ends the offer; what runs inside a command, or only follows the
// user's moves through a list, does not.
void UndoBarTest::nextCommandEndsTheOffer_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("ends");
    QTest::newRow("a command") << 0 << true;
    QTest::newRow("a failing command") << 1 << true;
    QTest::newRow("a move through a list") << 2 << false;
    QTest::newRow("a command that deletes again") << 3 << false;
}

void UndoBarTest::nextCommandEndsTheOffer() {
    QFETCH(int, how);
    QFETCH(bool, ends);
    m_bar->offer(QStringLiteral("Alfa"), [this] { ++m_undone; });
    switch (how) {
    case 0:
        Command::run([] {});
        break;
    case 1:
        whenMessageBox([](QMessageBox *box) { box->accept(); });
        Command::run([] { throw DbError(QStringLiteral("Błąd")); });
        break;
    case 2:
        Command::runAside([] { Command::run([] {}); });
        break;
    case 3:
        Command::run([this] { m_bar->offer(QStringLiteral("Beta"), [this] { m_undone += 10; }); });
        break;
    }
    QCOMPARE(m_bar->isVisible(), !ends);
    m_bar->btnCofnij->click();
    QCOMPARE(m_undone, how == 3 ? 10 : ends ? 0 : 1);
}

void UndoBarTest::timeoutEndsTheOffer() {
    m_bar->setTimeout(20ms);
    m_bar->offer(QStringLiteral("Alfa"), [this] { ++m_undone; });
    QVERIFY(m_bar->isVisible());
    QTRY_VERIFY(!m_bar->isVisible());
    m_bar->btnCofnij->click();
    QCOMPARE(m_undone, 0);
    // A new offer has its full time again.
    m_bar->setTimeout(10s);
    m_bar->offer(QStringLiteral("Beta"), [] {});
    QTest::qWait(50);
    QVERIFY(m_bar->isVisible());
}

void UndoBarTest::failedUndoIsShownAndOfferedAgain() {
    Seen seen;
    answerMessage(&seen);
    bool fails = true;
    bool shownMeanwhile = true;
    m_bar->offer(QStringLiteral("Alfa"), [this, &fails, &shownMeanwhile] {
        // The button stays under the mouse, and the focus on it, while the undo runs.
        shownMeanwhile = shownMeanwhile && m_bar->isVisible();
        if (fails)
            throw DbError(QStringLiteral("Nie udało się przywrócić „Alfa”: plik zajęty"));
        ++m_undone;
    });
    m_bar->btnCofnij->click();
    QCOMPARE(seen.text, QStringLiteral("Nie udało się przywrócić „Alfa”: plik zajęty."));
    QVERIFY(m_bar->isVisible());
    QVERIFY(shownMeanwhile);
    QCOMPARE(m_bar->labelUsunieto->text(), QStringLiteral("Usunięto: Alfa"));
    fails = false;
    m_bar->btnCofnij->click();
    QCOMPARE(m_undone, 1);
    QVERIFY(!m_bar->isVisible());
}

// The focus was in a field nobody typed into: pressing "Cofnij" takes it away, which is no new
// command, so the click still undoes.
void UndoBarTest::untouchedFieldLeftForCofnijKeepsTheOffer() {
    auto *field = new DbEdit(m_page.get());
    m_page->layout()->addWidget(field);
    QApplication::setActiveWindow(m_page.get());
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    m_bar->offer(QStringLiteral("Alfa"), [this] { ++m_undone; });
    // What a mouse press on the button does first, then the click.
    m_bar->btnCofnij->setFocus(Qt::MouseFocusReason);
    QVERIFY(!field->hasFocus());
    m_bar->btnCofnij->click();
    QCOMPARE(m_undone, 1);
    QVERIFY(!m_bar->isVisible());
}

QTEST_MAIN(UndoBarTest)
#include "UndoBarTest.moc"
