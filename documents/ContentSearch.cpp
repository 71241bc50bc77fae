#include "documents/ContentSearch.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/SqliteDriver.h"
#include "documents/PolishFold.h"

#include <algorithm>

namespace {

// The document bases are always files beside the program, whatever holds the staff data; their
// full-text index is SQLite's own. Null for a base not open as such a file.
sqlite3 *fileOf(const Connection *connection) {
    const auto *file = dynamic_cast<const SqliteDriver *>(connection->driver());
    return file ? file->handle() : nullptr;
}

} // namespace

ContentSearch::ContentSearch(std::vector<Base> bases)
    : m_bases(std::move(bases))
    , m_indexed(m_bases.size(), false)
    , m_readers(m_bases.size()) {}

void ContentSearch::checkIndexes() {
    for (size_t i = 0; i < m_bases.size(); ++i) {
        sqlite3 *file = fileOf(m_bases[i].connection);
        m_readers[i].reset();
        m_indexed[i] = file && ContentIndex::state(file) == ContentIndex::State::Ready;
        if (m_indexed[i])
            m_readers[i] = readerOf(i, file);
    }
}

// A damaged index (a table of it gone, its rows spoilt) leaves its base to the search by names,
// as a missing one does; the other bases keep theirs.
std::unique_ptr<ContentIndex::Reader> ContentSearch::readerOf(size_t base, sqlite3 *file) {
    try {
        return std::make_unique<ContentIndex::Reader>(file);
    } catch (const DbError &) {
        m_indexed[base] = false;
        return nullptr;
    }
}

QString ContentSearch::notice() const {
    QStringList titles;
    for (size_t i = 0; i < m_bases.size(); ++i) {
        if (m_bases[i].connection->isConnected() && !m_indexed[i])
            titles << m_bases[i].title;
    }
    if (titles.isEmpty())
        return QString();
    return QStringLiteral("%1: brak aktualnego indeksu treści, szukam tylko w nazwach dokumentów.")
        .arg(titles.join(QStringLiteral(", ")));
}

std::vector<ContentSearch::Result> ContentSearch::find(const QString &text, int limit,
                                                       Snippets snippets) {
    const QStringList words = searchWords(text);
    struct Ranked {
        bool inName;
        Result result;
    };
    std::vector<Ranked> ranked;
    for (size_t i = 0; i < m_bases.size(); ++i) {
        const Connection *connection = m_bases[i].connection;
        sqlite3 *file = fileOf(connection);
        if (!file)
            continue;
        // The base's file was opened again since the indexes were looked at.
        if (m_indexed[i] && (!m_readers[i] || m_readers[i]->file() != file))
            m_readers[i] = readerOf(i, file);
        std::vector<ContentIndex::Hit> hits;
        try {
            if (m_indexed[i])
                hits = m_readers[i]->search(words, limit);
        } catch (const DbError &) {
            m_indexed[i] = false;
            m_readers[i].reset();
        }
        // A base that cannot be read even by names (an emptied file) gives nothing.
        try {
            if (!m_indexed[i])
                hits = ContentIndex::searchNames(file, words, limit);
        } catch (const DbError &) {
            continue;
        }
        for (const ContentIndex::Hit &hit : hits)
            ranked.push_back(
                {!m_indexed[i] || ContentIndex::matchesAll(hit.nazwa, words), {int(i), hit}});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.inName != b.inName)
            return a.inName;
        return a.result.hit.score < b.result.hit.score;
    });
    std::vector<Result> results;
    for (size_t i = 0; i < ranked.size() && int(i) < limit; ++i) {
        results.push_back(std::move(ranked[i].result));
        if (snippets == Snippets::Now)
            results.back().hit.snippet = ContentIndex::snippet(results.back().hit.text, words);
    }
    return results;
}
