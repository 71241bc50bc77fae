#pragma once

#include <QFileDialog>

// Qt's own file dialog as the program shows it: sizes and dates in the list formatted in Polish,
// whatever locale the desktop runs under (Qt's dialog formats them by the system's locale).
class FileDialog : public QFileDialog {
    Q_OBJECT
public:
    FileDialog(QWidget *parent, const QString &caption, const QString &folder,
               const QString &filter = QString());

    // The path of an existing file chosen to open, or empty when cancelled.
    static QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                const QString &filter = QString());
    // The path chosen to save to, or empty when cancelled.
    static QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                const QString &filter = QString());
};
