#include "tests/app/ShellFixture.h"

#include "app/SlateClassico.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "forms/Tdodfirma.h"
#include "ui/DbGrid.h"
#include "ui/LazyPage.h"
#include "ui/RecordDialog.h"
#include "ui/Ribbon.h"
#include "web/BrowserView.h"
#include "web/WebAddresses.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWindow>

// Start-up from the first show of the main window: the show sequence over complete and broken
// program and working folders, and the program's own look.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shell::initApplication(); }
    void showSequence_data();
    void showSequence();
    void completeStartUp();
    void browserEngineCannotStart();
    void browserKeepsTheWindow();
    void runsOnce();
    void pageMadeWhenFirstShown_data();
    void pageMadeWhenFirstShown();
    void dialogMadeWhenFirstUsed();
    void look_data();
    void look();
};

void StartupTest::showSequence_data() {
    QTest::addColumn<QString>("missing");    // a file taken away before the start
    QTest::addColumn<QString>("levelError"); // a tree file given a line two levels too deep
    QTest::addColumn<QString>("working");    // empty: the tree files come from the current folder
    QTest::addColumn<QString>("error");      // the start of the one error box; empty: no box
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("tabsVisible");
    QTest::addColumn<int>("documentNodes"); // top-level nodes; -1: the bundled tree's
    QTest::addColumn<int>("trainingNodes");
    QTest::addColumn<int>("openDatasets");

    const int documentNodes = -1;
    const int trainingNodes = -1;
    QTest::newRow("complete, trees from the current folder")
        << QString() << QString() << QString() << QString() << 5 << false << documentNodes
        << trainingNodes << 11;
    QTest::newRow("complete, trees from a given folder")
        << QString() << QString() << QStringLiteral("working") << QString() << 5 << false
        << documentNodes << trainingNodes << 11;
    QTest::newRow("no tree.txt: silent")
        << QStringLiteral("working/tree.txt") << QString() << QStringLiteral("working") << QString()
        << 5 << false << 0 << trainingNodes << 11;
    QTest::newRow("no treekompdinst.txt")
        << QStringLiteral("working/treekompdinst.txt") << QString() << QStringLiteral("working")
        << QStringLiteral("Cannot open file \"%W/treekompdinst.txt\". ") << 1 << true
        << documentNodes << 0 << 0;
    QTest::newRow("working folder is not the tree files' folder")
        << QString() << QString() << QStringLiteral("elsewhere")
        << QStringLiteral("Cannot open file \"%W/treekompdinst.txt\". ") << 1 << true << 0 << 0
        << 0;
    QTest::newRow("level error in tree.txt")
        << QString() << QStringLiteral("working/tree.txt") << QStringLiteral("working")
        << QStringLiteral("Invalid level (2) for item \"Zbyt głęboko\"") << 1 << true << 1 << 0
        << 0;
    QTest::newRow("level error in treekompdinst.txt")
        << QString() << QStringLiteral("working/treekompdinst.txt") << QStringLiteral("working")
        << QStringLiteral("Invalid level (2) for item \"Zbyt głęboko\"") << 1 << true
        << documentNodes << 1 << 0;
    QTest::newRow("no staff database: created empty, its first dataset fails")
        << QStringLiteral("program/db/kadrel.db") << QString() << QStringLiteral("working")
        << QStringLiteral("SQL Error: ") << 1 << true << documentNodes << trainingNodes << 0;
    QTest::newRow("no main document base: the datasets before it stay open")
        << QStringLiteral("program/db/varnel.db") << QString() << QStringLiteral("working")
        << QStringLiteral("SQL Error: ") << 1 << true << documentNodes << trainingNodes << 9;
}

void StartupTest::showSequence() {
    QFETCH(QString, missing);
    QFETCH(QString, levelError);
    QFETCH(QString, working);
    QFETCH(QString, error);
    QFETCH(int, page);
    QFETCH(bool, tabsVisible);
    QFETCH(int, documentNodes);
    QFETCH(int, trainingNodes);
    QFETCH(int, openDatasets);

    shell::Folders folders;
    if (!missing.isEmpty())
        QVERIFY(QFile::remove(folders.path(missing)));
    if (!levelError.isEmpty())
        shell::writeFile(folders.path(levelError),
                         "\xEF\xBB\xBFZa płytko\n\t\tZbyt głęboko\nNie czytane\n");
    const QString previousFolder = QDir::currentPath();
    if (working.isEmpty())
        QDir::setCurrent(folders.working());
    const QString workingFolder = working.isEmpty() ? folders.working() : folders.path(working);

    shell::Shell shell(folders.program(), working.isEmpty() ? QString() : workingFolder);
    const auto boxes = shell.show();
    QDir::setCurrent(previousFolder);
    Tgl *window = shell.window();

    if (error.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
    } else {
        QCOMPARE(boxes.size(), 1);
        const QString expected =
            QString(error).replace(QStringLiteral("%W"), QDir::toNativeSeparators(workingFolder));
        QVERIFY2(boxes[0].text.startsWith(expected), qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes[0].title, QStringLiteral("Kompendor BHP 2019"));
    }
    // The window comes up however far the sequence got.
    QVERIFY(window->isVisible());
    QCOMPARE(window->PageControl1->currentIndex(), page);
    QCOMPARE(window->PageControl1->tabBar()->isVisibleTo(window), tabsVisible);
    const auto checkNodes = [](QTreeWidget *tree, int expected) {
        if (expected < 0)
            QVERIFY(tree->topLevelItemCount() > 0);
        else
            QCOMPARE(tree->topLevelItemCount(), expected);
    };
    checkNodes(window->TreeView1, documentNodes);
    checkNodes(window->TreeView2, trainingNodes);
    if (error.isEmpty())
        QCOMPARE(window->TreeView1->font().pointSize(), 10);
    int open = 0;
    for (Dataset *dataset : dm->openOrder())
        open += dataset->isOpen() ? 1 : 0;
    QCOMPARE(open, openDatasets);
    // Datasets open in their order: those that are open come first.
    const auto order = dm->openOrder();
    for (int i = 0; i < int(order.size()); ++i)
        QCOMPARE(order[i]->isOpen(), i < open);
    if (!missing.startsWith(QStringLiteral("program/db/")))
        return;
    // A missing database file is made, empty, and its table is named in the message.
    QVERIFY(QFile::exists(folders.path(missing)));
    const QString table = missing.endsWith(QStringLiteral("kadrel.db"))
                              ? QStringLiteral("pracownicy")
                              : QStringLiteral("dokumenty");
    QVERIFY2(boxes[0].text.endsWith(QStringLiteral("no such table: ") + table + u'.'),
             qPrintable(boxes[0].text));
}

void StartupTest::completeStartUp() {
    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    QCOMPARE(shell.show().size(), 0);
    Tgl *window = shell.window();

    QVERIFY(window->isMaximized());
    QCOMPARE(window->AdvToolBarPager1->currentPage(), 0);
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet8);
    QVERIFY(window->TreeView2->isHidden());
    QCOMPARE(window->TreeView1->font().pointSize(), 10);
    QCOMPARE(window->TreeView2->font().pointSize(), 10);
    QCOMPARE(dm->ZConnection1->database(), folders.program() + QStringLiteral("/db/varnel.db"));
    QCOMPARE(dm->Zkompd->database(), folders.program() + QStringLiteral("/db/kadrel.db"));
    QCOMPARE(dm->ZConnection4->database(), folders.program() + QStringLiteral("/db/brenvik.db"));
    QCOMPARE(dm->ZConnection3->database(), folders.program() + QStringLiteral("/db/kompdinst.db"));

    // The instruction list holds the documents of the first fixed category, and only those.
    const QString category = QStringLiteral("Państwowa Inspekcja Pracy");
    const int expected =
        shell::countRows(folders.program() + QStringLiteral("/db/kompdinst.db"),
                         QStringLiteral("select count(*) from dokumenty where patch like '%") +
                             category + QStringLiteral("%'"));
    QVERIFY(expected > 0);
    QCOMPARE(window->DBGrid8->model()->rowCount(), expected);
    Dataset *documents = dm->qkompdinst;
    for (int row = 0; row < documents->rowCount(); ++row) {
        const QString folder =
            documents->value(row, documents->field(QStringLiteral("patch"))).toString();
        QVERIFY2(folder.contains(category, Qt::CaseInsensitive), qPrintable(folder));
    }
    // The main list holds every document.
    QCOMPARE(window->DBGrid1->model()->rowCount(),
             shell::countRows(folders.program() + QStringLiteral("/db/varnel.db"),
                              QStringLiteral("select count(*) from dokumenty")));
    // The personnel page, made when asked for, lists every file.
    QVERIFY(window->personnel());
    const auto *files = window->akta->findChild<DbGrid *>(QStringLiteral("DBGridAkta"));
    QVERIFY(files);
    QCOMPARE(files->model()->rowCount(),
             shell::countRows(folders.program() + QStringLiteral("/db/kadrel.db"),
                              QStringLiteral("select count(*) from akta")));

    // The browser engine, where there is one, starts once the window is on screen and is asked
    // for the portal.
    QVERIFY(!window->crm->browser());
    if (window->crm->hasBrowser()) {
        QTRY_COMPARE(window->crm->requestedUrl(), WebAddresses::builtIn(WebAddresses::PortalUrl));
    }
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet8);
}

void StartupTest::browserEngineCannotStart() {
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent");
    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    QCOMPARE(shell.show().size(), 0);
    Tgl *window = shell.window();
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet8);
    for (Dataset *dataset : dm->openOrder())
        QVERIFY(dataset->isOpen());

    // The web page says why it is empty; the rest of the program works on.
    window->AdvToolBarButton12Click();
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet7);
    QVERIFY(!window->crm->hasBrowser());
    QVERIFY(!window->crm->message().isEmpty());
    QTest::qWait(50);
    QVERIFY(!window->crm->browser());
    window->AdvToolBarButton28Click();
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet2);
}

// The browser that starts once the window is on screen draws into the window as it is: the
// window is not made again, which would lose its maximised state under a window manager.
void StartupTest::browserKeepsTheWindow() {
    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    QCOMPARE(shell.show().size(), 0);
    Tgl *window = shell.window();
    if (!window->crm->hasBrowser())
        QSKIP("the browser engine cannot start here");
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const WId id = window->winId();
    const QWindow *handle = window->windowHandle();
    QTRY_VERIFY(window->crm->browser());
    // The engine's view puts its drawing surface in once the page has a renderer.
    QTRY_VERIFY_WITH_TIMEOUT(!window->crm->browser()->findChildren<QWidget *>().isEmpty(), 30000);
    QCoreApplication::processEvents();
    QCOMPARE(window->windowHandle(), handle);
    QCOMPARE(window->winId(), id);
    QVERIFY(window->isMaximized());
    QVERIFY(window->windowHandle()->windowStates() & Qt::WindowMaximized);
    QVERIFY(window->isVisible());
}

void StartupTest::runsOnce() {
    shell::Folders folders;
    QVERIFY(QFile::remove(folders.path(QStringLiteral("working/treekompdinst.txt"))));
    shell::Shell shell(folders.program(), folders.working());
    QCOMPARE(shell.show().size(), 1);
    Tgl *window = shell.window();
    window->hide();
    QCOMPARE(shell.show().size(), 0);
    QCOMPARE(window->PageControl1->currentIndex(), 1);
    QVERIFY(!dm->qprac->isOpen());
}

void StartupTest::pageMadeWhenFirstShown_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("how"); // a button of the ribbon's "Biuro", or "tab": the page's tab
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("table"); // whose rows the view lists; empty: not counted

    QTest::newRow("staff register, by its command")
        << QStringLiteral("TabSheet2") << QStringLiteral("AdvToolBarButton28")
        << QStringLiteral("DBGridPrac") << QStringLiteral("pracownicy");
    QTest::newRow("contractors, by its tab")
        << QStringLiteral("kontrahenci") << QStringLiteral("tab") << QStringLiteral("DBGrid6")
        << QStringLiteral("kontr");
    QTest::newRow("personnel files, by its tab")
        << QStringLiteral("akta") << QStringLiteral("tab") << QStringLiteral("DBGridAkta")
        << QStringLiteral("akta");
    QTest::newRow("diary, by its command")
        << QStringLiteral("terminarz") << QStringLiteral("AdvToolBarButton31")
        << QStringLiteral("monthView") << QString();
}

// The pages the user has not opened are not made at start; the first showing makes them
// complete, visible and bound to the datasets that the start opened.
void StartupTest::pageMadeWhenFirstShown() {
    QFETCH(QString, page);
    QFETCH(QString, how);
    QFETCH(QString, view);
    QFETCH(QString, table);

    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    QCOMPARE(shell.show().size(), 0);
    Tgl *window = shell.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *lazy = window->PageControl1->findChild<LazyPage *>(page);
    QVERIFY(lazy);
    QVERIFY(!lazy->isBuilt());
    QVERIFY(!lazy->findChild<QWidget *>(view));
    const QWindow *handle = window->windowHandle();

    if (how == QStringLiteral("tab")) {
        QTabBar *tabs = window->PageControl1->tabBar();
        tabs->show();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(window->PageControl1->indexOf(lazy)).center());
    } else {
        window->AdvToolBarPager1->setCurrentPage(2);
        QTest::mouseClick(window->findChild<QWidget *>(how), Qt::LeftButton);
    }
    QCOMPARE(window->PageControl1->currentWidget(), lazy);
    // Made into the window on screen, the page leaves the window as it was.
    QCOMPARE(window->windowHandle(), handle);
    QVERIFY(window->isMaximized());
    auto *shown = lazy->findChild<QAbstractItemView *>(view);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    if (!table.isEmpty()) {
        const int rows = shell::countRows(folders.program() + QStringLiteral("/db/kadrel.db"),
                                          QStringLiteral("select count(*) from ") + table);
        QVERIFY(rows > 0);
        QCOMPARE(shown->model()->rowCount(), rows);
    }
}

// No record dialog is made at start; the first command that needs one makes it in the main
// window, bound to the datasets that the start opened.
void StartupTest::dialogMadeWhenFirstUsed() {
    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    QCOMPARE(shell.show().size(), 0);
    Tgl *window = shell.window();
    QVERIFY(window->findChildren<RecordDialog *>().isEmpty());

    QWidget *shown = nullptr;
    ModalWatch::instance().expect(ModalWatch::Kind::Dialog, [&shown](QWidget *modal) {
        shown = modal;
        dodfirma->btnAnuluj->click();
    });
    QVERIFY(Command::run([window] { window->AdvToolBarButton40Click(); }));
    QVERIFY(shown);
    QCOMPARE(shown, dodfirma.get());
    QCOMPARE(shown->parentWidget(), window);
    QCOMPARE(window->findChildren<RecordDialog *>(), QList<RecordDialog *>{dodfirma});
    QCOMPARE(dm->Zkompd->transactionCount(), 0);
}

void StartupTest::look_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<QPoint>("at"); // negative: from the right or the bottom edge
    QTest::addColumn<QColor>("colour");

    const QColor white(0xff, 0xff, 0xff);
    const QColor body(0xf3, 0xf4, 0xf6);
    const QColor edge(0xd4, 0xd8, 0xdd);
    QTest::newRow("ribbon") << QStringLiteral("ribbonTabRow") << QPoint(-40, 2) << white;
    QTest::newRow("ribbon body") << QStringLiteral("ribbonBody") << QPoint(-3, 5) << body;
    QTest::newRow("ribbon body's upper edge")
        << QStringLiteral("ribbonBody") << QPoint(-3, 0) << edge;
    QTest::newRow("ribbon body's lower edge")
        << QStringLiteral("ribbonBody") << QPoint(-3, -1) << edge;
    QTest::newRow("chosen ribbon tab") << QStringLiteral("chosen tab") << QPoint(2, 2) << body;
    QTest::newRow("chosen ribbon tab's edge")
        << QStringLiteral("chosen tab") << QPoint(0, 5) << edge;
    QTest::newRow("list header") << QStringLiteral("header") << QPoint(1, 1)
                                 << QColor(0xee, 0xf0, 0xf3);
    QTest::newRow("list header's edge") << QStringLiteral("header") << QPoint(1, -1) << edge;
}

// The program's look is drawn by its style over a palette: no application-wide style sheet,
// whose selectors every widget would be matched against.
void StartupTest::look() {
    QFETCH(QString, part);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);

    SlateClassico::apply(*qApp);
    QVERIFY(qApp->styleSheet().isEmpty());
    QCOMPARE(qApp->palette().color(QPalette::Highlight), QColor(0x4f, 0x66, 0x80));
    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    QCOMPARE(shell.show().size(), 0);
    Tgl *window = shell.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QImage image;
    if (part == QStringLiteral("chosen tab")) {
        auto *tabs = window->findChild<QTabBar *>(QStringLiteral("ribbonTabs"));
        image = tabs->grab(tabs->tabRect(tabs->currentIndex())).toImage();
    } else if (part == QStringLiteral("header")) {
        image = window->DBGrid8->horizontalHeader()->grab().toImage();
    } else {
        image = window->findChild<QWidget *>(part)->grab().toImage();
    }
    const QPoint point((at.x() + image.width()) % image.width(),
                       (at.y() + image.height()) % image.height());
    QCOMPARE(image.pixelColor(point), colour);
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
