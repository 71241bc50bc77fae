#include "documents/DocumentOpener.h"

#include "ui/Command.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

constexpr int NotStarted = -1;
constexpr int Crashed = -2;

// What the user is told when the opener ended with `exitCode` on `path`.
QString failureMessage(const QString &path, int exitCode) {
    QString reason;
    switch (exitCode) {
    case NotStarted:
        reason = QStringLiteral("w systemie nie ma programu xdg-open z pakietu xdg-utils");
        break;
    case 2:
        reason = QStringLiteral("plik nie istnieje");
        break;
    case 3:
        reason = QStringLiteral("w systemie nie ma programu, który otwiera pliki tego typu");
        break;
    case 4:
        reason = QStringLiteral("program do plików tego typu został uruchomiony, ale zgłosił błąd");
        break;
    case 5:
        reason = QStringLiteral("brak uprawnień do odczytu pliku");
        break;
    default:
        reason = QStringLiteral("program otwierający pliki zgłosił błąd");
        break;
    }
    return QStringLiteral("Nie mogę otworzyć dokumentu „%1”: %2").arg(path, reason);
}

} // namespace

DocumentOpener::DocumentOpener(QObject *parent)
    : QObject(parent) {
    setObjectName(QStringLiteral("DocumentOpener"));
}

DocumentOpener::~DocumentOpener() {
    for (QProcess *opener : findChildren<QProcess *>()) {
        opener->disconnect(this);
        opener->kill();
        opener->waitForFinished();
    }
}

void DocumentOpener::open(const QString &path) {
    const QUrl url = QUrl::fromLocalFile(path);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's own opener, whose exit status tells whether an application took the file:
    // 0 it did, 2 no such file, 3 nothing opens files of this type, 4 the application found for
    // the type failed, 5 the file cannot be read.
    auto *opener = new QProcess(this);
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(opener, &QProcess::finished, this,
            [opener, path](int exitCode, QProcess::ExitStatus status) {
                opener->deleteLater();
                if (status == QProcess::NormalExit && exitCode == 0)
                    return;
                Command::showError(
                    failureMessage(path, status == QProcess::NormalExit ? exitCode : Crashed));
            });
    connect(opener, &QProcess::errorOccurred, this, [opener, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        Command::showError(failureMessage(path, NotStarted));
    });
    opener->start();
#else
    if (!QDesktopServices::openUrl(url))
        Command::showError(failureMessage(path, 4));
#endif
}
