#pragma once

#include <QFont>
#include <QWidget>

class CaptionBar;
class QStackedWidget;
class QTabBar;
class QToolButton;
class RibbonButton;

// The ribbon across the top of a frameless window: the caption bar, the page tabs and the
// body that shows the current page's buttons. Expanded it is 177 pixels high; collapsed only
// the caption bar and the tabs remain, and a click on a tab drops the page down over the
// window's content until a second click, a command or a click elsewhere hides it. Choosing a
// page only changes the buttons shown; the buttons' commands are the window's.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    static constexpr int TabRowHeight = 25;
    static constexpr int BodyHeight = 124;
    static constexpr qreal TitlePointSize = 10;
    static constexpr qreal TabPointSize = 8;
    static constexpr qreal ButtonPointSize = 9;

    explicit Ribbon(const QString &title, QWidget *parent = nullptr);
    ~Ribbon() override;

    // Segoe UI where the desktop has it, otherwise the desktop's own sans.
    static QFont ribbonFont(qreal pointSize);

    CaptionBar *captionBar() const { return m_captionBar; }
    QTabBar *tabBar() const { return m_tabs; }
    QToolButton *collapseButton() const { return m_collapse; }

    // Adds a page of buttons after the others; returns its index.
    int addPage(const QString &name, const QString &caption);
    QWidget *page(int index) const;
    int pageCount() const;
    // Adds a large button at the right end of the page's button group; the page's captions
    // then share the largest size at which all of them fit.
    RibbonButton *addButton(int page, const QString &name, const QString &caption, int width,
                            const QIcon &picture);

    int currentPage() const;
    void setCurrentPage(int index);

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    // Collapsed only: whether the current page is dropped down over the window's content.
    bool isDroppedDown() const;
    void hideDropDown();

signals:
    void currentPageChanged(int index);
    void collapsedChanged(bool collapsed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tabClicked(int index);
    void showDropDown();
    void placeDropDown();
    void updateCollapseButton();

    CaptionBar *m_captionBar;
    QWidget *m_tabRow;
    QTabBar *m_tabs;
    QToolButton *m_collapse;
    QStackedWidget *m_body;
    bool m_collapsed = false;
};
