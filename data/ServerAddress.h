#pragma once

#include <QString>

#include <functional>
#include <memory>

// Where a database server is and who logs in. No password: libpq finds it in ~/.pgpass, in
// PGPASSFILE or through PGSERVICE, and when none gives one the server asks for, `askPassword`
// asks the user (given the server's reason); the answer lives only in the driver's memory.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslmode;
    // Empty answer: the user gave up.
    std::function<QString(const QString &reason)> askPassword;
    // The password the user typed, shared by the connections made from this address so that
    // it is asked once a run; held in memory only.
    std::shared_ptr<QString> password = std::make_shared<QString>();

    // "host/database", as the user knows the server.
    QString label() const;
};
