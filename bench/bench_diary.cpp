// The diary over a large firm: ten thousand employees with three hundred thousand sick-leave,
// lateness and leave entries. Each step moves to the next month of 2018 to 2026 and builds the
// month's grid and the chosen day's list, beside the same month's queries run over the plain
// sqlite3 API with every value read as text. A month reads only its own rows: the counters show
// how many a month read on average against the whole history.
#include "data/Connection.h"
#include "data/Tdm.h"
#include "diary/DiaryPage.h"
#include "diary/DiaryReader.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include "BenchFiles.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kEmployees = 10'000;
constexpr int kEntriesPerKind = 100'000;
constexpr int kMonths = 108;

struct Folder {
    QTemporaryDir dir;

    Folder() {
        QDir(dir.path()).mkpath(QStringLiteral("db"));
        writeLargeStaffFile(dir.filePath(QStringLiteral("db/kadrel.db")),
                            QStringLiteral(SQL_DIR "/kadrel.sql"), kEmployees, kEntriesPerKind);
    }
    QString file() const { return dir.filePath(QStringLiteral("db/kadrel.db")); }
};

Folder &folder() {
    static Folder instance;
    return instance;
}

QDate monthAt(int step) {
    return QDate(2018, 1, 1).addMonths(step % kMonths);
}

// The six-week span a month's grid shows.
QStringList gridSpan(const QDate &first) {
    const QDate start = first.addDays(1 - first.dayOfWeek());
    return DiaryReader::spanParameters(start, start.addDays(41));
}

void BM_PlainQueries(benchmark::State &state) {
    sqlite3 *db = nullptr;
    sqlite3_open(folder().file().toUtf8().constData(), &db);
    std::int64_t rows = 0;
    int step = 0;
    for (auto _ : state) {
        const QStringList span = gridSpan(monthAt(step++));
        for (const DiaryReader::SpanQuery &query : DiaryReader::spanQueries()) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, query.sql.toUtf8().constData(), -1, &stmt, nullptr);
            for (int i = 0; i < sqlite3_bind_parameter_count(stmt); ++i) {
                const QByteArray value = span[i].toUtf8();
                sqlite3_bind_text(stmt, i + 1, value.constData(), static_cast<int>(value.size()),
                                  SQLITE_TRANSIENT);
            }
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                ++rows;
            }
            sqlite3_finalize(stmt);
        }
    }
    state.counters["rows a month"] =
        benchmark::Counter(static_cast<double>(rows) / static_cast<double>(step));
    state.counters["rows in the file"] = 3.0 * kEntriesPerKind + kEmployees;
    sqlite3_close(db);
}

void BM_DiaryMonth(benchmark::State &state) {
    auto module = std::make_unique<Tdm>();
    dm = module.get();
    dm->setDatabaseFolder(folder().dir.path());
    dm->Zkompd->connect();
    QWidget window;
    window.resize(1280, 800);
    auto *page = new QWidget(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(page);
    DiaryPage diary(page);
    window.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state)
        diary.showMonth(monthAt(step++));
    dm = nullptr;
}

} // namespace

BENCHMARK(BM_PlainQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiaryMonth)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
