#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QStackedLayout;

// The browser view `crm` of the web page. Its browser is made on the first address asked of it,
// so that the engine starts only when it is needed; until then, and whenever the browser cannot
// be shown (the engine is not built in, cannot start here, or the page's process ended), a short
// Polish message stands where the browser would be. Links that ask for a new window open in the
// view itself, and its right-click menu offers back, forward and reload.
class BrowserView : public QWidget {
    Q_OBJECT
public:
    explicit BrowserView(QWidget *parent = nullptr);

    // Whether the view can hold a browser: the engine is built in and can start here.
    bool hasBrowser() const { return m_problem.isEmpty(); }
    // The engine's own view once the browser exists, else null.
    QWidget *browser() const { return m_browser; }
    // Asks the browser to load `address`, making the browser first if need be, and returns at
    // once; without a browser it does nothing.
    void load(const QUrl &address);
    // The last address asked for; empty before the first.
    QUrl requestedUrl() const { return m_requested; }
    // The text that stands where the browser would be; empty while the browser shows.
    QString message() const;

signals:
    // The view came on screen before any address had been asked of it.
    void shownBlank();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createBrowser();
    void showMessage(const QString &text);
    void showContextMenu(const QPoint &position);

    QStackedLayout *m_stack;
    QLabel *m_note;
    QWidget *m_browser = nullptr;
    QString m_problem;
    QUrl m_requested;
};
