#include "web/WebPage.h"

#include "web/BrowserView.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

WebPage::WebPage(QWidget *page, std::function<void(int)> showPage,
                 std::function<QString()> programFolder, QObject *parent)
    : QObject(parent)
    , crm(new BrowserView(page))
    , m_showPage(std::move(showPage))
    , m_programFolder(std::move(programFolder)) {
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(crm);
    // Reached before anything was loaded, the page shows the portal that start-up has asked for,
    // or else (the page tabs are still visible after a start-up that stopped early) the search
    // engine's home page.
    connect(crm, &BrowserView::shownBlank, this, [this] {
        if (m_portalPending)
            loadPortalNow();
        else
            crm->load(addresses().url(WebAddresses::DefaultUrl));
    });
}

const WebAddresses &WebPage::addresses() {
    if (!m_addresses) {
        m_addresses =
            WebAddresses::fromIniFile(QDir(m_programFolder()).filePath(WebAddresses::fileName()));
    }
    return *m_addresses;
}

void WebPage::loadPortal() {
    if (!crm->hasBrowser())
        return;
    m_portalPending = true;
    // The window is exposed, and its first picture drawn, only after the show that runs the
    // start-up; a queued call after that exposure comes once the picture is on screen.
    QWindow *window = crm->window()->windowHandle();
    if (window && !window->isExposed())
        window->installEventFilter(this);
    else
        QTimer::singleShot(0, this, &WebPage::loadPortalNow);
}

bool WebPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Expose) {
        auto *window = static_cast<QWindow *>(watched);
        if (window->isExposed()) {
            window->removeEventFilter(this);
            QTimer::singleShot(0, this, &WebPage::loadPortalNow);
        }
    }
    return QObject::eventFilter(watched, event);
}

void WebPage::loadPortalNow() {
    if (!m_portalPending)
        return;
    m_portalPending = false;
    crm->load(addresses().url(WebAddresses::PortalUrl));
}

void WebPage::webCommand(WebAddresses::Key key) {
    m_portalPending = false;
    crm->load(addresses().url(key));
    m_showPage(PageIndex);
}

void WebPage::toolCommand(ToolLauncher::Tool tool) {
    const QString problem = ToolLauncher::start(tool, crm);
    if (problem.isEmpty())
        return;
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), problem,
                    QMessageBox::Ok, crm->window());
    box.exec();
}

void WebPage::AdvToolBarButton14Click() {
    webCommand(WebAddresses::PortalUrl);
}

void WebPage::AdvToolBarButton12Click() {
    webCommand(WebAddresses::NewsUrl);
}

void WebPage::AdvToolBarButton13Click() {
    webCommand(WebAddresses::LegalActsUrl);
}

void WebPage::AdvToolBarButton9Click() {
    webCommand(WebAddresses::MapsUrl);
}

void WebPage::AdvToolBarButton11Click() {
    webCommand(WebAddresses::TranslatorUrl);
}

void WebPage::AdvToolBarButton30Click() {
    webCommand(WebAddresses::InvoicesUrl);
}

void WebPage::AdvToolBarButton10Click() {
    toolCommand(ToolLauncher::Tool::Notepad);
}

void WebPage::AdvToolBarButton15Click() {
    toolCommand(ToolLauncher::Tool::Calculator);
}
