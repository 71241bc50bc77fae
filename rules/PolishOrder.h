#pragma once

#include <QString>

// The order of names as a Polish reader expects it: "Ł" after "L" and before "M", "Ś" after
// "S", letters before case. Every list of people that the program sorts itself uses it.
namespace PolishOrder {

// Below, equal to or above 0 as `a` sorts before, with or after `b`.
int compare(const QString &a, const QString &b);
inline bool less(const QString &a, const QString &b) {
    return compare(a, b) < 0;
}

} // namespace PolishOrder
