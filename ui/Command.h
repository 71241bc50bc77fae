#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// The one place where a failure of a command ends: every ribbon button, grid event and
// dialog button runs its work through runCommand, which catches whatever was thrown and
// shows it as the application's default handler does. Nothing crosses the event loop.
namespace Command {

// Runs `work`; returns false when it failed (the error has been shown).
bool run(const std::function<void()> &work);
// Runs `work` as run() does, for what only follows the user about (a list moving to another
// row, a panel following the current record): it is not a command of its own, so it ends no
// offer that lasts until the next command.
bool runAside(const std::function<void()> &work);

// Calls `started` whenever the user starts a command through run(), not when a command runs
// another inside it; stops when `context` is destroyed.
void watchStarts(QObject *context, std::function<void()> started);

// The application's title, which every message box of the program carries; until it is set,
// the application's display name.
void setTitle(const QString &title);
QString title();

// The message box of the default handler: error icon, the application's title, and a full
// stop added when the last character's code is above that of ".".
void showError(const QString &message);
QString withFullStop(const QString &message);

} // namespace Command
