#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTranslator;

// What the program sets up before it makes its first window, whatever the desktop's language:
// the icon of its windows, the title of its message boxes, the Polish locale for dates, numbers and
// the calendar pop-ups, and Qt's own texts (context menus, standard buttons, Qt's dialogs) in
// Polish.
void prepareApplication(const QString &programFolder);

// Where Qt's Polish catalogues are looked for: the system's own folder, then "translations"
// beside the program, which the build fills for systems that have none.
QStringList translationFolders(const QString &programFolder);

// Installs each of Qt's Polish catalogues from the first of `folders` that holds it and returns
// the translators installed (the application owns them).
QList<QTranslator *> installQtTranslations(const QStringList &folders);
