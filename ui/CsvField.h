#pragma once

#include <QString>

// A text cell as a spreadsheet reads it back: one that begins as a formula would ("=", "+",
// "-", "@", a tab or a carriage return) gets a leading apostrophe so that it is never run, and
// one with a separator, quote or line break is quoted. Cells are separated by semicolons.
inline QString csvField(const QString &text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    QString quoted = text;
    if (!quoted.isEmpty() && formulaStarts.contains(quoted.front()))
        quoted.prepend(QLatin1Char('\''));
    if (!quoted.contains(QLatin1Char(';')) && !quoted.contains(QLatin1Char('"')) &&
        !quoted.contains(QLatin1Char('\n')) && !quoted.contains(QLatin1Char('\r')))
        return quoted;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
