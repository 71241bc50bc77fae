#pragma once

#include <QProcess>

// Waits until `process` has ended, at most `ms` milliseconds. Unlike QProcess::waitForFinished
// alone, it holds for a process whose end the event loop has already seen: waitForFinished
// answers false for a process that is no longer running, which on a fast machine is the usual
// case once a test has spun the loop while the child was at work.
inline bool finishedWithin(QProcess &process, int ms) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
}
