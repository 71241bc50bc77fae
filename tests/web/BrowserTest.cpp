#include "tests/common/WarningLog.h"
#include "web/BrowserView.h"
#include "web/WebPage.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

// The web page with the real browser engine, headless. The program folder of each test holds an
// INI file that points the services at pages of its own, so that nothing needs the network; one
// malformed setting keeps its built-in address.
class BrowserTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Only the settings' own lines are kept; the engine's go to the test log.
    void initTestCase() { m_warnings = std::make_unique<WarningLog>(WebAddresses::fileName()); }
    void cleanupTestCase() { m_warnings.reset(); }
    void init();
    void cleanup();
    void startUpAsksForThePortalOnceShown();
    void commandBeforeThePortal();
    void portalFromResources();
    void webCommands_data();
    void webCommands();
    void twoInQuickSuccession();
    void malformedSettingKeepsItsBuiltInAddress();
    void blankPageShowsTheDefault();
    void newWindowOpensInTheView();
    void contextMenu();
    void pageThatStopsIsReplacedByAMessage();

private:
    QWebEngineView *view() const { return qobject_cast<QWebEngineView *>(m_web->crm->browser()); }
    QUrl page(const QString &name) const;
    void writePage(const QString &name, const QByteArray &body) const;
    // Waits until the browser shows the page with the given title; false when it does not.
    bool showsTitle(const QString &title) const;
    QVariant evaluate(const QString &script) const;

    std::unique_ptr<WarningLog> m_warnings;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTabWidget> m_window;
    WebPage *m_web = nullptr;
};

QUrl BrowserTest::page(const QString &name) const {
    return QUrl::fromLocalFile(m_program->filePath(name + QStringLiteral(".html")));
}

void BrowserTest::writePage(const QString &name, const QByteArray &body) const {
    QFile file(page(name).toLocalFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + name.toUtf8() +
               "</title></head><body style=\"margin:0\">" + body + "</body></html>");
}

void BrowserTest::init() {
    m_program = std::make_unique<QTemporaryDir>();
    QByteArray ini = "[web]\n";
    for (const char *key : {"NewsUrl", "LegalActsUrl", "MapsUrl", "DefaultUrl", "InvoicesUrl"}) {
        writePage(QLatin1String(key), "<p>" + QByteArray(key) + "</p>");
        ini += key + QByteArray("=") + page(QLatin1String(key)).toEncoded() + '\n';
    }
    ini += "TranslatorUrl=tlumacz.example.pl\n";
    QFile file(m_program->filePath(WebAddresses::fileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    // The six working pages; the web page is the fifth.
    m_window = std::make_unique<QTabWidget>();
    m_window->resize(800, 600);
    for (int index = 0; index < 6; ++index)
        m_window->addTab(new QWidget, QString::number(index));
    const QString folder = m_program->path();
    m_web = new WebPage(
        m_window->widget(WebPage::PageIndex),
        [this](int index) { m_window->setCurrentIndex(index); }, [folder] { return folder; },
        m_window.get());
    m_warnings->clear();
}

void BrowserTest::cleanup() {
    m_window.reset();
    m_program.reset();
}

bool BrowserTest::showsTitle(const QString &title) const {
    if (QTest::qWaitFor([&] { return view() && view()->title() == title; }, 30000))
        return true;
    qWarning("the page shows \"%s\"", view() ? qPrintable(view()->title()) : "no browser");
    return false;
}

QVariant BrowserTest::evaluate(const QString &script) const {
    QVariant result;
    bool done = false;
    view()->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 30000))
        qWarning("the page did not answer the script");
    return result;
}

void BrowserTest::startUpAsksForThePortalOnceShown() {
    // Start-up asks while the window is being shown; the engine starts only once it is on screen.
    m_web->loadPortal();
    QVERIFY(!view());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_web->crm->requestedUrl(), WebAddresses::builtIn(WebAddresses::PortalUrl));
    QVERIFY(showsTitle(QStringLiteral("Portal E-Kolnar")));
    QCOMPARE(m_window->currentIndex(), 0);
    QCOMPARE(view()->history()->count(), 1);
}

void BrowserTest::commandBeforeThePortal() {
    m_web->loadPortal();
    m_web->AdvToolBarButton12Click();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(showsTitle(QStringLiteral("NewsUrl")));
    QTest::qWait(200);
    QCOMPARE(m_web->crm->requestedUrl(), page(QStringLiteral("NewsUrl")));
    QCOMPARE(view()->history()->count(), 1);
}

void BrowserTest::portalFromResources() {
    m_window->show();
    m_web->AdvToolBarButton14Click();
    QCOMPARE(m_window->currentIndex(), WebPage::PageIndex);
    QVERIFY(showsTitle(QStringLiteral("Portal E-Kolnar")));
    QCOMPARE(view()->url(), QUrl(QStringLiteral("qrc:/web/portal.html")));

    // Every link is a secure address and says in a line of its own what it is for.
    const QStringList links =
        evaluate(QStringLiteral("Array.from(document.querySelectorAll('li')).map(item => "
                                "item.querySelector('a').href + ' ' + "
                                "item.querySelector('span').textContent.trim().length)"))
            .toStringList();
    QVERIFY2(links.size() >= 10, qPrintable(links.join(u'\n')));
    QStringList hosts;
    for (const QString &link : links) {
        const QUrl url(link.section(u' ', 0, 0));
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QVERIFY2(link.section(u' ', 1).toInt() > 20, qPrintable(link));
        hosts.append(url.host());
    }
    // The public services a small employer uses, e-invoices in a section of their own.
    for (const char *host :
         {"www.biznes.gov.pl", "www.zus.pl", "www.podatki.gov.pl", "ap.ksef.mf.gov.pl",
          "www.pip.gov.pl", "wyszukiwarkaregon.stat.gov.pl", "wyszukiwarka-krs.ms.gov.pl"})
        QVERIFY2(hosts.contains(QLatin1String(host)), host);
    QCOMPARE(evaluate(QStringLiteral("document.querySelector('#e-faktury a').href")).toString(),
             WebAddresses::builtIn(WebAddresses::InvoicesUrl).toString());
}

namespace {

struct WebCommand {
    const char *caption;
    void (WebPage::*command)();
    const char *setting;
};

const WebCommand webCommandRows[] = {
    {"Wiadomości", &WebPage::AdvToolBarButton12Click, "NewsUrl"},
    {"Akty prawne", &WebPage::AdvToolBarButton13Click, "LegalActsUrl"},
    {"Mapy", &WebPage::AdvToolBarButton9Click, "MapsUrl"},
    {"Faktury JPK", &WebPage::AdvToolBarButton30Click, "InvoicesUrl"},
};

} // namespace

void BrowserTest::webCommands_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(webCommandRows)); ++row)
        QTest::newRow(webCommandRows[row].caption) << row;
}

void BrowserTest::webCommands() {
    QFETCH(int, row);
    const WebCommand &command = webCommandRows[row];
    const QString setting = QLatin1String(command.setting);
    m_window->show();
    m_window->setCurrentIndex(1);
    (m_web->*command.command)();
    QCOMPARE(m_window->currentIndex(), WebPage::PageIndex);
    QCOMPARE(m_web->crm->requestedUrl(), page(setting));
    QVERIFY(showsTitle(setting));
    QCOMPARE(view()->url(), page(setting));
    QVERIFY(m_warnings->lines().size() <= 1);
}

void BrowserTest::twoInQuickSuccession() {
    m_window->show();
    m_web->AdvToolBarButton12Click();
    m_web->AdvToolBarButton9Click();
    QCOMPARE(m_window->currentIndex(), WebPage::PageIndex);
    QVERIFY(showsTitle(QStringLiteral("MapsUrl")));
    QTest::qWait(300);
    QCOMPARE(view()->title(), QStringLiteral("MapsUrl"));
    QCOMPARE(view()->url(), page(QStringLiteral("MapsUrl")));
}

void BrowserTest::malformedSettingKeepsItsBuiltInAddress() {
    m_window->show();
    m_web->AdvToolBarButton11Click();
    QCOMPARE(m_window->currentIndex(), WebPage::PageIndex);
    QCOMPARE(m_web->crm->requestedUrl(), WebAddresses::builtIn(WebAddresses::TranslatorUrl));
    view()->stop();
    QCOMPARE(m_warnings->lines().size(), 1);
    QVERIFY2(m_warnings->lines()[0].contains(QStringLiteral("TranslatorUrl")),
             qPrintable(m_warnings->lines()[0]));
}

void BrowserTest::blankPageShowsTheDefault() {
    // The page reached with nothing asked of it, as through the page tabs of a start-up that
    // stopped early.
    m_window->show();
    m_window->setCurrentIndex(WebPage::PageIndex);
    QVERIFY(showsTitle(QStringLiteral("DefaultUrl")));
}

void BrowserTest::newWindowOpensInTheView() {
    writePage(QStringLiteral("opener"),
              "<a target=\"_blank\" href=\"NewsUrl.html\" style=\"display:block;height:100vh\">"
              "nowe okno</a>");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_web->crm->load(page(QStringLiteral("opener")));
    m_window->setCurrentIndex(WebPage::PageIndex);
    QVERIFY(showsTitle(QStringLiteral("opener")));
    const int windows = QApplication::topLevelWidgets().size();
    QTRY_VERIFY(view()->focusProxy());
    QTest::mouseClick(view()->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(showsTitle(QStringLiteral("NewsUrl")));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(view()->history()->canGoBack());
}

void BrowserTest::contextMenu() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_web->AdvToolBarButton12Click();
    QVERIFY(showsTitle(QStringLiteral("NewsUrl")));
    m_web->AdvToolBarButton9Click();
    QVERIFY(showsTitle(QStringLiteral("MapsUrl")));

    QTRY_VERIFY(view()->focusProxy());
    QTest::mouseClick(view()->focusProxy(), Qt::RightButton, {}, QPoint(100, 100));
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(menu->objectName(), QStringLiteral("crmMenu"));
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" -")));
    QCOMPARE(texts, (QStringList{QStringLiteral("Wstecz"), QStringLiteral("Dalej -"),
                                 QStringLiteral("Odśwież")}));
    menu->actions().first()->trigger();
    menu->close();
    QVERIFY(showsTitle(QStringLiteral("NewsUrl")));
}

void BrowserTest::pageThatStopsIsReplacedByAMessage() {
    m_window->show();
    m_web->AdvToolBarButton12Click();
    QVERIFY(showsTitle(QStringLiteral("NewsUrl")));
    QVERIFY(m_web->crm->message().isEmpty());
    m_web->crm->load(QUrl(QStringLiteral("chrome://crash")));
    QTRY_COMPARE_WITH_TIMEOUT(m_web->crm->message(),
                              QStringLiteral("Strona przestała działać. Wybierz polecenie na "
                                             "wstążce, aby wczytać ją ponownie."),
                              30000);
    m_web->AdvToolBarButton13Click();
    QVERIFY(m_web->crm->message().isEmpty());
    QVERIFY(showsTitle(QStringLiteral("LegalActsUrl")));
}

QTEST_MAIN(BrowserTest)
#include "BrowserTest.moc"
