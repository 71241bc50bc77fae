// The search dialog's search in the documents' text over a base of 10,000 generated documents:
// from the key press in the text box to the list of finds painted, beside the plain full-text
// query (bm25 order and the library's own snippet) run in the same file. The base's file size
// before and after its index is made is reported beside the size of the documents' texts.
#include "data/Connection.h"
#include "documents/ContentIndex.h"
#include "documents/ContentSearch.h"
#include "documents/Tszukajdok.h"

#include "BenchFiles.h"
#include "BenchQt.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 10'000;
constexpr int kWordsPerText = 150;

const std::vector<std::string> kVocabulary = {
    "pracownik",    "pracodawca",     "świadectwo",  "pracy",          "urlop",
    "wypoczynkowy", "zlecenie",       "umowa",       "łódź",           "wynagrodzenie",
    "dyżur",        "szkolenie",      "okresowe",    "wstępne",        "instruktaż",
    "stanowiskowy", "bezpieczeństwo", "higiena",     "ryzyko",         "zawodowe",
    "ocena",        "kontrola",       "inspektor",   "protokół",       "wypadek",
    "przy",         "pracy",          "choroba",     "zwolnienie",     "lekarskie",
    "badania",      "profilaktyczne", "skierowanie", "orzeczenie",     "ewidencja",
    "czasu",        "rozliczenie",    "delegacja",   "służbowa",       "wyjazd",
    "zaliczka",     "pierwsza",       "pomoc",       "apteczka",       "gaśnica",
    "ewakuacja",    "pożar",          "instrukcja",  "obsługi",        "maszyny",
    "urządzenia",   "elektryczne",    "pomiary",     "uziemienie",     "rejestr",
    "czynników",    "szkodliwych",    "środki",      "ochrony",        "indywidualnej",
    "odzież",       "robocza",        "obuwie",      "kask",           "rękawice",
    "okulary",      "hałas",          "oświetlenie", "wentylacja",     "temperatura",
    "mikroklimat",  "biuro",          "magazyn",     "wózek",          "widłowy",
    "drabina",      "rusztowanie",    "wysokość",    "transport",      "ręczny",
    "dźwiganie",    "kodeks",         "artykuł",     "rozporządzenie", "ministra",
    "rodziny",      "polityki",       "społecznej",  "zakład",         "firma",
    "oddział",      "kierownik",      "brygadzista", "zmiana",         "nocna",
    "dzienna"};
const std::vector<std::string> kForms = {
    "Karta szkolenia",  "Protokół kontroli", "Instrukcja stanowiskowa", "Ocena ryzyka zawodowego",
    "Świadectwo pracy", "Wniosek urlopowy",  "Umowa zlecenie",          "Delegacja służbowa"};

// One word in a hundred texts, beside words that nearly every text holds.
constexpr int kRareEvery = 100;
const char *kRareWord = "nadgodziny";

struct Query {
    const char *typed;      // the last letter is the key pressed and taken back
    const char *plainMatch; // the same words for the plain query
};
const Query kCommon = {"świadectwo prac", "\"swiadectwo\"* \"prac\"*"};
const Query kRare = {"nadgodziny", "\"nadgodziny\"*"};

struct Base {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("varnel.db"));
    QString sources = dir.filePath(QStringLiteral("druki"));
    qint64 textBytes = 0;
    qint64 fileBefore = 0;
    qint64 fileAfter = 0;

    Base() {
        writeDocumentBase(path, kDocuments, {"BHP\\Szkolenia\\", "Kadry\\Umowy\\", "Płace\\"},
                          kForms, 26);
        fileBefore = QFileInfo(path).size();
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        benchExec(db, "CREATE VIRTUAL TABLE plain USING fts5(nazwa, tekst,"
                      " tokenize='unicode61 remove_diacritics 2'); BEGIN;");
        sqlite3_stmt *rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, nazwa, patch FROM dokumenty", -1, &rows, nullptr);
        sqlite3_stmt *plain = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO plain (rowid, nazwa, tekst) VALUES (?, ?, ?)", -1,
                           &plain, nullptr);
        std::mt19937 random(229);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::string text;
            for (int w = 0; w < kWordsPerText; ++w)
                text += kVocabulary[random() % kVocabulary.size()] + (w % 12 == 11 ? ".\n" : " ");
            if (random() % kRareEvery == 0)
                text += kRareWord;
            const QString nazwa =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, 1)));
            const QString patch =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, 2)));
            const QString file = sources + u'/' + QString(patch).replace(u'\\', u'/') +
                                 QFileInfo(nazwa).completeBaseName() + QStringLiteral(".txt");
            QDir().mkpath(QFileInfo(file).path());
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(text.data(), qint64(text.size()));
            textBytes += qint64(text.size());
            sqlite3_bind_int64(plain, 1, sqlite3_column_int64(rows, 0));
            sqlite3_bind_text(plain, 2,
                              reinterpret_cast<const char *>(sqlite3_column_text(rows, 1)), -1,
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(plain, 3, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_step(plain);
            sqlite3_reset(plain);
        }
        sqlite3_finalize(rows);
        sqlite3_finalize(plain);
        benchExec(db, "COMMIT; VACUUM;");
        const qint64 withPlain = QFileInfo(path).size();
        ContentIndex::build(db, sources);
        benchExec(db, "VACUUM");
        sqlite3_close(db);
        fileAfter = QFileInfo(path).size() - (withPlain - fileBefore);
    }
};

std::unique_ptr<Base> base;

// The same words, in bm25 order with a line around the match, through FTS5 alone.
void PlainFts5Query(benchmark::State &state, Query query) {
    sqlite3 *db = nullptr;
    sqlite3_open(base->path.toUtf8().constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid, nazwa, snippet(plain, 1, '<b>', '</b>', '…', 12) FROM plain"
                       " WHERE plain MATCH ? ORDER BY rank LIMIT 50",
                       -1, &stmt, nullptr);
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::string> values;
        sqlite3_bind_text(stmt, 1, query.plainMatch, -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            values.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            values.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
        }
        sqlite3_reset(stmt);
        rows = values.size() / 2;
        benchmark::DoNotOptimize(values);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}
BENCHMARK_CAPTURE(PlainFts5Query, common, kCommon)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(PlainFts5Query, rare, kRare)->Unit(benchmark::kMillisecond)->Repetitions(3);

// A letter typed into the dialog's text box and taken back in turn, each followed by the list
// painted with its finds.
void KeyPressToList(benchmark::State &state, Query query) {
    Connection connection(QStringLiteral("ZConnection1"));
    connection.setDatabase(base->path);
    connection.connect();
    ContentSearch search({{QStringLiteral("Baza dokumentów"), &connection}});
    Tszukajdok dialog;
    dialog.setContentSearch(&search, [](const ContentSearch::Result &) {});
    dialog.CheckBox1->setChecked(true);
    dialog.show();
    const QString typedText = QString::fromUtf8(query.typed);
    const QString last = typedText.right(1);
    const auto letter = Qt::Key(Qt::Key_A + (last.at(0).unicode() - u'a'));
    dialog.Edit1->setText(typedText.chopped(1));
    QApplication::processEvents();
    bool typed = false;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_Backspace : letter, Qt::NoModifier,
                        typed ? QString() : last);
        QApplication::sendEvent(dialog.Edit1, &press);
        typed = !typed;
        dialog.ListBox1->viewport()->repaint();
    }
    state.counters["rows"] = double(dialog.results().size());
    state.counters["index_bytes"] = double(base->fileAfter - base->fileBefore);
    state.counters["documents_bytes"] = double(base->textBytes);
    state.counters["index_per_document_byte"] =
        double(base->fileAfter - base->fileBefore) / double(base->textBytes);
}
BENCHMARK_CAPTURE(KeyPressToList, common, kCommon)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(KeyPressToList, rare, kRare)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char **argv) {
    return runWidgetBenchmarks(argc, argv, [] { base = std::make_unique<Base>(); });
}
