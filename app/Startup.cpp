#include "app/Startup.h"

#include "config.h"
#include "ui/Command.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void prepareApplication(const QString &programFolder) {
    // Not the application's display name: the desktop would append it to every window's title.
    Command::setTitle(QStringLiteral("Kompendor BHP 2019"));
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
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
