#pragma once

#include <QSize>

class QScreen;
class QWidget;

// The room a top-level window has on `screen`: the screen's available area less the window's
// frame, or less a title bar before the window manager has told the frame.
QSize roomOnScreen(const QWidget *window, const QScreen *screen);

// Shrinks `window` to the room it has on its screen and puts it in the middle of that screen.
void fitAndCentreOnScreen(QWidget *window);
