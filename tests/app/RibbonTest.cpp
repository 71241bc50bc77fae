#include "tests/app/ShellFixture.h"

#include "ui/CaptionBar.h"
#include "ui/DataStatus.h"
#include "ui/Ribbon.h"
#include "ui/RibbonButton.h"

#include <QFontDatabase>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

// The ribbon of the main window: its pages and buttons, collapsing and the drop-down page, and
// the caption bar's window commands.
class RibbonTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages();
    void buttons_data();
    void buttons();
    void fonts();
    void captionsShareOneSizePerPage();
    void collapseAndExpand();
    void dropDown();
    void maximizeAndRestore();
    void symbolFollowsTheRealState();
    void dragAndDoubleClick_data();
    void dragAndDoubleClick();
    void minimizeAndClose();

private:
    void clickTab(int index);

    std::unique_ptr<shell::Folders> m_folders;
    std::unique_ptr<shell::Shell> m_shell;
    Tgl *m_window = nullptr;
    Ribbon *m_ribbon = nullptr;
};

void RibbonTest::initTestCase() {
    shell::initApplication();
    m_folders = std::make_unique<shell::Folders>();
    m_shell = std::make_unique<shell::Shell>(m_folders->program(), m_folders->working());
    QCOMPARE(m_shell->show().size(), 0);
    m_window = m_shell->window();
    m_ribbon = m_window->AdvToolBarPager1;
    QTRY_COMPARE(m_window->geometry(), m_window->screen()->availableGeometry());
    // The laptop's screen scaled by 1.5 is short: the ribbon starts folded, leaving the room to
    // the lists. The rest of the test looks at it unfolded.
    const bool shortScreen =
        m_window->screen()->availableGeometry().height() < Tgl::ShortScreenHeight;
    QCOMPARE(m_ribbon->isCollapsed(), shortScreen);
    QCOMPARE(shortScreen, qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("1.5"));
    m_ribbon->setCollapsed(false);
    QTRY_COMPARE(m_window->PageControl1->geometry().top(), m_ribbon->height());
}

void RibbonTest::cleanupTestCase() {
    m_shell.reset();
    m_folders.reset();
}

void RibbonTest::clickTab(int index) {
    QTabBar *tabs = m_ribbon->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

void RibbonTest::pages() {
    const QStringList captions{QStringLiteral("Kompendor BHP 2019"),
                               QStringLiteral("Baza dokumentów"), QStringLiteral("Biuro"),
                               QStringLiteral("Dodatki")};
    QCOMPARE(m_ribbon->pageCount(), captions.size());
    for (int page = 0; page < captions.size(); ++page) {
        QCOMPARE(m_ribbon->tabBar()->tabText(page), captions[page]);
        QCOMPARE(m_ribbon->page(page)->accessibleName(), captions[page]);
    }
    QCOMPARE(m_ribbon->captionBar()->title(), QStringLiteral("Kompendor BHP 2019"));
    QCOMPARE(m_ribbon->height(), 177);
    QCOMPARE(m_ribbon->captionBar()->height() + m_ribbon->tabBar()->parentWidget()->height(), 53);
    QCOMPARE(m_ribbon->geometry().top(), 0);
    QCOMPARE(m_window->PageControl1->geometry().top(), 177);
}

void RibbonTest::buttons_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("handler");
    const struct {
        int page;
        const char *name;
        QString caption;
        int width;
        const char *handler;
    } rows[] = {
        {0, "AdvToolBarButton16", QStringLiteral("Państwowa Inspekcja Pracy"), 152,
         "AdvToolBarButton16Click"},
        {0, "AdvToolBarButton3", QStringLiteral("BHP"), 88, "AdvToolBarButton3Click"},
        {0, "AdvToolBarButton5", QStringLiteral("Instrukcje BHP i PPOŻ"), 124,
         "AdvToolBarButton5Click"},
        {0, "AdvToolBarButton4", QStringLiteral("Szkolenia"), 88, "AdvToolBarButton4Click"},
        {1, "AdvToolBarButton17", QStringLiteral("Dokumenty"), 88, "AdvToolBarButton1Click"},
        {1, "AdvToolBarButton18", QStringLiteral("Szukaj dokumentu"), 106,
         "AdvToolBarButton2Click"},
        {2, "AdvToolBarButton26", QStringLiteral("Sekretariat"), 88, "AdvToolBarButton26Click"},
        {2, "AdvToolBarButton27", QStringLiteral("Akta osobowe"), 88, "AdvToolBarButton27Click"},
        {2, "AdvToolBarButton28", QStringLiteral("Kompendor Szefa"), 97, "AdvToolBarButton28Click"},
        {2, "AdvToolBarButton30", QStringLiteral("Faktury JPK"), 88, "AdvToolBarButton30Click"},
        {2, "AdvToolBarButton31", QStringLiteral("Terminarz"), 88, "AdvToolBarButton8Click"},
        {2, "AdvToolBarButton40", QStringLiteral("Dane firmy"), 88, "AdvToolBarButton40Click"},
        {2, "AdvToolBarButton41", QStringLiteral("Odśwież"), 88, "refreshClick"},
        {3, "AdvToolBarButton37", QStringLiteral("Portal E-Kolnar"), 88, "AdvToolBarButton14Click"},
        {3, "AdvToolBarButton35", QStringLiteral("Wiadomości"), 88, "AdvToolBarButton12Click"},
        {3, "AdvToolBarButton36", QStringLiteral("Akty prawne"), 88, "AdvToolBarButton13Click"},
        {3, "AdvToolBarButton32", QStringLiteral("Mapy"), 88, "AdvToolBarButton9Click"},
        {3, "AdvToolBarButton34", QStringLiteral("Tłumacz"), 88, "AdvToolBarButton11Click"},
        {3, "AdvToolBarButton33", QStringLiteral("Notatnik"), 88, "AdvToolBarButton10Click"},
        {3, "AdvToolBarButton38", QStringLiteral("Kalkulator"), 88, "AdvToolBarButton15Click"},
    };
    for (const auto &row : rows) {
        QTest::newRow(row.name) << row.page << QString::fromLatin1(row.name) << row.caption
                                << row.width << QString::fromLatin1(row.handler);
    }
}

void RibbonTest::buttons() {
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(QString, handler);
    auto *button = m_window->findChild<RibbonButton *>(name);
    QVERIFY(button);
    QVERIFY(m_ribbon->page(page)->isAncestorOf(button));
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->accessibleName(), caption);
    QCOMPARE(button->size(), QSize(width, 107));
    QCOMPARE(button->iconSize(), QSize(80, 80));
    QVERIFY(!button->icon().isNull());
    QVERIFY(button->isEnabled());
    QVERIFY(!button->isHidden());
    const QByteArray signature = handler.toLatin1() + "()";
    QVERIFY2(Tgl::staticMetaObject.indexOfSlot(signature.constData()) >= 0, signature.constData());

    // Left to right in the table's order, the group starting at the page's left edge.
    const QList<RibbonButton *> onPage =
        m_ribbon->page(page)->findChildren<RibbonButton *>(Qt::FindDirectChildrenOnly);
    m_ribbon->setCurrentPage(page);
    int left = 0;
    for (RibbonButton *other : onPage) {
        QVERIFY(other->x() >= left);
        left = other->x() + other->width();
    }
    QVERIFY(onPage.first()->x() <= 4);
}

void RibbonTest::fonts() {
    const QString family = QFontDatabase::families().contains(QStringLiteral("Segoe UI"))
                               ? QStringLiteral("Segoe UI")
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const auto check = [&family](const QFont &font, int pointSize) {
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSize(), pointSize);
    };
    check(m_ribbon->captionBar()->findChild<QLabel *>(QStringLiteral("captionTitle"))->font(), 10);
    check(m_ribbon->tabBar()->font(), 8);
    check(m_window->findChild<RibbonButton *>(QStringLiteral("AdvToolBarButton16"))->font(), 9);
}

// Neighbours never show their captions in different sizes, and no caption is cut.
void RibbonTest::captionsShareOneSizePerPage() {
    for (int page = 0; page < m_ribbon->pageCount(); ++page) {
        const QList<RibbonButton *> buttons =
            m_ribbon->page(page)->findChildren<RibbonButton *>(Qt::FindDirectChildrenOnly);
        const qreal size = buttons.first()->captionPointSize();
        QVERIFY(size >= RibbonButton::SmallestCaption && size <= 9);
        for (const RibbonButton *button : buttons) {
            QCOMPARE(button->captionPointSize(), size);
            QVERIFY2(button->captionFits(button->captionFont()), qPrintable(button->text()));
        }
    }
    // A caption too long for one line wraps rather than shrinking its whole page.
    auto *longest = m_window->findChild<RibbonButton *>(QStringLiteral("AdvToolBarButton16"));
    QVERIFY(longest->captionPointSize() > RibbonButton::SmallestCaption);
}

void RibbonTest::collapseAndExpand() {
    // Below the pages only the line that tells where the data lives.
    const int status = m_window->dataStatus()->height();
    QTRY_COMPARE(m_window->PageControl1->geometry().bottom(), m_window->height() - 1 - status);
    const int pageHeight = m_window->PageControl1->height();
    QCOMPARE(pageHeight, m_window->height() - 177 - status);
    const int ribbonPage = m_ribbon->currentPage();
    QTest::mouseClick(m_ribbon->collapseButton(), Qt::LeftButton);
    QVERIFY(m_ribbon->isCollapsed());
    QCOMPARE(m_ribbon->height(), 53);
    QTRY_COMPARE(m_window->PageControl1->height(), pageHeight + 124);
    QCOMPARE(m_window->PageControl1->geometry().top(), 53);
    QVERIFY(!m_ribbon->isDroppedDown());
    QCOMPARE(m_ribbon->currentPage(), ribbonPage);

    QTest::mouseClick(m_ribbon->collapseButton(), Qt::LeftButton);
    QVERIFY(!m_ribbon->isCollapsed());
    QCOMPARE(m_ribbon->height(), 177);
    QTRY_COMPARE(m_window->PageControl1->height(), pageHeight);
    auto *button = m_window->findChild<RibbonButton *>(QStringLiteral("AdvToolBarButton16"));
    m_ribbon->setCurrentPage(0);
    QVERIFY(button->isVisible());
    QVERIFY(m_ribbon->isAncestorOf(button));
}

void RibbonTest::dropDown() {
    m_ribbon->setCollapsed(true);
    m_window->showPage(1);
    QTRY_COMPARE(m_window->PageControl1->height(),
                 m_window->height() - 53 - m_window->dataStatus()->height());
    const int pageHeight = m_window->PageControl1->height();
    auto *body = m_window->findChild<QStackedWidget *>(QStringLiteral("ribbonBody"));
    QVERIFY(body);

    // A click on a tab drops its page over the working page, which keeps its size.
    clickTab(2);
    QVERIFY(m_ribbon->isDroppedDown());
    QCOMPARE(m_ribbon->currentPage(), 2);
    QCOMPARE(body->geometry(), QRect(0, 53, m_ribbon->width(), 124));
    QCOMPARE(m_window->PageControl1->height(), pageHeight);
    // A second click on it hides it; a click on another tab switches the dropped page.
    clickTab(2);
    QVERIFY(!m_ribbon->isDroppedDown());
    clickTab(2);
    clickTab(3);
    QVERIFY(m_ribbon->isDroppedDown());
    QCOMPARE(m_ribbon->currentPage(), 3);
    // Esc and a click on the working page hide it.
    QTest::keyClick(body, Qt::Key_Escape);
    QVERIFY(!m_ribbon->isDroppedDown());
    clickTab(3);
    QTest::mouseClick(m_window->PageControl1->currentWidget(), Qt::LeftButton);
    QVERIFY(!m_ribbon->isDroppedDown());
    // A command from the dropped page runs and hides it.
    clickTab(2);
    QTest::mouseClick(m_window->findChild<RibbonButton *>(QStringLiteral("AdvToolBarButton27")),
                      Qt::LeftButton);
    QVERIFY(!m_ribbon->isDroppedDown());
    QCOMPARE(m_window->PageControl1->currentIndex(), 3);

    m_ribbon->setCollapsed(false);
    QVERIFY(body->isVisible());
    QVERIFY(m_ribbon->isAncestorOf(body));
}

void RibbonTest::maximizeAndRestore() {
    CaptionBar *bar = m_ribbon->captionBar();
    QVERIFY(m_window->isMaximized());
    QCOMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Przywróć"));

    // Restored, the window has its design size at the top-left corner, as far as the screen
    // has room for it: its caption buttons stay on the screen.
    const QRect available = m_window->screen()->availableGeometry();
    const QRect restored(available.topLeft(), QSize(977, 743).boundedTo(available.size()));
    QCOMPARE(m_window->normalGeometry(), restored);
    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_COMPARE(m_window->geometry(), restored);
    const QToolButton *close = bar->closeButton();
    QVERIFY(available.contains(QRect(close->mapToGlobal(QPoint()), close->size())));
    QCOMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Maksymalizuj"));

    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_COMPARE(m_window->geometry(), available);

    // A double click on the bar does the same as the button.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_COMPARE(m_window->geometry(), restored);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    QTRY_VERIFY(m_window->isMaximized());
}

// A window flagged maximised that does not fill its screen, as where no window manager granted
// the maximising: the button offers to maximise, not to restore.
void RibbonTest::symbolFollowsTheRealState() {
    CaptionBar *bar = m_ribbon->captionBar();
    QScreen *laptop = m_window->screen();
    QTRY_COMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Przywróć"));
    m_window->windowHandle()->setScreen(QGuiApplication::screens().last());
    QVERIFY(m_window->isMaximized());
    QTRY_COMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Maksymalizuj"));
    QVERIFY(!bar->isWindowMaximized());

    m_window->windowHandle()->setScreen(laptop);
    QTRY_COMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Przywróć"));
}

void RibbonTest::dragAndDoubleClick_data() {
    QTest::addColumn<bool>("maximized");   // before
    QTest::addColumn<bool>("doubleClick"); // else a single press
    QTest::addColumn<int>("beyond");       // how far past the drag distance the pointer goes
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("maximizedAfter");

    QTest::newRow("drag shorter than the drag distance") << false << false << -1 << 0 << false;
    QTest::newRow("drag as far as the drag distance") << false << false << 0 << 1 << false;
    QTest::newRow("drag of the maximised window") << true << false << 30 << 0 << true;
    QTest::newRow("double click on the restored window") << false << true << 30 << 0 << true;
    QTest::newRow("double click on the maximised window") << true << true << 30 << 0 << false;
}

// A drag hands the window to the window manager to move only once the pointer has gone the
// drag distance, and never from the second press of a double click, which toggles maximised.
void RibbonTest::dragAndDoubleClick() {
    QFETCH(bool, maximized);
    QFETCH(bool, doubleClick);
    QFETCH(int, beyond);
    QFETCH(int, moves);
    QFETCH(bool, maximizedAfter);
    CaptionBar *bar = m_ribbon->captionBar();
    if (maximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
    QTRY_COMPARE(bar->isWindowMaximized(), maximized);
    QSignalSpy started(bar, &CaptionBar::windowMoveStarted);

    const QPoint from(bar->width() / 2, bar->height() / 2);
    const auto send = [bar](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    if (doubleClick) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseButtonDblClick, from, Qt::LeftButton);
    } else {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    }
    const QPoint to = from + QPoint(QApplication::startDragDistance() + beyond, 0);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);

    QCOMPARE(started.size(), moves);
    QTRY_COMPARE(bar->isWindowMaximized(), maximizedAfter);
}

void RibbonTest::minimizeAndClose() {
    CaptionBar *bar = m_ribbon->captionBar();
    QTest::mouseClick(bar->minimizeButton(), Qt::LeftButton);
    QTRY_VERIFY(m_window->isMinimized());
    m_window->showMaximized();
    QTRY_VERIFY(m_window->isMaximized());

    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_window->isVisible());
}

QTEST_MAIN(RibbonTest)
#include "RibbonTest.moc"
