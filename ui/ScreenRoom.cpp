#include "ui/ScreenRoom.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

QSize roomOnScreen(const QWidget *window, const QScreen *screen) {
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return screen->availableGeometry().size().shrunkBy(frame);
}

void fitAndCentreOnScreen(QWidget *window) {
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    window->resize(window->size().boundedTo(roomOnScreen(window, screen)));
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
