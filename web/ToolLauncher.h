#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Starts the desktop's notepad and calculator. Every start is a new, independent process that the
// program neither watches nor waits for.
//
// On Windows the notepad is "notepad.exe" in the Windows folder and the calculator "calc.exe" in
// the system folder, opened through the shell. Elsewhere a tool is the first of candidates() found
// on PATH: the desktops' own simple tools first (GNOME, then KDE, Xfce, MATE, Cinnamon), then the
// stand-alone ones.
class ToolLauncher {
public:
    enum class Tool { Notepad, Calculator };

    static QStringList candidates(Tool tool);
    // A folder and a file name with one separator between them; the bare name when the folder
    // is unknown (empty), which the shell then looks up on its own.
    static QString windowsPath(const QString &folder, const QString &fileName);

    // Starts the tool for the owner window; returns what to tell the user when nothing could be
    // started, else empty text.
    static QString start(Tool tool, QWidget *owner);
};
