#pragma once

#include <QString>

class QApplication;

// "Slate Classico", the program's own look: the Fusion style with a slate palette and the
// style sheet that the program carries as a resource.
namespace SlateClassico {

QString styleSheetResource();

// Applies the look to the whole application. Throws naming the style when its sheet cannot be
// read; the application then keeps its standard look.
void apply(QApplication &application, const QString &styleSheet = styleSheetResource());

} // namespace SlateClassico
