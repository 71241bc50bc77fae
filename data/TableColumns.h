#pragma once

#include "data/Driver.h"

#include <algorithm>

// Whether a table has a column, as the driver reports it: a file and a server answer alike, and
// a table that is not there has none.
inline bool hasColumn(Driver &driver, const QString &table, const QString &column) {
    const std::vector<TableColumn> columns = driver.tableColumns(table);
    return std::any_of(columns.begin(), columns.end(), [&](const TableColumn &candidate) {
        return candidate.name.compare(column, Qt::CaseInsensitive) == 0;
    });
}
