#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one place where a failure of a command ends: every ribbon button, grid event and
// dialog button runs its work through runCommand, which catches whatever was thrown and
// shows it as the application's default handler does. Nothing crosses the event loop.
namespace Command {

// Runs `work`; returns false when it failed (the error has been shown).
bool run(const std::function<void()> &work);

// The application's title, which every message box of the program carries; until it is set,
// the application's display name.
void setTitle(const QString &title);
QString title();

// The message box of the default handler: error icon, the application's title, and a full
// stop added when the last character's code is above that of ".".
void showError(const QString &message);
QString withFullStop(const QString &message);

} // namespace Command
