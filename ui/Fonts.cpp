#include "ui/Fonts.h"

#include <QFontDatabase>

QFont fontOf(const QString &family, int pixelSize, const QFont &base) {
    QFont font = base;
    if (QFontDatabase::hasFamily(family))
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    return font;
}
