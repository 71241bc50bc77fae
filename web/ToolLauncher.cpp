#include "web/ToolLauncher.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The folder as Windows reports it, followed by one backslash; empty when it reports none.
QString windowsFolder(UINT(WINAPI *lookUp)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH + 1];
    const UINT length = lookUp(buffer, MAX_PATH);
    if (length == 0 || length > MAX_PATH)
        return {};
    return QString::fromWCharArray(buffer, int(length)) + u'\\';
}
#endif

#ifndef Q_OS_WIN
QString noTool(ToolLauncher::Tool tool) {
    const QString what = tool == ToolLauncher::Tool::Notepad ? QStringLiteral("edytora tekstu")
                                                             : QStringLiteral("kalkulatora");
    return QStringLiteral("Nie znalazłem %1. Szukałem programów: %2.")
        .arg(what, ToolLauncher::candidates(tool).join(QStringLiteral(", ")));
}
#endif

QString notStarted(const QString &program) {
    return QStringLiteral("Nie udało się uruchomić programu %1.")
        .arg(QDir::toNativeSeparators(program));
}

} // namespace

QStringList ToolLauncher::candidates(Tool tool) {
    if (tool == Tool::Notepad) {
        return {QStringLiteral("gnome-text-editor"),
                QStringLiteral("gedit"),
                QStringLiteral("kwrite"),
                QStringLiteral("kate"),
                QStringLiteral("mousepad"),
                QStringLiteral("pluma"),
                QStringLiteral("xed"),
                QStringLiteral("featherpad"),
                QStringLiteral("leafpad")};
    }
    return {QStringLiteral("gnome-calculator"),
            QStringLiteral("kcalc"),
            QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),
            QStringLiteral("qalculate-gtk"),
            QStringLiteral("qalculate-qt"),
            QStringLiteral("xcalc")};
}

QString ToolLauncher::windowsPath(const QString &folder, const QString &fileName) {
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder + fileName;
    return folder + u'\\' + fileName;
}

QString ToolLauncher::start(Tool tool, QWidget *owner) {
#ifdef Q_OS_WIN
    const QString path =
        tool == Tool::Notepad
            ? windowsPath(windowsFolder(GetWindowsDirectoryW), QStringLiteral("notepad.exe"))
            : windowsPath(windowsFolder(GetSystemDirectoryW), QStringLiteral("calc.exe"));
    const HWND window = owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        window, L"open", reinterpret_cast<LPCWSTR>(path.utf16()), L"", L"", SW_SHOWNORMAL));
    return result > 32 ? QString() : notStarted(path);
#else
    Q_UNUSED(owner);
    for (const QString &name : candidates(tool)) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            continue;
        return QProcess::startDetached(program, {}) ? QString() : notStarted(program);
    }
    return noTool(tool);
#endif
}
