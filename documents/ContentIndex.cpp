#include "documents/ContentIndex.h"

#include "data/DbError.h"
#include "documents/PolishFold.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace ContentIndex {

namespace {

// Words shown before and after the first match in a result line.
constexpr int wordsBefore = 3;
constexpr int wordsAfter = 8;

[[noreturn]] void fail(sqlite3 *db) {
    throw DbError(QStringLiteral("SQL Error: ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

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

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

void exec(sqlite3 *db, const char *sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

struct Span {
    qsizetype start;
    qsizetype end;
};

std::vector<Span> wordSpans(const QString &text) {
    std::vector<Span> spans;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && text[i].isLetterOrNumber();
        if (inWord && start < 0) {
            start = i;
        } else if (!inWord && start >= 0) {
            spans.push_back({start, i});
            start = -1;
        }
    }
    return spans;
}

bool beginsWithAny(QStringView folded, const QStringList &words) {
    return std::any_of(words.begin(), words.end(),
                       [folded](const QString &word) { return folded.startsWith(word); });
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
    return line.toHtmlEscaped();
}

// Each word as a quoted prefix: quotes, stars, minus signs, colons, parentheses and NEAR then
// mean nothing to the full-text query.
QString matchExpression(const QStringList &words) {
    QStringList terms;
    for (const QString &word : words)
        terms << u'"' + QString(word).replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\"*");
    return terms.join(u' ');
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

std::vector<Hit> search(sqlite3 *db, const QStringList &words, int limit) {
    std::vector<Hit> hits;
    if (words.isEmpty())
        return hits;
    // The texts are read for the best rows only, once the index has ranked them.
    Statement query(db, "SELECT z.id, z.nazwa, z.patch, z.tekst, h.rank FROM"
                        " (SELECT rowid, rank FROM tresc WHERE tresc MATCH ? ORDER BY rank"
                        " LIMIT ?) h JOIN tresc_zrodla z ON z.id = h.rowid ORDER BY h.rank");
    query.bind(1, matchExpression(words));
    query.bind(2, qint64(limit));
    while (query.step())
        hits.push_back({query.integer(0), query.text(1), query.text(2),
                        snippet(query.text(3), words), query.real(4)});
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
            hits.push_back({query.integer(0), nazwa, query.text(2), QString(), 0});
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

QString snippet(const QString &text, const QStringList &words) {
    const std::vector<Span> spans = wordSpans(text);
    const auto matches = [&](const Span &span) {
        return beginsWithAny(
            polishFold(QStringView(text).sliced(span.start, span.end - span.start)), words);
    };
    const auto first = std::find_if(spans.begin(), spans.end(), matches);
    if (first == spans.end())
        return QString();
    const auto from = first - std::min<std::ptrdiff_t>(wordsBefore, first - spans.begin());
    const auto to = first + std::min<std::ptrdiff_t>(wordsAfter, spans.end() - first - 1);
    // Marks before the first word and after the last belong to the line; a cut shows as "…".
    const qsizetype begin = from == spans.begin() ? 0 : from->start;
    const qsizetype end = to + 1 == spans.end() ? text.size() : to->end;
    QString line;
    qsizetype at = begin;
    for (auto span = from; span <= to; ++span) {
        line += oneLine(QStringView(text).sliced(at, span->start - at));
        const QString word = QStringView(text)
                                 .sliced(span->start, span->end - span->start)
                                 .toString()
                                 .toHtmlEscaped();
        line += matches(*span) ? QStringLiteral("<b>") + word + QStringLiteral("</b>") : word;
        at = span->end;
    }
    line += oneLine(QStringView(text).sliced(at, end - at));
    line = line.trimmed();
    if (begin > 0)
        line.prepend(QStringLiteral("… "));
    if (end < text.size())
        line += QStringLiteral(" …");
    return line;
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
