#include "config.h"
#include "tests/common/WarningLog.h"
#include "web/BrowserView.h"
#include "web/WebEngine.h"
#include "web/WebPage.h"

#include <QtTest>

#include <memory>

// A browser engine that cannot start here, or is not built in: the page says so where the
// browser would be, and the web commands still show the page; no engine is started, so the
// program goes on. And the one case in which the engine runs without its sandbox.
class EngineStartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_warnings = std::make_unique<WarningLog>(); }
    void cleanupTestCase() { m_warnings.reset(); }
    void noBrowser_data();
    void noBrowser();
    void sandboxOnlyForRoot_data();
    void sandboxOnlyForRoot();

private:
    std::unique_ptr<WarningLog> m_warnings;
};

void EngineStartTest::noBrowser_data() {
    QTest::addColumn<QByteArray>("variable"); // set to a place where the engine finds nothing
    QTest::addColumn<QString>("message");
#if WITH_WEBENGINE
    QTest::newRow("no helper program")
        << QByteArray("QTWEBENGINEPROCESS_PATH")
        << QStringLiteral("Nie można uruchomić przeglądarki: brak programu /nonexistent.");
    QTest::newRow("no resource files")
        << QByteArray("QTWEBENGINE_RESOURCES_PATH")
        << QStringLiteral("Nie można uruchomić przeglądarki: brak pliku "
                          "/nonexistent/qtwebengine_resources.pak.");
#else
    QTest::newRow("not built in") << QByteArray()
                                  << QStringLiteral("Ta wersja programu nie ma wbudowanej "
                                                    "przeglądarki.");
#endif
}

void EngineStartTest::noBrowser() {
    QFETCH(QByteArray, variable);
    QFETCH(QString, message);
    if (!variable.isEmpty())
        qputenv(variable.constData(), "/nonexistent");

    QWidget window;
    QList<int> shownPages;
    auto *page = new QWidget(&window);
    WebPage web(
        page, [&shownPages](int index) { shownPages.append(index); }, [] { return QString(); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!variable.isEmpty())
        qunsetenv(variable.constData());

    QVERIFY(!web.crm->hasBrowser());
    QCOMPARE(web.crm->message(), message);
    web.loadPortal();
    web.AdvToolBarButton12Click();
    web.AdvToolBarButton30Click();
    QTest::qWait(50);
    QCOMPARE(shownPages, (QList<int>{WebPage::PageIndex, WebPage::PageIndex}));
    QVERIFY(!web.crm->browser());
    QVERIFY(web.crm->requestedUrl().isEmpty());
    QCOMPARE(web.crm->message(), message);
}

void EngineStartTest::sandboxOnlyForRoot_data() {
    QTest::addColumn<unsigned>("user");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("root") << 0u << true;
    QTest::newRow("a user") << 1000u << false;
}

void EngineStartTest::sandboxOnlyForRoot() {
    QFETCH(unsigned, user);
    QFETCH(bool, disabled);
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    m_warnings->clear();
    QCOMPARE(WebEngine::disableSandboxFor(user), disabled);
    QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), disabled);
    QCOMPARE(m_warnings->lines().size(), disabled ? 1 : 0);
}

QTEST_MAIN(EngineStartTest)
#include "EngineStartTest.moc"
