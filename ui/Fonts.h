#pragma once

#include <QFont>
#include <QString>

// `base` with the given family, where the system has it, at the given pixel height. The pages
// and dialogs name fonts of the office desktop; elsewhere the base family stays.
QFont fontOf(const QString &family, int pixelSize, const QFont &base);
