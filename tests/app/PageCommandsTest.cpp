#include "tests/app/ShellFixture.h"

#include "data/Dataset.h"
#include "documents/DocumentLibrary.h"
#include "ui/DbGrid.h"
#include "ui/Ribbon.h"
#include "ui/RibbonButton.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

// The ribbon's commands on a started main window: the page commands from every working page,
// the fixed categories' page, and the ribbon's own pages leaving the working page alone.
class PageCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageCommand_data();
    void pageCommand();
    void categoryCommand_data();
    void categoryCommand();
    void documentsKeepSearchResult();
    void ribbonPageLeavesWorkingPage_data();
    void ribbonPageLeavesWorkingPage();

private:
    void selectRibbonPage(int index);
    void click(const QString &buttonName);

    std::unique_ptr<shell::Folders> m_folders;
    std::unique_ptr<shell::Shell> m_shell;
    Tgl *m_window = nullptr;
};

void PageCommandsTest::initTestCase() {
    shell::initApplication();
    m_folders = std::make_unique<shell::Folders>();
    m_shell = std::make_unique<shell::Shell>(m_folders->program(), m_folders->working());
    QCOMPARE(m_shell->show().size(), 0);
    m_window = m_shell->window();
}

void PageCommandsTest::cleanupTestCase() {
    m_shell.reset();
    m_folders.reset();
}

void PageCommandsTest::selectRibbonPage(int index) {
    QTabBar *tabs = m_window->AdvToolBarPager1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QCOMPARE(m_window->AdvToolBarPager1->currentPage(), index);
}

// Clicks a ribbon button as a user does: its ribbon page first, then the button.
void PageCommandsTest::click(const QString &buttonName) {
    auto *button = m_window->findChild<RibbonButton *>(buttonName);
    QVERIFY(button);
    Ribbon *ribbon = m_window->AdvToolBarPager1;
    for (int page = 0; page < ribbon->pageCount(); ++page) {
        if (ribbon->page(page)->isAncestorOf(button))
            selectRibbonPage(page);
    }
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

void PageCommandsTest::pageCommand_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    const std::pair<const char *, int> commands[] = {{"AdvToolBarButton17", 0},
                                                     {"AdvToolBarButton28", 1},
                                                     {"AdvToolBarButton26", 2},
                                                     {"AdvToolBarButton27", 3}};
    for (int from = 0; from < 6; ++from) {
        for (const auto &[button, page] : commands) {
            QTest::addRow("from page %d, %s", from, button)
                << from << QString::fromLatin1(button) << page;
        }
    }
}

void PageCommandsTest::pageCommand() {
    QFETCH(int, from);
    QFETCH(QString, button);
    QFETCH(int, page);
    m_window->showPage(from);
    QCOMPARE(m_window->PageControl1->currentIndex(), from);
    click(button);
    if (QTest::currentTestFailed())
        return;
    const int ribbonPage = m_window->AdvToolBarPager1->currentPage();
    QCOMPARE(m_window->PageControl1->currentIndex(), page);
    QVERIFY(m_window->PageControl1->widget(page)->isVisible());
    QCOMPARE(m_window->AdvToolBarPager1->currentPage(), ribbonPage);
}

void PageCommandsTest::categoryCommand_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("trainings");
    QTest::newRow("Szkolenia") << QStringLiteral("AdvToolBarButton4") << true;
    QTest::newRow("BHP") << QStringLiteral("AdvToolBarButton3") << false;
    QTest::newRow("Instrukcje BHP i PPOŻ") << QStringLiteral("AdvToolBarButton5") << false;
    QTest::newRow("Państwowa Inspekcja Pracy") << QStringLiteral("AdvToolBarButton16") << false;
}

void PageCommandsTest::categoryCommand() {
    QFETCH(QString, button);
    QFETCH(bool, trainings);
    m_window->showPage(4);
    click(button);
    QCOMPARE(m_window->PageControl1->currentIndex(), 5);
    QCOMPARE(m_window->TreeView2->isVisible(), trainings);
    QCOMPARE(m_window->AdvToolBarPager1->currentPage(), 0);
}

void PageCommandsTest::documentsKeepSearchResult() {
    DocumentLibrary::searchByName(dm->qdok, QStringLiteral("umowa"));
    const int found = dm->qdok->recordCount();
    QVERIFY(found > 0);
    QVERIFY(found < shell::countRows(m_folders->program() + QStringLiteral("/db/varnel.db"),
                                     QStringLiteral("select count(*) from dokumenty")));
    const QString query = dm->qdok->sql();
    click(QStringLiteral("AdvToolBarButton27"));
    click(QStringLiteral("AdvToolBarButton17"));
    QCOMPARE(m_window->PageControl1->currentIndex(), 0);
    QCOMPARE(dm->qdok->sql(), query);
    QCOMPARE(m_window->DBGrid1->model()->rowCount(), found);
}

void PageCommandsTest::ribbonPageLeavesWorkingPage_data() {
    QTest::addColumn<int>("page");
    for (int page = 0; page < 6; ++page)
        QTest::addRow("working page %d", page) << page;
}

void PageCommandsTest::ribbonPageLeavesWorkingPage() {
    QFETCH(int, page);
    m_window->showPage(page);
    for (const int ribbonPage : {1, 2, 3, 0}) {
        selectRibbonPage(ribbonPage);
        QCOMPARE(m_window->PageControl1->currentIndex(), page);
    }
}

QTEST_MAIN(PageCommandsTest)
#include "PageCommandsTest.moc"
