#include "app/Startup.h"

#include "app/PolishTexts.h"
#include "config.h"
#include "ui/Command.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void prepareApplication(const QString &programFolder) {
    // Not the application's display name: the desktop would append it to every window's title.
    Command::setTitle(QStringLiteral("Kompendor BHP 2019"));
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/kompendor.svg")));
    installQtTranslations(translationFolders(programFolder));
}

QStringList translationFolders(const QString &programFolder) {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(programFolder).filePath(QStringLiteral("translations"))};
}

QList<QTranslator *> installQtTranslations(const QStringList &folders) {
    QStringList catalogues{QStringLiteral("qtbase")};
    if (WITH_WEBENGINE)
        catalogues.append(QStringLiteral("qtwebengine"));
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QList<QTranslator *> installed;
    // First, so that it is asked last: only for what Qt's catalogues lack.
    auto *own = new PolishTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(own);
    installed.append(own);
    for (const QString &catalogue : catalogues) {
        for (const QString &folder : folders) {
            auto *translator = new QTranslator(QCoreApplication::instance());
            if (translator->load(polish, catalogue, QStringLiteral("_"), folder) &&
                QCoreApplication::installTranslator(translator)) {
                installed.append(translator);
                break;
            }
            delete translator;
        }
    }
    return installed;
}
