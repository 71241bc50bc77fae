#pragma once

#include <QObject>
#include <QString>

// Hands document files to the desktop, which opens each in the application associated with its
// type; the program does not wait for the application. When the desktop reports that it could
// not open a file (the opener's exit status), one message naming the file says why.
class DocumentOpener : public QObject {
    Q_OBJECT
public:
    explicit DocumentOpener(QObject *parent = nullptr);
    // Ends the openers still running (each waits for its application on some desktops); the
    // applications they started stay open.
    ~DocumentOpener() override;

    void open(const QString &path);
};
