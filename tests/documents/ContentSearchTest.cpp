#include "documents/ContentSearch.h"
#include "data/Connection.h"
#include "documents/PolishFold.h"
#include "tests/common/SqliteHandle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

namespace {

// A main base of a few documents and their plain-text sources. "Umowa o dzieło" has no source
// and is indexed by its name alone.
const char *rows = R"sql(
CREATE TABLE dokumenty (id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(200) NOT NULL,
                        patch VARCHAR(255) NOT NULL);
INSERT INTO dokumenty (id, nazwa, patch) VALUES
  (1, 'Świadectwo pracy.rtf', 'Kadry\'),
  (2, 'Delegacja do Łodzi.rtf', 'Kadry\Delegacje\'),
  (3, 'Ewidencja czasu pracy.rtf', 'Kadry\'),
  (4, 'Wniosek urlopowy.rtf', 'Kadry\Urlopy\'),
  (5, 'Instrukcja udzielania pomocy.rtf', 'BHP\'),
  (6, 'Umowa zlecenie.rtf', 'Kadry\'),
  (7, 'Umowa o dzieło.rtf', 'Kadry\');
)sql";

const struct {
    const char *path;
    const char *text;
} sources[] = {
    {"Kadry/Świadectwo pracy.txt", "Pracodawca wydaje je w dniu ustania stosunku pracy."},
    {"Kadry/Delegacje/Delegacja do Łodzi.txt", "Polecenie wyjazdu służbowego."},
    {"Kadry/Ewidencja czasu pracy.txt",
     "Ewidencja obejmuje pracę w godzinach nadliczbowych (nadgodziny),\nurlop wypoczynkowy, "
     "urlop bezpłatny i inne usprawiedliwione nieobecności w pracy pracownika."},
    {"Kadry/Urlopy/Wniosek urlopowy.txt", "Proszę o udzielenie dni wolnych."},
    {"BHP/Instrukcja udzielania pomocy.txt",
     "Zgodnie z art. 229 Kodeksu pracy pracodawca zapewnia pierwszą pomoc."},
    {"Kadry/Umowa zlecenie.txt", "Umowę zawarto w ŁODZI."},
};

} // namespace

class ContentSearchTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void find_data();
    void find();
    void snippetMarksTheWords();
    void snippetMarksOnlyWordsBeginningSo();
    void rankIsBm25_data();
    void rankIsBm25();
    void readableText_data();
    void readableText();
    void missingIndexSearchesNames();
    void indexOlderThanTheRows_data();
    void indexOlderThanTheRows();
    void damagedIndexSearchesNames_data();
    void damagedIndexSearchesNames();

private:
    QList<qint64> found(const QString &text) const;
    void exec(const char *sql);
    void buildIndex();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_base;
    std::unique_ptr<ContentSearch> m_search;
};

void ContentSearchTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    for (const auto &source : sources) {
        const QString path =
            m_dir->filePath(QStringLiteral("zrodla/") + QString::fromUtf8(source.path));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source.text);
    }
    m_base = std::make_unique<Connection>(QStringLiteral("ZConnection1"));
    m_base->setDatabase(m_dir->filePath(QStringLiteral("varnel.db")));
    m_base->connect();
    exec(rows);
    m_search = std::make_unique<ContentSearch>(
        std::vector<ContentSearch::Base>{{QStringLiteral("Baza dokumentów"), m_base.get()}});
}

void ContentSearchTest::cleanup() {
    m_search.reset();
    m_base.reset();
    m_dir.reset();
}

void ContentSearchTest::exec(const char *sql) {
    char *error = nullptr;
    const int code = sqlite3_exec(sqliteHandle(m_base.get()), sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    QVERIFY2(code == SQLITE_OK, qPrintable(message));
}

void ContentSearchTest::buildIndex() {
    ContentIndex::build(sqliteHandle(m_base.get()), m_dir->filePath(QStringLiteral("zrodla")));
    m_search->checkIndexes();
}

QList<qint64> ContentSearchTest::found(const QString &text) const {
    QList<qint64> ids;
    for (const ContentSearch::Result &result : m_search->find(text, 50))
        ids << result.hit.id;
    return ids;
}

void ContentSearchTest::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("expected");

    QTest::newRow("folded query") << QStringLiteral("lodz") << QList<qint64>{2, 6};
    QTest::newRow("Polish query") << QStringLiteral("łódź") << QList<qint64>{2, 6};
    QTest::newRow("Polish capitals") << QStringLiteral("ŁÓDŹ") << QList<qint64>{2, 6};
    QTest::newRow("prefix") << QStringLiteral("świad") << QList<qint64>{1};
    QTest::newRow("prefix without diacritics") << QStringLiteral("SWIADECTWO") << QList<qint64>{1};
    QTest::newRow("only in the text") << QStringLiteral("nadgodziny") << QList<qint64>{3};
    QTest::newRow("name above text") << QStringLiteral("urlop") << QList<qint64>{4, 3};
    QTest::newRow("every word required") << QStringLiteral("urlop nadgodz") << QList<qint64>{3};
    QTest::newRow("words from name and text") << QStringLiteral("umowa łodzi") << QList<qint64>{6};
    QTest::newRow("article number") << QStringLiteral("art. 229") << QList<qint64>{5};
    QTest::newRow("name without source") << QStringLiteral("dzieło") << QList<qint64>{7};
    QTest::newRow("quote") << QStringLiteral("\"dzieło") << QList<qint64>{7};
    QTest::newRow("quoted phrase") << QStringLiteral("\"umowa zlecenie\"") << QList<qint64>{6};
    QTest::newRow("star") << QStringLiteral("dzie*") << QList<qint64>{7};
    QTest::newRow("minus") << QStringLiteral("umowa -dzieło") << QList<qint64>{7};
    QTest::newRow("colon") << QStringLiteral("nazwa:dzieło") << QList<qint64>{};
    QTest::newRow("parentheses") << QStringLiteral("(dzieło) umowa)") << QList<qint64>{7};
    QTest::newRow("NEAR") << QStringLiteral("NEAR(umowa zlecenie)") << QList<qint64>{};
    QTest::newRow("OR and AND") << QStringLiteral("dzieło OR zlecenie") << QList<qint64>{};
    QTest::newRow("marks only") << QStringLiteral("\"*-:()") << QList<qint64>{};
    QTest::newRow("empty") << QString() << QList<qint64>{};
}

void ContentSearchTest::find() {
    QFETCH(QString, text);
    QFETCH(QList<qint64>, expected);
    buildIndex();
    QCOMPARE(m_search->notice(), QString());
    QCOMPARE(found(text), expected);
}

void ContentSearchTest::snippetMarksTheWords() {
    buildIndex();
    const std::vector<ContentSearch::Result> results =
        m_search->find(QStringLiteral("nadgodz urlop"), 50);
    QCOMPARE(results.size(), size_t(1));
    const ContentIndex::Hit &hit = results.front().hit;
    QCOMPARE(hit.nazwa, QStringLiteral("Ewidencja czasu pracy.rtf"));
    QCOMPARE(hit.patch, QStringLiteral("Kadry\\"));
    QCOMPARE(hit.snippet,
             QStringLiteral("… w godzinach nadliczbowych (<b>nadgodziny</b>), <b>urlop</b> "
                            "wypoczynkowy, <b>urlop</b> bezpłatny i inne usprawiedliwione "
                            "nieobecności …"));
    QCOMPARE(ContentIndex::snippet(QStringLiteral("Umowa <b> & Łódź"), {QStringLiteral("lodz")}),
             QStringLiteral("Umowa &lt;b&gt; &amp; <b>Łódź</b>"));
}

void ContentSearchTest::snippetMarksOnlyWordsBeginningSo() {
    QCOMPARE(
        ContentIndex::snippet(QStringLiteral("Kodź w Łodzi, lodzia"), {QStringLiteral("lodz")}),
        QStringLiteral("Kodź w <b>Łodzi</b>, <b>lodzia</b>"));
}

void ContentSearchTest::rankIsBm25_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one word") << QStringLiteral("urlop");
    QTest::newRow("prefix of several words") << QStringLiteral("prac");
    QTest::newRow("two words") << QStringLiteral("umowa łodzi");
    QTest::newRow("name and text") << QStringLiteral("urlop prac");
}

// The search ranks as FTS5's bm25 with the name weighing 50 times the text, also for a
// document indexed after the search looked at the bases.
void ContentSearchTest::rankIsBm25() {
    QFETCH(QString, text);
    buildIndex();
    exec("INSERT INTO tresc (rowid, nazwa, tekst) VALUES (8, 'urlop', 'umowa prac prac lodzi');"
         "INSERT INTO tresc_zrodla (id, nazwa, patch, tekst) VALUES (8, 'Urlop.rtf', 'Kadry\\',"
         " 'Umowa prac prac Łodzi')");
    sqlite3_stmt *bm25 = nullptr;
    QCOMPARE(
        sqlite3_prepare_v2(sqliteHandle(m_base.get()),
                           "SELECT rowid, bm25(tresc, 50.0, 1.0) FROM tresc WHERE tresc MATCH ?",
                           -1, &bm25, nullptr),
        SQLITE_OK);
    QStringList terms;
    for (const QString &word : searchWords(text))
        terms << u'"' + word + QStringLiteral("\"*");
    const QByteArray match = terms.join(u' ').toUtf8();
    sqlite3_bind_text(bm25, 1, match.constData(), -1, SQLITE_TRANSIENT);
    QMap<qint64, double> expected;
    while (sqlite3_step(bm25) == SQLITE_ROW)
        expected[sqlite3_column_int64(bm25, 0)] = sqlite3_column_double(bm25, 1);
    sqlite3_finalize(bm25);
    QVERIFY(expected.contains(8));

    QMap<qint64, double> ranked;
    for (const ContentSearch::Result &result : m_search->find(text, 50))
        ranked[result.hit.id] = result.hit.score;
    QCOMPARE(ranked, expected);
}

void ContentSearchTest::readableText_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    QTest::newRow("small print") << QStringLiteral("~~ Podstawa prawna: art. 97 KP")
                                 << QStringLiteral("Podstawa prawna: art. 97 KP");
    QTest::newRow("heading, right, centre")
        << QStringLiteral("## Strony\r\n>> Łódź, dnia ....\n^^ UMOWA")
        << QStringLiteral("Strony\nŁódź, dnia ....\nUMOWA");
    QTest::newRow("list item") << QStringLiteral("- urlop") << QStringLiteral("urlop");
    QTest::newRow("signatures") << QStringLiteral("<> pracodawca || pracownik")
                                << QStringLiteral("pracodawca   pracownik");
    QTest::newRow("table row") << QStringLiteral("| Imię | Data |")
                               << QStringLiteral(" Imię   Data ");
    QTest::newRow("marks inside a line stay")
        << QStringLiteral("Kwota - 5 ## ~~ a || b") << QStringLiteral("Kwota - 5 ## ~~ a || b");
    QTest::newRow("plain") << QStringLiteral("-5 zł") << QStringLiteral("-5 zł");
}

void ContentSearchTest::readableText() {
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QCOMPARE(ContentIndex::readableText(source), expected);
}

void ContentSearchTest::missingIndexSearchesNames() {
    m_search->checkIndexes();
    QCOMPARE(m_search->notice(),
             QStringLiteral("Baza dokumentów: brak aktualnego indeksu treści, szukam tylko w "
                            "nazwach dokumentów."));
    QCOMPARE(found(QStringLiteral("lodz")), QList<qint64>{2});
    QCOMPARE(found(QStringLiteral("UMOWA \"")), (QList<qint64>{7, 6}));
    QCOMPARE(found(QStringLiteral("nadgodziny")), QList<qint64>{});
}

void ContentSearchTest::indexOlderThanTheRows_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("added") << QStringLiteral(
        "INSERT INTO dokumenty (nazwa, patch) VALUES ('Nadgodziny — zgoda.rtf', 'Kadry\\')");
    QTest::newRow("removed") << QStringLiteral("DELETE FROM dokumenty WHERE id = 3");
    QTest::newRow("renamed") << QStringLiteral(
        "UPDATE dokumenty SET nazwa = 'Nadgodziny.rtf' WHERE id = 3");
    QTest::newRow("moved") << QStringLiteral("UPDATE dokumenty SET patch = 'Stare\\' WHERE id = 3");
}

void ContentSearchTest::indexOlderThanTheRows() {
    QFETCH(QString, change);
    buildIndex();
    QCOMPARE(ContentIndex::state(sqliteHandle(m_base.get())), ContentIndex::State::Ready);
    exec(change.toUtf8().constData());
    QCOMPARE(ContentIndex::state(sqliteHandle(m_base.get())), ContentIndex::State::Stale);
    m_search->checkIndexes();
    QVERIFY(!m_search->notice().isEmpty());
    // Names alone: the text's word is found only where a name now holds it.
    const QList<qint64> expected = change.startsWith(QStringLiteral("INSERT")) ? QList<qint64>{8}
                                   : change.startsWith(QStringLiteral("UPDATE dokumenty SET nazwa"))
                                       ? QList<qint64>{3}
                                       : QList<qint64>{};
    QCOMPARE(found(QStringLiteral("nadgodziny")), expected);
}

void ContentSearchTest::damagedIndexSearchesNames_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("beforeTheLook"); // done before the indexes are looked at
    QTest::newRow("a table of the index gone")
        << QStringLiteral("DROP TABLE tresc_docsize") << true;
    QTest::newRow("its rows spoilt, after the look")
        << QStringLiteral("UPDATE tresc_data SET block = x'ff00ff'") << false;
}

// A damaged index leaves its base to the search by names, with the notice a missing one has; no
// error comes of it, at the first search or any later one.
void ContentSearchTest::damagedIndexSearchesNames() {
    QFETCH(QString, damage);
    QFETCH(bool, beforeTheLook);
    buildIndex();
    QCOMPARE(found(QStringLiteral("nadgodziny")), QList<qint64>{3});
    if (!beforeTheLook)
        m_search->checkIndexes();
    exec(damage.toUtf8().constData());
    if (beforeTheLook)
        m_search->checkIndexes();
    for (int search = 0; search < 2; ++search) {
        QCOMPARE(found(QStringLiteral("lodz")), QList<qint64>{2});
        QCOMPARE(found(QStringLiteral("nadgodziny")), QList<qint64>{});
    }
    QCOMPARE(m_search->notice(),
             QStringLiteral("Baza dokumentów: brak aktualnego indeksu treści, szukam tylko w "
                            "nazwach dokumentów."));
}

QTEST_MAIN(ContentSearchTest)
#include "ContentSearchTest.moc"
