#pragma once

#include "data/Driver.h"
#include "data/ServerAddress.h"

#include <memory>

// The two engines: a database file and a database server.
std::unique_ptr<Driver> makeFileDriver(const QString &path);
std::unique_ptr<Driver> makeServerDriver(const ServerAddress &address);
