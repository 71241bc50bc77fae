#include "app/SlateClassico.h"

#include "app/SlateStyle.h"

#include <QApplication>
#include <QPalette>

namespace SlateClassico {

namespace {

QPalette slatePalette() {
    QPalette palette;
    const QColor window(0xf1, 0xf2, 0xf4);
    const QColor text(0x26, 0x2b, 0x33);
    const QColor slate(0x4f, 0x66, 0x80);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf6, 0xf7, 0xf9));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0xe9, 0xeb, 0xee));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, slate);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xe3, 0xe5, 0xe8));
    palette.setColor(QPalette::Mid, QColor(0xb8, 0xbe, 0xc6));
    palette.setColor(QPalette::Dark, QColor(0x8a, 0x93, 0x9e));
    palette.setColor(QPalette::Link, slate);
    const QColor disabled(0x98, 0x9e, 0xa6);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace

void apply(QApplication &application) {
    application.setStyle(new SlateStyle);
    application.setPalette(slatePalette());
}

} // namespace SlateClassico
