#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QHash>

bool hasFontFamily(const QString &family) {
    static QHash<QString, bool> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return *found;
    const bool has = QFontDatabase::hasFamily(family);
    known.insert(family, has);
    return has;
}

QFont fontOf(const QString &family, int pixelSize, const QFont &base) {
    QFont font = base;
    if (hasFontFamily(family))
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    return font;
}
