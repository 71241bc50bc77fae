#include "ui/CaptionBar.h"

#include "ui/Ribbon.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace {

enum class Glyph { Minimize, Maximize, Restore, Close };

constexpr int ButtonWidth = 46;
constexpr int GlyphSize = 10;

// The caption buttons' marks, drawn in the palette's text colour so they suit any look.
QIcon glyphIcon(Glyph glyph, const QColor &colour) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(GlyphSize, GlyphSize) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, glyph == Glyph::Close);
        painter.setPen(QPen(colour, 1.0));
        const QRectF box(0.5, 0.5, GlyphSize - 1, GlyphSize - 1);
        switch (glyph) {
        case Glyph::Minimize:
            painter.drawLine(QPointF(0, 5.5), QPointF(GlyphSize, 5.5));
            break;
        case Glyph::Maximize:
            painter.drawRect(box);
            break;
        case Glyph::Restore:
            painter.drawRect(box.adjusted(0, 2, -2, 0));
            painter.drawPolyline(QPolygonF({QPointF(2.5, 2.5), QPointF(2.5, 0.5), QPointF(9.5, 0.5),
                                            QPointF(9.5, 7.5), QPointF(7.5, 7.5)}));
            break;
        case Glyph::Close:
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomLeft());
            break;
        }
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace

CaptionBar::CaptionBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this)) {
    setObjectName(QStringLiteral("captionBar"));
    setAccessibleName(title);
    setFixedHeight(Height);
    setAttribute(Qt::WA_StyledBackground);

    m_title->setObjectName(QStringLiteral("captionTitle"));
    m_title->setFont(Ribbon::ribbonFont(Ribbon::TitlePointSize));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_minimize = captionButton(QStringLiteral("minimizeButton"), tr("Minimalizuj"));
    m_maximize = captionButton(QStringLiteral("maximizeButton"), tr("Maksymalizuj"));
    m_close = captionButton(QStringLiteral("closeButton"), tr("Zamknij"));
    const QColor text = palette().color(QPalette::WindowText);
    m_minimize->setIcon(glyphIcon(Glyph::Minimize, text));
    m_maximize->setIcon(glyphIcon(Glyph::Maximize, text));
    m_close->setIcon(glyphIcon(Glyph::Close, text));

    connect(m_minimize, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximize, &QToolButton::clicked, this, &CaptionBar::toggleMaximized);
    connect(m_close, &QToolButton::clicked, this, [this] { window()->close(); });

    // The title is centred on the whole bar, not on the room the buttons leave.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(3 * ButtonWidth);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_minimize);
    layout->addWidget(m_maximize);
    layout->addWidget(m_close);
}

QString CaptionBar::title() const {
    return m_title->text();
}

QToolButton *CaptionBar::captionButton(const QString &name, const QString &caption) {
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    button->setToolTip(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(ButtonWidth, Height);
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    return button;
}

void CaptionBar::toggleMaximized() {
    QWidget *target = window();
    if (isWindowMaximized())
        target->showNormal();
    else
        target->showMaximized();
}

// Without a window manager a window asked to be maximised keeps its size, while Qt reports
// it maximised all the same; only its size tells.
bool CaptionBar::isWindowMaximized() const {
    const QWidget *target = window();
    if (!target->isMaximized())
        return false;
    const QScreen *screen = target->screen();
    if (!screen)
        return true;
    // One pixel of slack for the rounding of a scaled screen.
    const QSize available = screen->availableGeometry().size() - QSize(1, 1);
    const QSize size = target->frameGeometry().size();
    return size.width() >= available.width() && size.height() >= available.height();
}

void CaptionBar::updateMaximizeButton() {
    const bool maximized = isWindowMaximized();
    const QString caption = maximized ? tr("Przywróć") : tr("Maksymalizuj");
    m_maximize->setAccessibleName(caption);
    m_maximize->setToolTip(caption);
    m_maximize->setIcon(glyphIcon(maximized ? Glyph::Restore : Glyph::Maximize,
                                  palette().color(QPalette::WindowText)));
}

void CaptionBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    // Whether the window fills its screen depends on the screen it is on.
    if (QWindow *handle = window()->windowHandle())
        connect(handle, &QWindow::screenChanged, this, &CaptionBar::updateMaximizeButton,
                Qt::UniqueConnection);
    updateMaximizeButton();
}

bool CaptionBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow &&
        (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize))
        updateMaximizeButton();
    return QWidget::eventFilter(watched, event);
}

// A press only arms the move: handing the window to the window manager at once would take
// the pointer from a double click.
void CaptionBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->globalPosition();
    event->accept();
}

void CaptionBar::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragFrom || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->globalPosition() - *m_dragFrom;
    if (moved.manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragFrom.reset();
    if (isWindowMaximized())
        return;
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
    emit windowMoveStarted();
}

void CaptionBar::mouseReleaseEvent(QMouseEvent *event) {
    m_dragFrom.reset();
    event->accept();
}

// The second press of a double click never starts a move.
void CaptionBar::mouseDoubleClickEvent(QMouseEvent *event) {
    m_dragFrom.reset();
    event->accept();
    if (event->button() == Qt::LeftButton)
        toggleMaximized();
}
