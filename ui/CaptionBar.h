#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The caption bar of a window that has no frame of its own: the title, and the minimise,
// maximise/restore and close buttons acting on the window it sits in. A double click toggles
// maximised; dragging moves the window while it is restored.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QToolButton *captionButton(const QString &name, const QString &caption);
    void updateMaximizeButton();

    QLabel *m_title;
    QToolButton *m_minimize;
    QToolButton *m_maximize;
    QToolButton *m_close;
    QWidget *m_watchedWindow = nullptr;
};
