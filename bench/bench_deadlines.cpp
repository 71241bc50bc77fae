// The employee list's deadlines for a firm of a thousand employees with twenty thousand
// examination, training and qualification entries and fifty thousand sick-leave entries: worked
// out from the file as the staff page does when it is shown and after each post, beside the
// plain reading of the same rows over the sqlite3 API with every value read as text. A frame is
// 16 ms.
#include "data/Connection.h"
#include "staff/DeadlineReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "BenchFiles.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kEmployees = 1'000;
constexpr int kEntries = 20'000;
constexpr int kSickLeaves = 50'000;
const QDate kToday(2026, 6, 15);

const char *const kQueries[] = {
    "select ID, NAZWISKOIMIE, forma, DATAZAT from pracownicy",
    "select IDP, RODZAJ, DATA, WAZNEDO, GRUPA from badania",
    "select IDP, DATAROZ, DATAZAK from l4",
};

struct Folder {
    QTemporaryDir dir;

    Folder() {
        sqlite3 *db = newStaffFile(file(), QStringLiteral(SQL_DIR "/kadrel.sql"));
        benchExec(db, "BEGIN");
        std::mt19937 random(2026);
        std::uniform_int_distribution<int> employee(1, kEmployees);
        std::uniform_int_distribution<int> day(0, 3000);
        std::uniform_int_distribution<int> length(0, 40);
        const auto sqlDate = [](int offset) {
            return QDate(2018, 1, 1)
                .addDays(offset)
                .toString(QStringLiteral("''yyyy-MM-dd''"))
                .toStdString();
        };
        const char *kinds[] = {"Badanie okresowe",
                               "Szkolenie okresowe BHP",
                               "Badanie wstępne",
                               "Szkolenie wstępne BHP",
                               "G1",
                               "Uprawnienia UDT"};
        for (int id = 1; id <= kEmployees; ++id)
            benchExec(db, "INSERT INTO pracownicy (NAZWISKOIMIE, forma, DATAZAT) VALUES "
                          "('Pracownik " +
                              std::to_string(id) + "', 'Stanowisko', " + sqlDate(day(random)) +
                              ")");
        for (int n = 0; n < kEntries; ++n) {
            const int done = day(random);
            benchExec(db, std::string("INSERT INTO badania (IDP, RODZAJ, DATA, WAZNEDO, GRUPA) "
                                      "VALUES (") +
                              std::to_string(employee(random)) + ", '" + kinds[n % 6] + "', " +
                              sqlDate(done) + ", " + sqlDate(done + 1095) + ", 'robotnicze')");
        }
        for (int n = 0; n < kSickLeaves; ++n) {
            const int first = day(random);
            benchExec(db, "INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES (" +
                              std::to_string(employee(random)) + ", " + sqlDate(first) + ", " +
                              sqlDate(first + length(random)) + ")");
        }
        benchExec(db, "COMMIT");
        sqlite3_close(db);
    }
    QString file() const { return dir.filePath(QStringLiteral("kadrel.db")); }
};

Folder &folder() {
    static Folder instance;
    return instance;
}

void BM_PlainRows(benchmark::State &state) {
    sqlite3 *db = nullptr;
    sqlite3_open(folder().file().toUtf8().constData(), &db);
    for (auto _ : state) {
        for (const char *sql : kQueries) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
}

void BM_ListState(benchmark::State &state) {
    Connection connection(QStringLiteral("Zkompd"));
    connection.setDatabase(folder().file());
    connection.connect();
    std::int64_t warned = 0;
    for (auto _ : state) {
        const QList<DeadlineReader::Person> people = DeadlineReader::read(&connection, kToday);
        warned = std::count_if(people.begin(), people.end(), [](const auto &person) {
            return person.state != Deadlines::State::Fine;
        });
        benchmark::DoNotOptimize(warned);
    }
    state.counters["employees warned"] = double(warned);
}

} // namespace

BENCHMARK(BM_PlainRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListState)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
