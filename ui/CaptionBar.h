#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

// The caption bar of a window that has no frame of its own: the title, and the minimise,
// maximise/restore and close buttons acting on the window it sits in. A double click toggles
// maximised; dragging past the drag distance moves the window while it is restored. The
// maximise button shows the state the window is really in: a window whose maximising no window
// manager granted still shows the maximise symbol.
class CaptionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 28;

    explicit CaptionBar(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    QToolButton *minimizeButton() const { return m_minimize; }
    QToolButton *maximizeButton() const { return m_maximize; }
    QToolButton *closeButton() const { return m_close; }

    // Maximised becomes restored and back, as the maximise button and a double click do.
    void toggleMaximized();
    // Whether the window is maximised and fills its screen's available area.
    bool isWindowMaximized() const;

signals:
    // A drag on the bar handed the window to the window system to move.
    void windowMoveStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QToolButton *captionButton(const QString &name, const QString &caption);
    void updateMaximizeButton();

    QLabel *m_title;
    QToolButton *m_minimize;
    QToolButton *m_maximize;
    QToolButton *m_close;
    QWidget *m_watchedWindow = nullptr;
    // Where the left button went down, while a drag from there may still start a move.
    std::optional<QPointF> m_dragFrom;
};
