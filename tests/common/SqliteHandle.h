#pragma once

#include "data/Connection.h"
#include "data/SqliteDriver.h"

// The SQLite handle under a connection to a database file, for tests that watch what reaches
// the file.
inline sqlite3 *sqliteHandle(Connection *connection) {
    connection->connect();
    return static_cast<SqliteDriver *>(connection->driver())->handle();
}
