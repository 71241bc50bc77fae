// The document library's list queries over a base of a million documents, each beside the same
// query run by a plain sqlite3 loop that copies every column out as text.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "documents/DocumentLibrary.h"

#include "BenchFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 1'000'000;

// A document base shaped like the bundled ones: folders of a few levels, a quarter of them
// under "szkolenia", and names of forms with a number.
struct Base {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("kompdinst.db"));

    Base() {
        writeDocumentBase(path, kDocuments,
                          {"Państwowa Inspekcja Pracy\\Kontrole\\", "BHP\\Maszyny\\",
                           "Instrukcje BHP i PPOŻ\\Gaśnice\\",
                           "szkolenia\\Okresowe\\Pracownicy biurowi\\"},
                          {"Karta szkolenia", "Protokół kontroli", "Instrukcja stanowiskowa",
                           "Ocena ryzyka zawodowego"},
                          11);
    }
};

Base &base() {
    static Base instance;
    return instance;
}

const char *kCategoryQuery = "select * from dokumenty where LOWER(patch) like '%' || ? || '%'";
const char *kNameQuery = "select * from dokumenty where LOWER(nazwa) like '%' || ? || '%'";
const char *kCategory = "szkolenia";
const char *kName = "ocena ryzyka zawodowego nr 12";
// Found nowhere: the whole table is scanned for nothing.
const char *kNoName = "umowa o dzieło";

// prepare, bind, step, and every column of every row copied out through sqlite3_column_text.
void plainLoop(benchmark::State &state, const char *sql, const char *text) {
    sqlite3 *db = nullptr;
    sqlite3_open(base().path.toUtf8().constData(), &db);
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::string> values;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, text, -1, SQLITE_TRANSIENT);
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c)
                values.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                    static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        sqlite3_finalize(stmt);
        rows = values.size() / static_cast<size_t>(columns);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_close(db);
}

void PlainLoopCategory(benchmark::State &state) {
    plainLoop(state, kCategoryQuery, kCategory);
}
BENCHMARK(PlainLoopCategory)->Unit(benchmark::kMillisecond)->Repetitions(3);

void CategoryFilter(benchmark::State &state) {
    Connection connection(QStringLiteral("ZConnection3"));
    connection.setDatabase(base().path);
    Dataset documents(QStringLiteral("qkompdinst"), &connection);
    for (auto _ : state) {
        DocumentLibrary::applyCategoryFilter(&documents, QString::fromUtf8(kCategory));
        benchmark::DoNotOptimize(documents.recordCount());
        state.PauseTiming();
        documents.close();
        state.ResumeTiming();
    }
    documents.reopen(documents.sql(), {QString::fromUtf8(kCategory)});
    state.counters["rows"] = documents.recordCount();
}
BENCHMARK(CategoryFilter)->Unit(benchmark::kMillisecond)->Repetitions(3);

void PlainLoopSearch(benchmark::State &state, const char *text) {
    plainLoop(state, kNameQuery, text);
}
BENCHMARK_CAPTURE(PlainLoopSearch, found, kName)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(PlainLoopSearch, nothing, kNoName)->Unit(benchmark::kMillisecond)->Repetitions(3);

void SearchByName(benchmark::State &state, const char *text) {
    Connection connection(QStringLiteral("ZConnection1"));
    connection.setDatabase(base().path);
    Dataset documents(QStringLiteral("qdok"), &connection);
    for (auto _ : state) {
        DocumentLibrary::searchByName(&documents, QString::fromUtf8(text));
        benchmark::DoNotOptimize(documents.recordCount());
        state.PauseTiming();
        documents.close();
        state.ResumeTiming();
    }
    documents.reopen(documents.sql(), {QString::fromUtf8(text)});
    state.counters["rows"] = documents.recordCount();
}
BENCHMARK_CAPTURE(SearchByName, found, kName)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(SearchByName, nothing, kNoName)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    base();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
