#pragma once

#include <QWidget>

class QUrl;

// The browser view of the web page. With the web engine built in it holds a browser; without
// it, it only says so, and loading an address does nothing.
class BrowserView : public QWidget {
    Q_OBJECT
public:
    explicit BrowserView(QWidget *parent = nullptr);

    bool hasBrowser() const { return m_browser != nullptr; }
    QWidget *browser() const { return m_browser; }
    // Asks the browser to load `address` and returns at once.
    void load(const QUrl &address);

private:
    QWidget *m_browser = nullptr;
};
