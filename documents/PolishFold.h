#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Folds text for searching as a Polish user types: letters in small case and without their
// diacritics, "ł" as "l" included, so "lodz", "łódź" and "ŁÓDŹ" all read "lodz". Each letter
// folds to exactly one character, so a folded word is as long as the word it came from.
QString polishFold(QStringView text);
// One character folded the same way.
QChar polishFold(QChar c);

// The folded words of a search text: runs of letters and digits; every other character, the
// marks of a full-text query among them, only separates words.
QStringList searchWords(QStringView text);
