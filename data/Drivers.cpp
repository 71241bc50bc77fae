#include "data/Drivers.h"

#include "data/PgDriver.h"
#include "data/SqliteDriver.h"

std::unique_ptr<Driver> makeFileDriver(const QString &path) {
    return std::make_unique<SqliteDriver>(path);
}

std::unique_ptr<Driver> makeServerDriver(const ServerAddress &address) {
    return std::make_unique<PgDriver>(address);
}

QString ServerAddress::label() const {
    return host + u'/' + database;
}
