#include "ui/RibbonButton.h"

#include "ui/Ribbon.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr qreal SmallestCaption = 7.0;
constexpr int CaptionMargin = 3;

} // namespace

RibbonButton::RibbonButton(const QString &caption, const QIcon &picture, int width, QWidget *parent)
    : QAbstractButton(parent)
    , m_width(width) {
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

QFont RibbonButton::captionFont() const {
    QFont result = font();
    const int room = width() - 2 * CaptionMargin;
    while (QFontMetrics(result).horizontalAdvance(text()) > room &&
           result.pointSizeF() > SmallestCaption)
        result.setPointSizeF(result.pointSizeF() - 0.5);
    return result;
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

    const QRect pictureRect((width() - PictureSize) / 2, 2, PictureSize, PictureSize);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&painter, pictureRect, Qt::AlignCenter, mode);

    const QFont font = captionFont();
    painter.setFont(font);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRect captionRect(CaptionMargin, pictureRect.bottom() + 1, width() - 2 * CaptionMargin,
                            height() - pictureRect.bottom() - 2);
    const QString caption =
        QFontMetrics(font).elidedText(text(), Qt::ElideRight, captionRect.width());
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignVCenter, caption);
}
