#include "web/BrowserView.h"

#include "config.h"
#include "web/WebEngine.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>

#if WITH_WEBENGINE
#include <QOpenGLWidget>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

BrowserView::BrowserView(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_note(new QLabel(this))
    , m_problem(WebEngine::startProblem()) {
    setObjectName(QStringLiteral("crm"));
    setAccessibleName(QStringLiteral("Strona WWW"));
    m_note->setObjectName(QStringLiteral("crmNote"));
    m_note->setAccessibleName(QStringLiteral("Komunikat strony WWW"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setMargin(24);
    m_stack->addWidget(m_note);
    if (!m_problem.isEmpty())
        showMessage(m_problem);
#if WITH_WEBENGINE
    // The engine's view draws through a graphics surface of the window. A window that learns of
    // such a child only once it is on screen is made again with that surface, and the window
    // manager no longer keeps it maximised. A hidden child of that kind, there while the window
    // is first made, has it made with the surface from the start. Platforms without a screen
    // of their own (offscreen, minimal) draw the browser without one and would fail on it.
    const QString platform = QGuiApplication::platformName();
    if (hasBrowser() && platform != QStringLiteral("offscreen") &&
        platform != QStringLiteral("minimal")) {
        auto *marker = new QOpenGLWidget(this);
        marker->setObjectName(QStringLiteral("crmSurface"));
        marker->setAccessibleName(QStringLiteral("Powierzchnia strony WWW"));
        marker->setGeometry(0, 0, 1, 1);
        marker->hide();
    }
#endif
}

QString BrowserView::message() const {
    return m_stack->currentWidget() == m_note ? m_note->text() : QString();
}

void BrowserView::showMessage(const QString &text) {
    m_note->setText(text);
    m_stack->setCurrentWidget(m_note);
}

void BrowserView::load(const QUrl &address) {
    if (!hasBrowser())
        return;
    if (!m_browser)
        createBrowser();
    m_requested = address;
    m_stack->setCurrentWidget(m_browser);
#if WITH_WEBENGINE
    static_cast<QWebEngineView *>(m_browser)->load(address);
#endif
}

void BrowserView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (hasBrowser() && m_requested.isEmpty())
        emit shownBlank();
}

void BrowserView::createBrowser() {
#if WITH_WEBENGINE
    auto *view = new QWebEngineView(this);
    view->setObjectName(QStringLiteral("crmBrowser"));
    view->setAccessibleName(QStringLiteral("Strona WWW"));
    m_browser = view;
    m_stack->addWidget(view);

    QWebEnginePage *page = view->page();
    page->action(QWebEnginePage::Back)->setText(QStringLiteral("Wstecz"));
    page->action(QWebEnginePage::Forward)->setText(QStringLiteral("Dalej"));
    page->action(QWebEnginePage::Reload)->setText(QStringLiteral("Odśwież"));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &BrowserView::showContextMenu);

    // The page has no windows of its own: what a link would open in a new one, it opens here,
    // keeping the way back.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [page](QWebEngineNewWindowRequest &request) { page->load(request.requestedUrl()); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    showMessage(QStringLiteral("Strona przestała działać. Wybierz polecenie na "
                                               "wstążce, aby wczytać ją ponownie."));
            });
#endif
}

void BrowserView::showContextMenu(const QPoint &position) {
#if WITH_WEBENGINE
    QWebEnginePage *page = static_cast<QWebEngineView *>(m_browser)->page();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("crmMenu"));
    menu->setAccessibleName(QStringLiteral("Menu strony WWW"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(page->action(QWebEnginePage::Back));
    menu->addAction(page->action(QWebEnginePage::Forward));
    menu->addAction(page->action(QWebEnginePage::Reload));
    menu->popup(m_browser->mapToGlobal(position));
#else
    Q_UNUSED(position);
#endif
}
