#include "app/BrowserView.h"

#include "config.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#if WITH_WEBENGINE
#include <QWebEngineView>
#endif

BrowserView::BrowserView(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("crm"));
    setAccessibleName(tr("Strona WWW"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
#if WITH_WEBENGINE
    auto *view = new QWebEngineView(this);
    view->setObjectName(QStringLiteral("crmBrowser"));
    view->setAccessibleName(tr("Strona WWW"));
    m_browser = view;
    layout->addWidget(view);
#else
    auto *note = new QLabel(tr("Ta wersja programu nie ma wbudowanej przeglądarki."), this);
    note->setObjectName(QStringLiteral("crmNote"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
#endif
}

void BrowserView::load(const QUrl &address) {
#if WITH_WEBENGINE
    static_cast<QWebEngineView *>(m_browser)->load(address);
#else
    Q_UNUSED(address);
#endif
}
