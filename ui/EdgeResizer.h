#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// Lets a frameless window be resized from its edges and corners as a framed one is: near an
// edge the pointer takes the resize shape, and a press there hands the window to the window
// system to resize. A maximised or full-screen window keeps its size.
class EdgeResizer : public QObject {
    Q_OBJECT
public:
    // How near an edge, in the window's own pixels, the pointer resizes.
    static constexpr int Margin = 5;

    explicit EdgeResizer(QWidget *window);

    // The edges that a point inside a window of `size` is near (none inside the body).
    static Qt::Edges edgesAt(const QSize &size, const QPoint &position, int margin = Margin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindowHandle();
    bool resizable() const;
    void showShape(Qt::Edges edges);

    QWidget *m_window;
    QPointer<QObject> m_handle;
    bool m_shaped = false;
};
