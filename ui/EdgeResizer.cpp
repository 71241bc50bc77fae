#include "ui/EdgeResizer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

EdgeResizer::EdgeResizer(QWidget *window)
    : QObject(window)
    , m_window(window) {
    m_window->installEventFilter(this);
    watchWindowHandle();
}

Qt::Edges EdgeResizer::edgesAt(const QSize &size, const QPoint &position, int margin) {
    Qt::Edges edges;
    if (position.x() < margin)
        edges |= Qt::LeftEdge;
    else if (position.x() >= size.width() - margin)
        edges |= Qt::RightEdge;
    if (position.y() < margin)
        edges |= Qt::TopEdge;
    else if (position.y() >= size.height() - margin)
        edges |= Qt::BottomEdge;
    return edges;
}

// The window handle sees every pointer event of the window before the widget under the
// pointer does; it is made, and made again, after this object.
void EdgeResizer::watchWindowHandle() {
    QWindow *handle = m_window->windowHandle();
    if (!handle || handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    handle->installEventFilter(this);
}

bool EdgeResizer::resizable() const {
    return !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
           m_window->minimumSize() != m_window->maximumSize();
}

void EdgeResizer::showShape(Qt::Edges edges) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;
    if (edges) {
        m_window->setCursor(shape);
        m_shaped = true;
    } else if (m_shaped) {
        m_window->unsetCursor();
        m_shaped = false;
    }
}

bool EdgeResizer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            watchWindowHandle();
        return false;
    }
    if (watched != m_handle)
        return false;
    if (event->type() == QEvent::MouseMove) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == Qt::NoButton)
            showShape(resizable() ? edgesAt(m_window->size(), mouse->position().toPoint())
                                  : Qt::Edges());
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = edgesAt(m_window->size(), mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && edges && resizable())
            return m_handle && static_cast<QWindow *>(m_handle.data())->startSystemResize(edges);
    } else if (event->type() == QEvent::Leave) {
        showShape({});
    }
    return false;
}
