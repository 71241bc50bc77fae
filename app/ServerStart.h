#pragma once

#include "data/ServerAddress.h"

#include <QString>

#include <optional>

class Connection;
class QSettings;
class QWidget;

// The section [baza] of `kompendor.ini`: where the staff register, the personnel files and the
// contractors live. `rodzaj=sqlite` (the default) keeps them in the local file; `postgresql`
// puts them on a server named by `host`, `port`, `baza`, `uzytkownik` and `sslmode`. The INI
// file holds no password.
struct StoreChoice {
    std::optional<ServerAddress> server; // none: the local file
    QString problem;                     // a Polish reason why the section cannot be used

    static StoreChoice fromIniFile(const QString &path);
    // The settings of the section [baza] that `ini` is in, whatever its kind; the port 0 when
    // it is missing or no number.
    static ServerAddress sectionAddress(const QSettings &ini);
};

// Asks for the server's password in a Polish dialog; the answer stays in memory. Empty when
// the user gives up.
QString askServerPassword(const ServerAddress &address, const QString &reason, QWidget *parent);

// Connects to the server and brings its schema up to the program's; false after one Polish
// message naming the host, the database and the server's reason. Touches no local file.
bool connectServer(Connection &connection);

// The message for a server that cannot be used.
QString serverProblem(const ServerAddress &address, const QString &reason);

// Copies the local staff file to the server at `address` with a progress window; false after a
// Polish message saying why not (the server's database then stays empty).
bool transferWithProgress(const QString &file, ServerAddress address, QWidget *parent);

// `kompendor --przenies-na-serwer`: copies the local staff file to the server of the INI file;
// the exit status of the program.
int transferToServer(const QString &dataFolder, QWidget *parent);
