// The contractor page's document panel. Reading and showing a folder of ten thousand files
// beside a plain QDir::entryList of the same folder, and moving through ten thousand
// contractors with the panel following each move, beside the same moves on the bare dataset.
#include "contractors/ContractorRegister.h"
#include "contractors/DocumentFolderPanel.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "ui/DbGrid.h"
#include "ui/FileListBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "BenchFiles.h"
#include "BenchQt.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10'000;
constexpr int kContractors = 10'000;
// Every other contractor has a folder with a few documents.
constexpr int kFilesPerContractor = 5;

void touch(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
}

// A program folder: a large contractor file, a folder of ten thousand documents of mixed
// case, and the document folders of every other contractor.
struct Folder {
    QTemporaryDir dir;

    QString large() const { return dir.filePath(QStringLiteral("large")); }

    Folder() {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("db"));
        root.mkpath(QStringLiteral("large"));
        std::mt19937 random(2019);
        const QStringList kinds = {QStringLiteral("Umowa"), QStringLiteral("faktura"),
                                   QStringLiteral("Klauzula RODO"), QStringLiteral("zgoda"),
                                   QStringLiteral("Protokół")};
        for (int i = 0; i < kFiles; ++i)
            touch(QStringLiteral("%1/%2 %3.pdf")
                      .arg(large(), kinds[static_cast<int>(random() % kinds.size())])
                      .arg(random() % 1'000'000));

        sqlite3 *db = nullptr;
        sqlite3_open(dir.filePath(QStringLiteral("db/kadrel.db")).toUtf8().constData(), &db);
        QFile schema(QStringLiteral(SQL_DIR "/kadrel.sql"));
        schema.open(QIODevice::ReadOnly);
        benchExec(db, schema.readAll().toStdString());
        benchExec(db, "BEGIN");
        for (int id = 1; id <= kContractors; ++id)
            benchExec(db, "INSERT INTO kontr (id, NAZWA, MIASTO, NUP) VALUES (" +
                              std::to_string(id) + ", 'Kontrahent " + std::to_string(id) +
                              "', 'Łódź', '123-456-32-18')");
        benchExec(db, "COMMIT");
        sqlite3_close(db);
        for (int id = 1; id <= kContractors; id += 2) {
            const QString folder = dir.filePath(QStringLiteral("rodo/%1").arg(id));
            root.mkpath(folder);
            for (int n = 0; n < kFilesPerContractor; ++n)
                touch(QStringLiteral("%1/Dokument %2.pdf").arg(folder).arg(n));
        }
    }
};

Folder &folder() {
    static Folder instance;
    return instance;
}

// The references: QDir's own listing, sorted by name without regard to case as it is by
// default, and unsorted.
void BM_PlainEntryList(benchmark::State &state) {
    for (auto _ : state) {
        const QStringList names = QDir(folder().large()).entryList(QDir::Files);
        benchmark::DoNotOptimize(names.size());
    }
}

void BM_PlainEntryListUnsorted(benchmark::State &state) {
    for (auto _ : state) {
        const QStringList names = QDir(folder().large()).entryList(QDir::Files, QDir::Unsorted);
        benchmark::DoNotOptimize(names.size());
    }
}

void BM_PanelShowsFolder(benchmark::State &state) {
    BenchWindow window(QSize(400, 800));
    auto *panel = new DocumentFolderPanel(window.page);
    (new QVBoxLayout(window.page))->addWidget(panel);
    window.show();
    for (auto _ : state) {
        panel->showFolder(folder().large(), false, QStringLiteral("Kontrahent"));
        panel->FileListBox1->viewport()->repaint();
    }
    state.counters["files shown"] = panel->FileListBox1->count();
}

// The data module on the folder with `qkontr` open.
std::unique_ptr<Tdm> openContractors() {
    auto module = std::make_unique<Tdm>();
    dm = module.get();
    dm->setDatabaseFolder(folder().dir.path());
    dm->qkontr->open();
    return module;
}

// Times each move; the median goes beside the mean that the library reports.
void moveThroughContractors(benchmark::State &state, const std::function<void()> &afterMove) {
    std::vector<double> times;
    int row = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        row = (row + 1) % kContractors;
        dm->qkontr->moveTo(row);
        afterMove();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2),
                     times.end());
    state.counters["median ms"] = times[times.size() / 2];
}

void BM_MoveBareDataset(benchmark::State &state) {
    const auto module = openContractors();
    moveThroughContractors(state, [] {});
    dm = nullptr;
}

void BM_MoveWithPanelFollowing(benchmark::State &state) {
    const auto module = openContractors();
    BenchWindow window(QSize(1600, 800));
    const QString programFolder = folder().dir.path();
    ContractorRegister contractors(
        window.page, [programFolder] { return programFolder + QStringLiteral("/rodo"); });
    window.show();
    // Each move ends with the grid and the file list painted, as the user sees them.
    moveThroughContractors(state, [&] {
        contractors.DBGrid6->viewport()->repaint();
        contractors.PanelRodo->FileListBox1->viewport()->repaint();
    });
    dm = nullptr;
}

} // namespace

BENCHMARK(BM_PlainEntryList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEntryListUnsorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelShowsFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveBareDataset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveWithPanelFollowing)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    return runWidgetBenchmarks(argc, argv, [] { folder(); });
}
