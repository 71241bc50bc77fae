#pragma once

#include <QFont>
#include <QString>

// Whether the system has the font family installed. The answer is kept for the run: the pages
// ask for the same few families many times while the program starts.
bool hasFontFamily(const QString &family);

// `base` with the given family, where the system has it, at the given pixel height. The pages
// and dialogs name fonts of the office desktop; elsewhere the base family stays.
QFont fontOf(const QString &family, int pixelSize, const QFont &base);
