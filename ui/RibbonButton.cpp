#include "ui/RibbonButton.h"

#include "ui/Ribbon.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int CaptionMargin = 3;
constexpr int CaptionLines = 2;
constexpr qreal CaptionStep = 0.5;
constexpr int CaptionFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;

} // namespace

RibbonButton::RibbonButton(const QString &caption, const QIcon &picture, int width, QWidget *parent)
    : QAbstractButton(parent)
    , m_width(width)
    , m_captionPointSize(Ribbon::ButtonPointSize) {
    setText(caption);
    setIcon(picture);
    setIconSize(QSize(PictureSize, PictureSize));
    setAccessibleName(caption);
    setFixedSize(width, Height);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFont(Ribbon::ribbonFont(Ribbon::ButtonPointSize));
}

QSize RibbonButton::sizeHint() const {
    return QSize(m_width, Height);
}

QRect RibbonButton::pictureRect() const {
    return QRect((width() - PictureSize) / 2, 1, PictureSize, PictureSize);
}

QRect RibbonButton::captionRect() const {
    const int top = pictureRect().bottom() + 1;
    return QRect(CaptionMargin, top, width() - 2 * CaptionMargin, height() - top - 1);
}

QFont RibbonButton::captionFont() const {
    QFont result = font();
    result.setPointSizeF(m_captionPointSize);
    return result;
}

void RibbonButton::setCaptionPointSize(qreal pointSize) {
    if (qFuzzyCompare(pointSize, m_captionPointSize))
        return;
    m_captionPointSize = pointSize;
    update();
}

bool RibbonButton::captionFits(const QFont &font) const {
    const QFontMetrics metrics(font);
    const QRect room = captionRect();
    const QRect needed = metrics.boundingRect(
        QRect(0, 0, room.width(), CaptionLines * 4 * metrics.lineSpacing()), CaptionFlags, text());
    return needed.width() <= room.width() && needed.height() <= room.height() &&
           needed.height() <= metrics.height() + (CaptionLines - 1) * metrics.lineSpacing();
}

qreal RibbonButton::fittingCaptionSize(const QList<RibbonButton *> &buttons, qreal largest) {
    qreal size = largest;
    for (const RibbonButton *button : buttons) {
        QFont font = button->font();
        font.setPointSizeF(size);
        while (size > SmallestCaption && !button->captionFits(font)) {
            size -= CaptionStep;
            font.setPointSizeF(size);
        }
    }
    return size;
}

void RibbonButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Hover and press tint the button with the highlight colour of the palette, so the look
    // follows whatever style the application carries.
    const QColor highlight = palette().color(QPalette::Highlight);
    const bool pressed = isDown() || isChecked();
    const bool hovered = underMouse() || hasFocus();
    if (pressed || hovered) {
        QColor fill = highlight;
        fill.setAlphaF(pressed ? 0.32 : 0.16);
        QColor edge = highlight;
        edge.setAlphaF(pressed ? 0.7 : 0.45);
        painter.setPen(edge);
        painter.setBrush(fill);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&painter, pictureRect(), Qt::AlignCenter, mode);

    painter.setFont(captionFont());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setClipRect(captionRect());
    painter.drawText(captionRect(), CaptionFlags, text());
}
