#pragma once

#include "documents/ContentIndex.h"

#include <QString>
#include <QStringList>

#include <vector>

class Connection;

// Searches the names and texts of several document bases at once through their full-text
// indexes; a base whose index is missing or out of date is searched by its names alone. The
// search dialog asks it on every change of the search text.
class ContentSearch {
public:
    struct Base {
        // How the one line about a base searched by names alone calls it.
        QString title;
        Connection *connection;
    };
    struct Result {
        int base;
        ContentIndex::Hit hit;
    };

    explicit ContentSearch(std::vector<Base> bases);

    const std::vector<Base> &bases() const { return m_bases; }

    // Looks again which bases have an index made from their present rows.
    void checkIndexes();
    // One line naming the bases searched by names alone; empty when every base has its index.
    QString notice() const;

    // The documents that hold every word of `text`, at most `limit`: those whose name holds
    // them all first, then the rest, each group best first.
    std::vector<Result> find(const QString &text, int limit) const;

private:
    std::vector<Base> m_bases;
    std::vector<bool> m_indexed;
};
