// Personnel files: ten thousand files with a hundred thousand history entries. Opening the file
// dialog on the current file ("Edytuj" until the dialog is painted) beside showing the same
// dialog over closed datasets, whose controls show nothing; and moving through the files with
// the page and the dialog's bound controls in place beside the same moves on the bare datasets,
// with the statements that reach the file counted (none: the history re-filters in memory).
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "personnel/PersonnelRegister.h"
#include "personnel/Tdodakta.h"
#include "personnel/Tdodzatr.h"
#include "tests/common/SqliteHandle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "BenchFiles.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kFiles = 10'000;
constexpr int kEntries = 100'000;

// A program folder whose kadrel.db has the bundled schema, the files with every one-line field
// filled, and the history entries of random files, ten on average.
struct Folder {
    QTemporaryDir dir;

    Folder() {
        QDir(dir.path()).mkpath(QStringLiteral("db"));
        sqlite3 *db = newStaffFile(dir.filePath(QStringLiteral("db/kadrel.db")),
                                   QStringLiteral(SQL_DIR "/kadrel.sql"));
        benchExec(db, "BEGIN");
        sqlite3_stmt *file = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO akta (NAZWISKOIMIE, NAZWISKOROD, MIEJSCEURODZ, NIP, PESEL, "
                           "MIEJSCEZAMELD, TELEFON, EMAIL, NRDOW, DATAURODZ, WYKSZTAUCENIE, WKU, "
                           "KURSY) VALUES (?, 'Wiśniewska', 'Łódź', '5260250995', '85010112345', "
                           "'ul. Piotrkowska 1, 90-001 Łódź', '601 200 300', 'osoba@example.pl', "
                           "'123456', '1985-01-01', 'wyższe', 'WKU Łódź', "
                           "'Kurs BHP – 2016\nKurs kadry i płace – 2018')",
                           -1, &file, nullptr);
        for (int id = 1; id <= kFiles; ++id) {
            const std::string name = "Pracownik " + std::to_string(id);
            sqlite3_bind_text(file, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(file);
            sqlite3_reset(file);
        }
        sqlite3_finalize(file);
        sqlite3_stmt *entry = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO zatrudnienie (ID, PRACODAWCA, STANOWISKO, OD, DOZAT) "
                           "VALUES (?, 'Zakład Produkcyjny „Łączność”', 'Monter', ?, ?)",
                           -1, &entry, nullptr);
        std::mt19937 random(2019);
        std::uniform_int_distribution<int> owner(1, kFiles);
        std::uniform_int_distribution<int> day(0, 9000);
        const auto date = [&] {
            char text[32];
            const int d = day(random);
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1990 + d / 365, 1 + d % 12,
                          1 + d % 28);
            return std::string(text);
        };
        for (int n = 0; n < kEntries; ++n) {
            sqlite3_bind_int(entry, 1, owner(random));
            const std::string from = date();
            const std::string to = date();
            sqlite3_bind_text(entry, 2, from.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(entry, 3, to.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(entry);
            sqlite3_reset(entry);
        }
        sqlite3_finalize(entry);
        benchExec(db, "COMMIT");
        sqlite3_close(db);
    }
};

Folder &folder() {
    static Folder instance;
    return instance;
}

// The data module on the folder, with the personnel datasets open unless `closed`.
std::unique_ptr<Tdm> module(bool closed) {
    auto result = std::make_unique<Tdm>();
    result->setDatabaseFolder(folder().dir.path());
    if (!closed) {
        result->qakta->open();
        result->qzatr->open();
    }
    return result;
}

// The seconds from `open`, which shows `dialog` modally, until the dialog is painted; `close`
// then ends it.
double secondsUntilShown(QDialog *dialog, const std::function<void()> &open,
                         const std::function<void()> &close) {
    QElapsedTimer clock;
    double seconds = 0;
    QTimer::singleShot(0, dialog, [&] {
        dialog->repaint();
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        close();
    });
    clock.start();
    open();
    return seconds;
}

// A host window with the page, and the two dialogs bound to the module in `dm`.
struct Page {
    QWidget window;
    PersonnelRegister *list;
    Tdodakta file;
    Tdodzatr history;

    Page()
        : list(nullptr)
        , file(&window)
        , history(&window) {
        window.resize(1280, 800);
        auto *page = new QWidget(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        list = new PersonnelRegister(page, &window);
        dodakta = &file;
        dodzatr = &history;
        window.show();
        QApplication::processEvents();
    }
    ~Page() {
        dodakta = nullptr;
        dodzatr = nullptr;
    }
};

void BM_ShowDialogOverClosedData(benchmark::State &state) {
    const auto closed = module(true);
    dm = closed.get();
    Page page;
    for (auto _ : state)
        state.SetIterationTime(secondsUntilShown(
            &page.file, [&] { page.file.exec(); }, [&] { page.file.done(QDialog::Rejected); }));
    dm = nullptr;
}

void BM_EditOpensDialog(benchmark::State &state) {
    const auto open = module(false);
    dm = open.get();
    Page page;
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        row = (row + 997) % kFiles;
        dm->qakta->moveTo(row);
        state.ResumeTiming();
        state.SetIterationTime(secondsUntilShown(
            &page.file, [&] { page.list->btnEdytujAkta->click(); },
            [&] { page.file.btnAnuluj->click(); }));
    }
    state.counters["history rows"] = dm->qzatr->recordCount();
    dm = nullptr;
}

int statementCounter(unsigned, void *context, void *, void *) {
    ++*static_cast<int *>(context);
    return 0;
}

void moveThroughFiles(benchmark::State &state) {
    int statements = 0;
    sqlite3_trace_v2(sqliteHandle(dm->Zkompd), SQLITE_TRACE_STMT, statementCounter, &statements);
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % kFiles;
        dm->qakta->moveTo(row);
    }
    sqlite3_trace_v2(sqliteHandle(dm->Zkompd), 0, nullptr, nullptr);
    state.counters["statements"] = statements;
    state.counters["history rows"] = dm->qzatr->recordCount();
}

void BM_MoveBareDatasets(benchmark::State &state) {
    const auto open = module(false);
    dm = open.get();
    moveThroughFiles(state);
    dm = nullptr;
}

void BM_MoveWithPageAndDialog(benchmark::State &state) {
    const auto open = module(false);
    dm = open.get();
    Page page;
    moveThroughFiles(state);
    dm = nullptr;
}

} // namespace

BENCHMARK(BM_ShowDialogOverClosedData)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditOpensDialog)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveBareDatasets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveWithPageAndDialog)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
