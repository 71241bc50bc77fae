#pragma once

#include "data/DbError.h"

#include <QString>

#include <functional>

// The message of the DbError that `work` throws; empty when it throws none.
inline QString errorOf(const std::function<void()> &work) {
    try {
        work();
    } catch (const DbError &error) {
        return error.message();
    }
    return QString();
}
