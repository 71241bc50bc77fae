#include "rules/PolishOrder.h"

#include <QCollator>

namespace PolishOrder {

int compare(const QString &a, const QString &b) {
    static const QCollator collator = [] {
        QCollator polish{QLocale(QLocale::Polish, QLocale::Poland)};
        polish.setCaseSensitivity(Qt::CaseInsensitive);
        return polish;
    }();
    return collator.compare(a, b);
}

} // namespace PolishOrder
