// Scrolling the data-bound grid: a jump to another place in the list and its repaint, over a
// list of a million rows beside the same over a hundred rows. Equal times show that the grid
// does no work per row of the list.
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/DbGrid.h"

#include "BenchFiles.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

struct List {
    QTemporaryDir dir;
    Connection connection{QStringLiteral("ZConnection1")};
    Dataset documents{QStringLiteral("qdok"), &connection};
    DataSource source{QStringLiteral("DataSource1"), &documents};
    DbGrid grid;

    explicit List(int rows) {
        const QString path = dir.filePath(QStringLiteral("varnel.db"));
        writeDocumentBase(path, rows, {"Kadry\\Umowy\\", "BHP\\Szkolenia\\"},
                          {"Wniosek urlopowy", "Karta szkolenia wstępnego"}, 5);
        connection.setDatabase(path);
        documents.setSql(QStringLiteral("select * from dokumenty order by nazwa"));
        documents.open();
        grid.setDataSource(&source);
        grid.addColumn(QStringLiteral("nazwa"), QStringLiteral("Nazwa dokumentu"), 400);
        grid.resize(600, 700);
        grid.show();
        QApplication::processEvents();
    }
};

void ScrollAndRepaint(benchmark::State &state) {
    List list(static_cast<int>(state.range(0)));
    QScrollBar *bar = list.grid.verticalScrollBar();
    std::mt19937 random(3);
    for (auto _ : state) {
        bar->setValue(static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
        list.grid.viewport()->repaint();
    }
}
BENCHMARK(ScrollAndRepaint)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
