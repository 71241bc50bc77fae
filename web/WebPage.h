#pragma once

#include "web/ToolLauncher.h"
#include "web/WebAddresses.h"

#include <QObject>

#include <functional>
#include <optional>

class BrowserView;
class QWidget;

// The web page and the commands around it: builds the browser view `crm` into its page, points it
// at the portal at start-up and at the web services on command, and starts the desktop's notepad
// and calculator. The addresses are read from the program folder's INI file when first needed.
class WebPage : public QObject {
    Q_OBJECT
public:
    static constexpr int PageIndex = 4;

    WebPage(QWidget *page, std::function<void(int)> showPage,
            std::function<QString()> programFolder, QObject *parent = nullptr);

    BrowserView *crm;

    const WebAddresses &addresses();

    // The start-up step: asks for the portal once the window that holds the page is on screen,
    // so that starting the browser engine never holds up the first sight of the window. A web
    // command that comes first makes it unnecessary.
    void loadPortal();

    // The web commands: load their address and show the page, also when nothing could be loaded.
    void AdvToolBarButton14Click();
    void AdvToolBarButton12Click();
    void AdvToolBarButton13Click();
    void AdvToolBarButton9Click();
    void AdvToolBarButton11Click();
    void AdvToolBarButton30Click();
    // The tool commands.
    void AdvToolBarButton10Click();
    void AdvToolBarButton15Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void webCommand(WebAddresses::Key key);
    void toolCommand(ToolLauncher::Tool tool);
    void loadPortalNow();

    std::function<void(int)> m_showPage;
    std::function<QString()> m_programFolder;
    std::optional<WebAddresses> m_addresses;
    bool m_portalPending = false;
};
