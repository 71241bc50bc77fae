#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

// The full-text index of a document base, kept in the base's own file beside `dokumenty`:
// `tresc` (full-text, the folded name and text of each document under the document's `id`) and
// `tresc_zrodla` (each indexed document's `nazwa` and `patch` as they were when the index was
// made, and its text as written, from which the result lines are cut). The build makes it from
// the documents' plain-text sources; the program only reads it.
namespace ContentIndex {

enum class State { Ready, Missing, Stale };

struct Hit {
    qint64 id = 0;
    QString nazwa;
    QString patch;
    // A few words of the text around the first match, the matched words in <b>, escaped for
    // rich text; empty when only the name matched, or until worked out from `text`.
    QString snippet;
    // The document's text as written; empty for a base searched by its names alone.
    QString text;
    // bm25: the smaller, the better.
    double score = 0;
};

// Replaces the index of the base at `db` with one made from the sources below `sourceRoot`: the
// text of a document is the file of its folder and name with ".txt" in place of its
// extension, read as UTF-8; a document without such a file is indexed by its name alone.
// Throws DbError.
void build(sqlite3 *db, const QString &sourceRoot);

// Whether the base has an index made from the rows it holds now: Missing without one, Stale
// when a document was added, removed or renamed since.
State state(sqlite3 *db);

class Statement;

// One base's index as a search reads it at every key press: the query prepared once, and the
// length of each indexed document held here, so that ranking the finds reads nothing from the
// file beyond the index itself. Made when the search looks at the bases, for one open file.
class Reader {
public:
    // Throws DbError.
    explicit Reader(sqlite3 *db);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    sqlite3 *file() const { return m_db; }

    // The documents whose folded name or text holds a word beginning with each of `words` (all
    // of them), best first by bm25 as FTS5 computes it, a match in the name weighing 50 times one
    // in the text, at most `limit`; ties in the order of the documents' `id`. The hits carry
    // their texts, not yet their snippets. Throws DbError.
    std::vector<Hit> search(const QStringList &words, int limit);

private:
    sqlite3 *m_db;
    std::unique_ptr<Statement> m_query;
    // Each document's `id` and its number of words in the index, in `id` order.
    std::vector<std::pair<qint64, int>> m_lengths;
};

// The same without an index: the documents whose folded name holds a word beginning with each
// of `words`, in name order.
std::vector<Hit> searchNames(sqlite3 *db, const QStringList &words, int limit);

// Whether every one of `words` begins some word of `text` after folding.
bool matchesAll(const QString &text, const QStringList &words);

// A result line: a few words of a document's text around its first word that begins with one
// of the search words, the line ends and runs of blanks as one space, a cut shown as "…";
// `marked` holds the start and length of every such word in it.
struct Snippet {
    QString line;
    std::vector<std::pair<qsizetype, qsizetype>> marked;
};

// The result line of `text` for `words`; empty when no word of the text begins with one.
Snippet snippetLine(const QString &text, const QStringList &words);

// The same line as rich text: escaped, every marked word in <b>.
QString snippet(const QString &text, const QStringList &words);

// A document source's text as its reader sees it: the line marks of the source (headings,
// alignment, small print, list items, signature lines, table bars) taken away.
QString readableText(const QString &source);

} // namespace ContentIndex
