#pragma once

#include <QString>

#include <functional>

class Driver;

// Copies the local staff file into an empty server database in one transaction: the schema
// where the database has none yet, every row with its key, each table's key numbering set past
// its largest key, then the row count and a checksum of every table compared with the file's.
// A database that holds a row already is refused; any failure rolls everything back, so the
// server stays as empty as it was. The file is only read.
class ServerTransfer {
public:
    // Rows copied so far of all rows; false stops the transfer (rolled back).
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    ServerTransfer(QString file, Driver &server);

    // Throws a DbError with a Polish reason.
    void run(const Progress &progress = {});

private:
    QString m_file;
    Driver &m_server;
};
