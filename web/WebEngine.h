#pragma once

#include <QString>

// What the program does about the browser engine as a whole, before and while it starts.
namespace WebEngine {

// Runs before the application object exists. The engine shares its graphics context with the
// windows; and it refuses to start as root inside its sandbox, so under an effective user id of
// root (containers, build machines) it runs without the sandbox and one warning line says so.
void prepareProcess();
// The root decision for a given effective user id; true when the sandbox was turned off.
bool disableSandboxFor(unsigned effectiveUser);

// Why the browser cannot start in this installation (the engine is not built in, or its helper
// program or resource files are missing), as a short Polish text; empty when it can start. The
// engine itself would end the whole program on a missing file, so the view asks first.
QString startProblem();

} // namespace WebEngine
