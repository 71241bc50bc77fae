// The care of the files, against a plain copy of the same file measured in the same run: the
// upgrade of an older staff file of 300,000 entries, the day's backup of that file and its check
// at start. Each reports its time as a ratio to the plain copy ("ratio_to_plain_copy").
#include "upkeep/BackupRotation.h"
#include "upkeep/DailyBackup.h"
#include "upkeep/SchemaUpgrade.h"
#include "upkeep/SqliteFile.h"

#include "BenchFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kEmployees = 2'000;
constexpr int kEntries = 300'000; // sick leave, lateness and leave, a third each

// An older staff file (the test fixture's shape: no AUTOINCREMENT, no link indexes, missing
// columns and table) grown to 300,000 entries.
struct Files {
    QTemporaryDir dir;
    QString older = dir.filePath(QStringLiteral("older.db"));
    QString work = dir.filePath(QStringLiteral("kadrel.db"));
    QString backups = dir.filePath(QStringLiteral("kopie"));

    Files() {
        QFile fixture(QStringLiteral(FIXTURE_DIR "/kadrel-older.sql"));
        if (!fixture.open(QIODevice::ReadOnly))
            std::abort();
        sqlite3 *db = nullptr;
        sqlite3_open(older.toUtf8().constData(), &db);
        benchExec(db, "BEGIN;" + fixture.readAll().toStdString());
        std::mt19937 random(13);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO pracownicy (NAZWISKOIMIE, forma, DATAZAT, URLOP) "
                           "VALUES (?, 'Magazynier', '2019-09-16', 26)",
                           -1, &insert, nullptr);
        for (int i = 0; i < kEmployees; ++i) {
            const std::string name = "Pracownik " + std::to_string(i);
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        const char *statements[] = {
            "INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES (?, '2026-02-09', '2026-02-15')",
            "INSERT INTO spoznienia (IDPrac, DATA, OPIS) VALUES (?, '2026-05-12', "
            "'Spóźnienie 15 minut – korek na obwodnicy')",
            "INSERT INTO urlopy (IDPrac, od, do) VALUES (?, '2026-07-06', '2026-07-17')"};
        for (const char *sql : statements) {
            sqlite3_prepare_v2(db, sql, -1, &insert, nullptr);
            for (int i = 0; i < kEntries / 3; ++i) {
                sqlite3_bind_int(insert, 1, static_cast<int>(random() % kEmployees) + 1);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
        }
        benchExec(db, "COMMIT;");
        sqlite3_close(db);
    }

    void freshWork() const {
        QFile::remove(work);
        QDir(backups).removeRecursively();
        if (!QFile::copy(older, work))
            std::abort();
    }
};

Files &files() {
    static Files instance;
    return instance;
}

double seconds(const std::function<void()> &work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

void plainCopy() {
    const QString target = files().dir.filePath(QStringLiteral("copy.db"));
    QFile::remove(target);
    QFile::copy(files().older, target);
}

// The reference: the median of a few plain copies of the older file, measured in this run.
double plainCopySeconds() {
    static const double median = [] {
        std::vector<double> times;
        for (int i = 0; i < 7; ++i)
            times.push_back(seconds(plainCopy));
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }();
    return median;
}

// Times `work` alone in each iteration, after `prepare`, and reports the mean against the
// plain copy.
void measure(benchmark::State &state, const std::function<void()> &prepare,
             const std::function<void()> &work) {
    double total = 0;
    for (auto _ : state) {
        prepare();
        const double time = seconds(work);
        state.SetIterationTime(time);
        total += time;
    }
    state.counters["ratio_to_plain_copy"] = total / double(state.iterations()) / plainCopySeconds();
    state.counters["file_MB"] = double(QFileInfo(files().older).size()) / 1e6;
}

void PlainCopy(benchmark::State &state) {
    measure(
        state, [] {}, plainCopy);
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void Upgrade(benchmark::State &state) {
    const BackupRotation backups(files().backups);
    measure(
        state, [] { files().freshWork(); },
        [&backups] {
            SchemaUpgrade upgrade(files().work, SchemaUpgrade::scriptFor(files().work));
            if (!upgrade.needed())
                std::abort();
            upgrade.run(backups);
        });
}
BENCHMARK(Upgrade)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The day's round over the file as the program makes it: a few pages a step from the event
// loop, the copy checked, the oldest copies removed; each iteration is another day.
void DailyBackupRound(benchmark::State &state) {
    files().freshWork();
    QDateTime day(QDate(2024, 3, 1), QTime(8, 0));
    measure(
        state, [&day] { day = day.addDays(1); },
        [&day] {
            DailyBackup round(BackupRotation(files().backups, [day] { return day; }),
                              {files().work});
            QEventLoop loop;
            QObject::connect(&round, &DailyBackup::finished, &loop, &QEventLoop::quit);
            round.start();
            loop.exec();
        });
}
BENCHMARK(DailyBackupRound)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The check of a file at every start, before the window opens.
void StartCheck(benchmark::State &state) {
    files().freshWork();
    measure(
        state, [] {},
        [] {
            if (!SqliteFile(files().work, SqliteFile::Mode::ReadWrite).damage().isEmpty())
                std::abort();
        });
}
BENCHMARK(StartCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    files();
    plainCopySeconds();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
