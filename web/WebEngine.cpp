#include "web/WebEngine.h"

#include "config.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#if WITH_WEBENGINE
namespace {

// The places the engine looks in, in its own order: only the one that an environment variable
// names, when it is set.
QStringList places(const char *variable, const QStringList &defaults) {
    const QString fromEnvironment = qEnvironmentVariable(variable);
    return fromEnvironment.isEmpty() ? defaults : QStringList{fromEnvironment};
}

QString firstExisting(const QStringList &paths) {
    for (const QString &path : paths) {
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace
#endif

void WebEngine::prepareProcess() {
#if WITH_WEBENGINE
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef Q_OS_UNIX
    disableSandboxFor(geteuid());
#endif
#endif
}

bool WebEngine::disableSandboxFor(unsigned effectiveUser) {
    if (effectiveUser != 0)
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qWarning().noquote() << QStringLiteral(
        "Uwaga: program działa jako root, więc przeglądarka strony WWW działa bez piaskownicy.");
    return true;
}

QString WebEngine::startProblem() {
#if WITH_WEBENGINE
#ifdef Q_OS_WIN
    const QString helper = QStringLiteral("QtWebEngineProcess.exe");
#else
    const QString helper = QStringLiteral("QtWebEngineProcess");
#endif
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList helpers =
        places("QTWEBENGINEPROCESS_PATH",
               {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u'/' + helper,
                QLibraryInfo::path(QLibraryInfo::BinariesPath) + u'/' + helper,
                programFolder + u'/' + helper});
    if (firstExisting(helpers).isEmpty()) {
        return QStringLiteral("Nie można uruchomić przeglądarki: brak programu %1.")
            .arg(QDir::toNativeSeparators(helpers.first()));
    }

    const QString data = QLibraryInfo::path(QLibraryInfo::DataPath);
    const QStringList folders =
        places("QTWEBENGINE_RESOURCES_PATH",
               {data + QStringLiteral("/resources"), data, programFolder,
                QDir::homePath() + QStringLiteral("/.") + QCoreApplication::applicationName()});
    QStringList resources;
    for (const QString &folder : folders)
        resources.append(folder + QStringLiteral("/qtwebengine_resources.pak"));
    if (firstExisting(resources).isEmpty()) {
        return QStringLiteral("Nie można uruchomić przeglądarki: brak pliku %1.")
            .arg(QDir::toNativeSeparators(resources.first()));
    }
    return {};
#else
    return QStringLiteral("Ta wersja programu nie ma wbudowanej przeglądarki.");
#endif
}
