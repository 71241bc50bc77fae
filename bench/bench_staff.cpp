// Moving through the staff register: ten thousand employees with three hundred thousand
// sick-leave, lateness and leave entries. The time per move with the page's four grids shown,
// each move including the three entry lists' refresh and repaint, beside the same moves on the
// bare datasets, which only re-filter in memory.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/StaffRegister.h"
#include "ui/DbGrid.h"

#include <QDir>
#include <QTemporaryDir>

#include "BenchFiles.h"
#include "BenchQt.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

constexpr int kEmployees = 10'000;
constexpr int kEntriesPerKind = 100'000;

// A program folder whose kadrel.db holds a large firm.
struct Folder {
    QTemporaryDir dir;

    Folder() {
        QDir(dir.path()).mkpath(QStringLiteral("db"));
        writeLargeStaffFile(dir.filePath(QStringLiteral("db/kadrel.db")),
                            QStringLiteral(SQL_DIR "/kadrel.sql"), kEmployees, kEntriesPerKind);
    }
};

Folder &folder() {
    static Folder instance;
    return instance;
}

// The data module on the folder with the four staff datasets open.
std::unique_ptr<Tdm> openStaff() {
    auto module = std::make_unique<Tdm>();
    dm = module.get();
    dm->setDatabaseFolder(folder().dir.path());
    for (Dataset *dataset : {dm->qprac, dm->ql4, dm->qspoz, dm->qurlop})
        dataset->open();
    return module;
}

void moveThroughEmployees(benchmark::State &state, const std::function<void()> &afterMove) {
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % kEmployees;
        dm->qprac->moveTo(row);
        afterMove();
    }
    state.counters["entries shown"] =
        dm->ql4->recordCount() + dm->qspoz->recordCount() + dm->qurlop->recordCount();
}

void BM_MoveBareDatasets(benchmark::State &state) {
    const auto module = openStaff();
    moveThroughEmployees(state, [] {});
    dm = nullptr;
}

void BM_MoveWithPageShown(benchmark::State &state) {
    const auto module = openStaff();
    BenchWindow window(QSize(1280, 800));
    StaffRegister staff(window.page);
    window.show();
    // Each move ends with the four grids painted, as the user sees them.
    moveThroughEmployees(state, [&] {
        for (DbGrid *grid : {staff.DBGridPrac, staff.DBGridL4, staff.DBGridSpoz, staff.DBGridUrlop})
            grid->viewport()->repaint();
    });
    dm = nullptr;
}

} // namespace

BENCHMARK(BM_MoveBareDatasets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveWithPageShown)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    return runWidgetBenchmarks(argc, argv, [] { folder(); });
}
