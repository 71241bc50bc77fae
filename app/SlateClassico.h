#pragma once

class QApplication;

// "Slate Classico", the program's own look: the Fusion style with a slate palette, and the few
// parts of the window that it draws in its own way (SlateStyle).
namespace SlateClassico {

// Applies the look to the whole application.
void apply(QApplication &application);

} // namespace SlateClassico
