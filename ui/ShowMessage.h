#pragma once

#include <QString>

// A short message of the staff register in a plain box (no icon, the application's title,
// one OK button) over the active window.
void showMessage(const QString &text);
