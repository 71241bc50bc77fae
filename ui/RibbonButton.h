#pragma once

#include <QAbstractButton>

// A large ribbon button: an 80 × 80 picture above its caption, 107 pixels high and as wide as
// its page wants it. The caption is drawn in the ribbon's button font, wrapped to a second line
// where one is not enough, and at the size its page gives all its buttons (see Ribbon).
class RibbonButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int Height = 107;
    static constexpr int PictureSize = 80;
    static constexpr qreal SmallestCaption = 7.0;

    RibbonButton(const QString &caption, const QIcon &picture, int width,
                 QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The font the caption is drawn in: the button's font at the caption's point size.
    QFont captionFont() const;
    qreal captionPointSize() const { return m_captionPointSize; }
    void setCaptionPointSize(qreal pointSize);
    // Whether the whole caption shows in `font`, on one line or wrapped to two.
    bool captionFits(const QFont &font) const;

    // The largest size, from `largest` down to the smallest caption size, at which every caption
    // of `buttons` shows whole.
    static qreal fittingCaptionSize(const QList<RibbonButton *> &buttons, qreal largest);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect pictureRect() const;
    QRect captionRect() const;

    int m_width;
    qreal m_captionPointSize;
};
