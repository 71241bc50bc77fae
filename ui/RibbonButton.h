#pragma once

#include <QAbstractButton>

// A large ribbon button: an 80 × 80 picture above a one-line caption, 107 pixels high and as
// wide as its page wants it. The caption is drawn in the ribbon's button font; a caption wider
// than the button is drawn smaller rather than cut.
class RibbonButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int Height = 107;
    static constexpr int PictureSize = 80;

    RibbonButton(const QString &caption, const QIcon &picture, int width,
                 QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont captionFont() const;

    int m_width;
};
