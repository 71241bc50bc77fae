#include "ui/Ribbon.h"

#include "ui/CaptionBar.h"
#include "ui/Fonts.h"
#include "ui/RibbonButton.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A chevron for the collapse button: pointing up to collapse, down to expand.
QIcon chevronIcon(bool up, const QColor &colour) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(12, 12) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 1.3));
        const qreal tip = up ? 3.5 : 8.5;
        const qreal base = up ? 8.5 : 3.5;
        painter.drawPolyline(QPolygonF({QPointF(1.5, base), QPointF(6, tip), QPointF(10.5, base)}));
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

bool contains(const QWidget *outer, const QObject *inner) {
    for (const QObject *object = inner; object; object = object->parent()) {
        if (object == outer)
            return true;
    }
    return false;
}

} // namespace

Ribbon::Ribbon(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_captionBar(new CaptionBar(title, this))
    , m_tabRow(new QWidget(this))
    , m_tabs(new QTabBar(m_tabRow))
    , m_collapse(new QToolButton(m_tabRow))
    , m_body(new QStackedWidget(this)) {
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(title);

    m_tabRow->setObjectName(QStringLiteral("ribbonTabRow"));
    m_tabRow->setFixedHeight(TabRowHeight);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabs->setAccessibleName(tr("Strony wstążki"));
    m_tabs->setFont(ribbonFont(TabPointSize));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setFocusPolicy(Qt::TabFocus);
    m_collapse->setObjectName(QStringLiteral("collapseButton"));
    m_collapse->setAutoRaise(true);
    m_collapse->setFocusPolicy(Qt::TabFocus);
    m_collapse->setFixedSize(TabRowHeight, TabRowHeight);
    updateCollapseButton();

    auto *tabLayout = new QHBoxLayout(m_tabRow);
    tabLayout->setContentsMargins(4, 0, 4, 0);
    tabLayout->setSpacing(0);
    tabLayout->addWidget(m_tabs, 1);
    tabLayout->addWidget(m_collapse);

    m_body->setObjectName(QStringLiteral("ribbonBody"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    m_body->setFixedHeight(BodyHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_captionBar);
    layout->addWidget(m_tabRow);
    layout->addWidget(m_body);
    setFixedHeight(CaptionBar::Height + TabRowHeight + BodyHeight);

    connect(m_tabs, &QTabBar::tabBarClicked, this, &Ribbon::tabClicked);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_body->setCurrentIndex(index);
        emit currentPageChanged(index);
    });
    connect(m_collapse, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
}

Ribbon::~Ribbon() {
    // Collapsed, the body lives in the window; it goes with the ribbon all the same.
    if (m_collapsed)
        delete m_body;
}

QFont Ribbon::ribbonFont(qreal pointSize) {
    const QString segoe = QStringLiteral("Segoe UI");
    QFont result =
        hasFontFamily(segoe) ? QFont(segoe) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    result.setPointSizeF(pointSize);
    return result;
}

int Ribbon::addPage(const QString &name, const QString &caption) {
    auto *page = new QWidget(m_body);
    page->setObjectName(name);
    page->setAccessibleName(caption);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, (BodyHeight - RibbonButton::Height) / 2, 2, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    m_body->addWidget(page);
    return m_tabs->addTab(caption);
}

QWidget *Ribbon::page(int index) const {
    return m_body->widget(index);
}

int Ribbon::pageCount() const {
    return m_tabs->count();
}

RibbonButton *Ribbon::addButton(int page, const QString &name, const QString &caption, int width,
                                const QIcon &picture) {
    QWidget *host = this->page(page);
    auto *button = new RibbonButton(caption, picture, width, host);
    button->setObjectName(name);
    auto *layout = static_cast<QHBoxLayout *>(host->layout());
    layout->insertWidget(layout->count() - 1, button, 0, Qt::AlignTop);
    connect(button, &RibbonButton::clicked, this, &Ribbon::hideDropDown);
    // Neighbours show their captions in one size: the largest at which all of them fit. The
    // size only shrinks as buttons come, so the new button is fitted from the size its
    // neighbours share.
    const QList<RibbonButton *> buttons =
        host->findChildren<RibbonButton *>(Qt::FindDirectChildrenOnly);
    const qreal shared =
        buttons.size() > 1 ? buttons.first()->captionPointSize() : qreal(ButtonPointSize);
    const qreal captionSize = RibbonButton::fittingCaptionSize({button}, shared);
    for (RibbonButton *other : buttons)
        other->setCaptionPointSize(captionSize);
    return button;
}

int Ribbon::currentPage() const {
    return m_tabs->currentIndex();
}

void Ribbon::setCurrentPage(int index) {
    m_tabs->setCurrentIndex(index);
}

void Ribbon::setCollapsed(bool collapsed) {
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (collapsed) {
        // The body becomes a drop-down over the window's content, so it leaves the layout.
        layout->removeWidget(m_body);
        m_body->setParent(window() != this ? window() : this);
        m_body->hide();
        setFixedHeight(CaptionBar::Height + TabRowHeight);
    } else {
        hideDropDown();
        m_body->setParent(this);
        layout->addWidget(m_body);
        m_body->show();
        setFixedHeight(CaptionBar::Height + TabRowHeight + BodyHeight);
    }
    updateCollapseButton();
    emit collapsedChanged(collapsed);
}

bool Ribbon::isDroppedDown() const {
    return m_collapsed && m_body->isVisible();
}

void Ribbon::tabClicked(int index) {
    if (!m_collapsed || index < 0)
        return;
    if (isDroppedDown() && index == m_tabs->currentIndex())
        hideDropDown();
    else
        showDropDown();
}

void Ribbon::showDropDown() {
    placeDropDown();
    m_body->raise();
    m_body->show();
    qApp->installEventFilter(this);
}

void Ribbon::hideDropDown() {
    if (!isDroppedDown())
        return;
    qApp->removeEventFilter(this);
    m_body->hide();
}

void Ribbon::placeDropDown() {
    const QPoint topLeft = mapTo(m_body->parentWidget(), QPoint(0, height()));
    m_body->setGeometry(QRect(topLeft, QSize(width(), BodyHeight)));
}

bool Ribbon::eventFilter(QObject *watched, QEvent *event) {
    if (!isDroppedDown())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Presses on the tabs are the tabs' own (a second click hides the page there).
        if (watched->isWidgetType() && !contains(m_body, watched) && !contains(m_tabs, watched))
            hideDropDown();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            hideDropDown();
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == m_body->parentWidget())
            placeDropDown();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Ribbon::updateCollapseButton() {
    const QString caption = m_collapsed ? tr("Rozwiń wstążkę") : tr("Zwiń wstążkę");
    m_collapse->setAccessibleName(caption);
    m_collapse->setToolTip(caption);
    m_collapse->setIcon(chevronIcon(!m_collapsed, palette().color(QPalette::WindowText)));
}
