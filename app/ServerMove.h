#pragma once

#include "data/ServerAddress.h"

#include <QString>

class QWidget;

// "Przenieś dane na serwer" from the ribbon of a program working on the local file: asks for
// the server, copies the staff file to it (ServerTransfer), writes the section [baza] of
// kompendor.ini and has the program start again on the server. The local file and its daily
// copies still hold every record; the user is offered to put them away in a folder only they
// can read.
namespace ServerMove {

// What is to happen once the program has closed its files.
struct AfterQuit {
    bool restart = false;
    bool archive = false;
};

// The whole route; `after` says what is to follow the program's end.
void run(const QString &dataFolder, QWidget *parent, AfterQuit &after);

// Once the program has closed its files: puts the local copies away when the user asked for it
// (saying where, or what could not be moved) and starts the program again.
void startAgain(const QString &dataFolder, const AfterQuit &after);

// The section [baza] of the INI file at `path` set to `address`; every other line of the file
// stays as it was, comments too. Empty, or why the file could not be written.
QString writeServerSection(const QString &path, const ServerAddress &address);

// Moves the staff file db/kadrel.db and its copies in kopie/ into a new folder
// "archiwum/kadrel-przed-serwerem-<date>" of the data folder that only the user may open.
// The folder; empty with `problem` set when nothing could be moved, and nothing is then lost.
QString archiveLocalCopies(const QString &dataFolder, QString &problem);

} // namespace ServerMove
