#pragma once

#include "documents/ContentIndex.h"

#include <QString>
#include <QStringList>

#include <memory>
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

    // Looks again which bases have an index made from their present rows, and makes ready to
    // read them. Throws DbError.
    void checkIndexes();
    // One line naming the bases searched by names alone; empty when every base has its index.
    QString notice() const;

    // Whether `find` works out the snippets of its results, or leaves that to a list that
    // shows a few of them at a time (`ContentIndex::snippet` of the hit's text and the search
    // words).
    enum class Snippets { Now, Later };

    // The documents that hold every word of `text`, at most `limit`: those whose name holds
    // them all first, then the rest, each group best first. Throws DbError.
    std::vector<Result> find(const QString &text, int limit, Snippets snippets = Snippets::Now);

private:
    std::unique_ptr<ContentIndex::Reader> readerOf(size_t base, sqlite3 *file);

    std::vector<Base> m_bases;
    std::vector<bool> m_indexed;
    // The reader of each base searched through its index, for the file open when it was made.
    std::vector<std::unique_ptr<ContentIndex::Reader>> m_readers;
};
