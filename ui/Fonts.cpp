#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QHash>

bool hasFontFamily(const QString &family) {
    static QHash<QString, bool> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return *found;
    // Only the installed families: asking the font configuration for a family's substitutes
    // runs all of its rules, a slow search each time, and a substitute is not the family asked
    // for.
    const bool has = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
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
