#include "documents/ContentIndex.h"

#include "data/DbError.h"
#include "documents/PolishFold.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace ContentIndex {

namespace {

[[noreturn]] void fail(sqlite3 *db) {
    throw DbError(QStringLiteral("SQL Error: ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(db);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, const QString &text) {
        if (text.isNull()) {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    void bind(int index, void *pointer, const char *type) {
        sqlite3_bind_pointer(m_stmt, index, pointer, type, nullptr);
    }
    bool step() {
        const int code = sqlite3_step(m_stmt);
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            fail(m_db);
        return code == SQLITE_ROW;
    }
    void reset() { sqlite3_reset(m_stmt); }
    QString text(int column) const {
        if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
            return QString();
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
            sqlite3_column_bytes(m_stmt, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    const unsigned char *blob(int column) const {
        return static_cast<const unsigned char *>(sqlite3_column_blob(m_stmt, column));
    }
    int bytes(int column) const { return sqlite3_column_bytes(m_stmt, column); }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

namespace {

// Words shown before and after the first match in a result line.
constexpr int wordsBefore = 3;
constexpr int wordsAfter = 8;

void exec(sqlite3 *db, const char *sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

struct Span {
    qsizetype start;
    qsizetype end;
};

// The next word of `text` at or after `from`: a run of letters and digits; empty at the end.
Span nextWord(QStringView text, qsizetype from) {
    while (from < text.size() && !text[from].isLetterOrNumber())
        ++from;
    qsizetype end = from;
    while (end < text.size() && text[end].isLetterOrNumber())
        ++end;
    return {from, end};
}

std::vector<Span> wordSpans(QStringView text) {
    std::vector<Span> spans;
    for (Span span = nextWord(text, 0); span.start < span.end; span = nextWord(text, span.end))
        spans.push_back(span);
    return spans;
}

// Whether `word` begins with one of the folded `prefixes` once folded itself.
bool beginsWithAny(QStringView word, const QStringList &prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [word](const QString &prefix) {
        if (prefix.size() > word.size())
            return false;
        for (qsizetype i = 0; i < prefix.size(); ++i) {
            if (polishFold(word[i]) != prefix[i])
                return false;
        }
        return true;
    });
}

// Line ends and runs of blanks read as one space in a result line.
QString oneLine(QStringView text) {
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            line += c;
        else if (!line.endsWith(u' '))
            line += u' ';
    }
    return line;
}

// Each word as a quoted prefix: quotes, stars, minus signs, colons, parentheses and NEAR then
// mean nothing to the full-text query.
QString matchExpression(const QStringList &words) {
    QStringList terms;
    for (const QString &word : words)
        terms << u'"' + QString(word).replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\"*");
    return terms.join(u' ');
}

using Lengths = std::vector<std::pair<qint64, int>>;

// The type under which a search binds its documents' lengths for the ranking function.
constexpr const char *lengthsType = "kompendor-document-lengths";
constexpr const char *rankFunction = "ranga";

// What FTS5's bm25 works out once for a whole query: the average document length and the
// weight of each word by the number of documents holding it.
struct QueryWeights {
    double averageLength = 0;
    std::vector<double> idf;
    std::vector<double> frequency;
};

int countRow(const Fts5ExtensionApi *, Fts5Context *, void *count) {
    ++*static_cast<qint64 *>(count);
    return SQLITE_OK;
}

int weighQuery(const Fts5ExtensionApi *api, Fts5Context *fts, QueryWeights &weights) {
    qint64 rows = 0;
    qint64 tokens = 0;
    int code = api->xRowCount(fts, &rows);
    if (code == SQLITE_OK)
        code = api->xColumnTotalSize(fts, -1, &tokens);
    if (code != SQLITE_OK)
        return code;
    weights.averageLength = double(tokens) / double(rows);
    const int phrases = api->xPhraseCount(fts);
    weights.idf.assign(size_t(phrases), 0);
    weights.frequency.assign(size_t(phrases), 0);
    for (int i = 0; i < phrases; ++i) {
        qint64 hits = 0;
        code = api->xQueryPhrase(fts, i, &hits, countRow);
        if (code != SQLITE_OK)
            return code;
        const double idf = std::log((rows - hits + 0.5) / (hits + 0.5));
        weights.idf[size_t(i)] = idf <= 0.0 ? 1e-6 : idf;
    }
    return SQLITE_OK;
}

// bm25 exactly as FTS5's own function computes it, with the column weights as its arguments
// after the first, but the row's length found in the lengths bound as the first argument: FTS5
// would read it from the file for every row, which costs more than the rest of the ranking.
// Without lengths, or for a row they lack, it reads the file as FTS5 does.
void rank(const Fts5ExtensionApi *api, Fts5Context *fts, sqlite3_context *result, int count,
          sqlite3_value **args) noexcept {
    constexpr double k1 = 1.2;
    constexpr double b = 0.75;
    try {
        auto *weights = static_cast<QueryWeights *>(api->xGetAuxdata(fts, 0));
        if (!weights) {
            auto made = std::make_unique<QueryWeights>();
            int code = weighQuery(api, fts, *made);
            if (code == SQLITE_OK) {
                weights = made.get();
                code = api->xSetAuxdata(fts, made.release(),
                                        [](void *p) { delete static_cast<QueryWeights *>(p); });
            }
            if (code != SQLITE_OK) {
                sqlite3_result_error_code(result, code);
                return;
            }
        }
        std::vector<double> &frequency = weights->frequency;
        std::fill(frequency.begin(), frequency.end(), 0.0);
        int instances = 0;
        int code = api->xInstCount(fts, &instances);
        for (int i = 0; code == SQLITE_OK && i < instances; ++i) {
            int phrase = 0;
            int column = 0;
            int offset = 0;
            code = api->xInst(fts, i, &phrase, &column, &offset);
            if (code == SQLITE_OK)
                frequency[size_t(phrase)] +=
                    count > column + 1 ? sqlite3_value_double(args[column + 1]) : 1.0;
        }
        const auto *lengths =
            count > 0 ? static_cast<const Lengths *>(sqlite3_value_pointer(args[0], lengthsType))
                      : nullptr;
        const qint64 row = api->xRowid(fts);
        const auto known = lengths ? std::lower_bound(lengths->begin(), lengths->end(), row,
                                                      [](const std::pair<qint64, int> &length,
                                                         qint64 id) { return length.first < id; })
                                   : Lengths::const_iterator();
        int tokens = 0;
        if (lengths && known != lengths->end() && known->first == row)
            tokens = known->second;
        else if (code == SQLITE_OK)
            code = api->xColumnSize(fts, -1, &tokens);
        if (code != SQLITE_OK) {
            sqlite3_result_error_code(result, code);
            return;
        }
        const double length = double(tokens);
        double score = 0.0;
        for (size_t i = 0; i < frequency.size(); ++i)
            score += weights->idf[i] *
                     ((frequency[i] * (k1 + 1.0)) /
                      (frequency[i] + k1 * (1 - b + b * length / weights->averageLength)));
        sqlite3_result_double(result, -1.0 * score);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(result);
    }
}

// Gives the file's connection the ranking function once.
void addRankFunction(sqlite3 *db) {
    sqlite3_stmt *probe = nullptr;
    const QByteArray probeSql = QByteArray("SELECT ") + rankFunction + "(tresc) FROM tresc LIMIT 0";
    const int known = sqlite3_prepare_v2(db, probeSql.constData(), -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (known == SQLITE_OK)
        return;
    fts5_api *fts5 = nullptr;
    Statement api(db, "SELECT fts5(?1)");
    api.bind(1, &fts5, "fts5_api_ptr");
    api.step();
    if (!fts5 || fts5->xCreateFunction(fts5, rankFunction, nullptr, rank, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("SQL Error: no fts5"));
}

// A varint as SQLite writes them: seven bits a byte, the first byte the highest, a ninth byte
// of eight bits.
qint64 varint(const unsigned char *&at, const unsigned char *end) {
    quint64 value = 0;
    for (int i = 0; at < end; ++i) {
        const unsigned char byte = *at++;
        if (i == 8)
            return qint64((value << 8) | byte);
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            break;
    }
    return qint64(value);
}

} // namespace

void build(sqlite3 *db, const QString &sourceRoot) {
    exec(db, "BEGIN");
    try {
        exec(db, "DROP TABLE IF EXISTS tresc; DROP TABLE IF EXISTS tresc_zrodla;"
                 "CREATE VIRTUAL TABLE tresc USING fts5(nazwa, tekst, content='',"
                 " tokenize='unicode61 remove_diacritics 2');"
                 "INSERT INTO tresc (tresc, rank) VALUES ('rank', 'bm25(50.0, 1.0)');"
                 "CREATE TABLE tresc_zrodla (id INTEGER PRIMARY KEY, nazwa TEXT, patch TEXT,"
                 " tekst TEXT)");
        Statement rows(db, "SELECT id, nazwa, patch FROM dokumenty");
        Statement index(db, "INSERT INTO tresc (rowid, nazwa, tekst) VALUES (?, ?, ?)");
        Statement source(db,
                         "INSERT INTO tresc_zrodla (id, nazwa, patch, tekst) VALUES (?, ?, ?, ?)");
        while (rows.step()) {
            const qint64 id = rows.integer(0);
            const QString nazwa = rows.text(1);
            const QString patch = rows.text(2);
            const QString stem = QFileInfo(nazwa).completeBaseName();
            QFile file(sourceRoot + u'/' + QString(patch).replace(u'\\', u'/') + stem +
                       QStringLiteral(".txt"));
            const QString text = file.open(QIODevice::ReadOnly)
                                     ? readableText(QString::fromUtf8(file.readAll()))
                                     : QString();
            index.bind(1, id);
            index.bind(2, polishFold(nazwa));
            index.bind(3, polishFold(text));
            index.step();
            index.reset();
            source.bind(1, id);
            source.bind(2, nazwa);
            source.bind(3, patch);
            source.bind(4, text);
            source.step();
            source.reset();
        }
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

State state(sqlite3 *db) {
    sqlite3_stmt *probe = nullptr;
    const int code =
        sqlite3_prepare_v2(db, "SELECT 1 FROM tresc, tresc_zrodla LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (code != SQLITE_OK)
        return State::Missing;
    Statement current(
        db, "SELECT (SELECT count(*) FROM dokumenty) = (SELECT count(*) FROM tresc_zrodla)"
            " AND NOT EXISTS (SELECT 1 FROM dokumenty d LEFT JOIN tresc_zrodla z ON z.id = d.id"
            " WHERE z.id IS NULL OR z.nazwa IS NOT d.nazwa OR z.patch IS NOT d.patch)");
    current.step();
    return current.integer(0) ? State::Ready : State::Stale;
}

Reader::Reader(sqlite3 *db)
    : m_db(db) {
    addRankFunction(db);
    // FTS5 keeps the number of words of each column of a document as varints, one row per
    // document, in `id` order.
    Statement sizes(db, "SELECT id, sz FROM tresc_docsize ORDER BY id");
    while (sizes.step()) {
        const unsigned char *at = sizes.blob(1);
        const unsigned char *end = at + sizes.bytes(1);
        qint64 tokens = 0;
        while (at && at < end)
            tokens += varint(at, end);
        m_lengths.emplace_back(sizes.integer(0), int(tokens));
    }
    // The texts are read for the best rows only, once the index has ranked them. Ordered by
    // the score, not by FTS5's rank, SQLite keeps only the best `limit` rows as it goes where
    // FTS5 would sort every find first; the weights are those of the index's own rank.
    const QByteArray sql =
        QByteArray("SELECT z.id, z.nazwa, z.patch, z.tekst, h.score FROM (SELECT rowid, ") +
        rankFunction +
        "(tresc, ?2, 50.0, 1.0) AS score FROM tresc WHERE tresc MATCH ?1"
        " ORDER BY score, rowid LIMIT ?3) h JOIN tresc_zrodla z ON z.id = h.rowid"
        " ORDER BY h.score, h.rowid";
    m_query = std::make_unique<Statement>(db, sql.constData());
}

Reader::~Reader() = default;

std::vector<Hit> Reader::search(const QStringList &words, int limit) {
    std::vector<Hit> hits;
    if (words.isEmpty())
        return hits;
    Statement &query = *m_query;
    query.reset();
    query.bind(1, matchExpression(words));
    query.bind(2, &m_lengths, lengthsType);
    query.bind(3, qint64(limit));
    while (query.step())
        hits.push_back({query.integer(0), query.text(1), query.text(2), QString(), query.text(3),
                        query.real(4)});
    query.reset();
    return hits;
}

std::vector<Hit> searchNames(sqlite3 *db, const QStringList &words, int limit) {
    std::vector<Hit> hits;
    if (words.isEmpty())
        return hits;
    Statement query(db, "SELECT id, nazwa, patch FROM dokumenty WHERE nazwa IS NOT NULL"
                        " ORDER BY nazwa");
    while (int(hits.size()) < limit && query.step()) {
        const QString nazwa = query.text(1);
        if (matchesAll(nazwa, words))
            hits.push_back({query.integer(0), nazwa, query.text(2), QString(), QString(), 0});
    }
    return hits;
}

bool matchesAll(const QString &text, const QStringList &words) {
    const QString folded = polishFold(text);
    const std::vector<Span> spans = wordSpans(folded);
    return std::all_of(words.begin(), words.end(), [&](const QString &word) {
        return std::any_of(spans.begin(), spans.end(), [&](const Span &span) {
            return QStringView(folded).sliced(span.start, span.end - span.start).startsWith(word);
        });
    });
}

Snippet snippetLine(const QString &text, const QStringList &words) {
    const auto matches = [&](const Span &span) {
        return beginsWithAny(QStringView(text).sliced(span.start, span.end - span.start), words);
    };
    // The words up to the first match and those shown after it, and one more if there is one,
    // which tells that the line is cut there.
    std::vector<Span> spans;
    std::ptrdiff_t matched = -1;
    for (Span span = nextWord(text, 0); span.start < span.end; span = nextWord(text, span.end)) {
        spans.push_back(span);
        if (matched < 0 && matches(span))
            matched = std::ptrdiff_t(spans.size()) - 1;
        if (matched >= 0 && std::ptrdiff_t(spans.size()) > matched + wordsAfter + 1)
            break;
    }
    Snippet snippet;
    if (matched < 0)
        return snippet;
    const auto first = spans.begin() + matched;
    const auto from = first - std::min<std::ptrdiff_t>(wordsBefore, first - spans.begin());
    const auto to = first + std::min<std::ptrdiff_t>(wordsAfter, spans.end() - first - 1);
    // Marks before the first word and after the last belong to the line; a cut shows as "…".
    const qsizetype begin = from == spans.begin() ? 0 : from->start;
    const qsizetype end = to + 1 == spans.end() ? text.size() : to->end;
    QString &line = snippet.line;
    qsizetype at = begin;
    for (auto span = from; span <= to; ++span) {
        line += oneLine(QStringView(text).sliced(at, span->start - at));
        if (matches(*span))
            snippet.marked.emplace_back(line.size(), span->end - span->start);
        line += QStringView(text).sliced(span->start, span->end - span->start);
        at = span->end;
    }
    line += oneLine(QStringView(text).sliced(at, end - at));
    // Trimming takes only the blanks before the first word and after the last.
    qsizetype leading = 0;
    while (leading < line.size() && line[leading].isSpace())
        ++leading;
    line = line.trimmed();
    const qsizetype shift = (begin > 0 ? 2 : 0) - leading;
    for (auto &mark : snippet.marked)
        mark.first += shift;
    if (begin > 0)
        line.prepend(QStringLiteral("… "));
    if (end < text.size())
        line += QStringLiteral(" …");
    return snippet;
}

QString snippet(const QString &text, const QStringList &words) {
    const Snippet snippet = snippetLine(text, words);
    QString html;
    qsizetype at = 0;
    for (const auto &[start, length] : snippet.marked) {
        html += snippet.line.mid(at, start - at).toHtmlEscaped() + QStringLiteral("<b>") +
                snippet.line.mid(start, length).toHtmlEscaped() + QStringLiteral("</b>");
        at = start + length;
    }
    return html + snippet.line.mid(at).toHtmlEscaped();
}

QString readableText(const QString &source) {
    static const QStringView marks[] = {u"## ", u">> ", u"^^ ", u"~~ ", u"- "};
    static const QStringView signatures = u"<> ";
    QStringList lines;
    for (QStringView line : QStringView(source).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QString plain;
        if (line.startsWith(signatures)) {
            plain = line.sliced(signatures.size()).toString();
            plain.replace(QStringLiteral(" || "), QStringLiteral("   "));
        } else if (line.size() > 1 && line.startsWith(u'|') && line.endsWith(u'|')) {
            plain = line.sliced(1, line.size() - 2).toString().replace(u'|', u' ');
        } else {
            const auto mark = std::find_if(std::begin(marks), std::end(marks),
                                           [&](QStringView m) { return line.startsWith(m); });
            plain = (mark == std::end(marks) ? line : line.sliced(mark->size())).toString();
        }
        lines << plain;
    }
    return lines.join(u'\n');
}

} // namespace ContentIndex
