// The employee list's deadlines for a firm of a thousand employees with twenty thousand
// examination, training and qualification entries and fifty thousand sick-leave entries: worked
// out from the file as the staff page does when it is shown, one employee's worked out again as
// after a post, and every employee's put into words as the overview of deadlines and the diary
// need them; each beside the reference, the plain reading of the same rows over the sqlite3 API
// with every value read as text, measured in the same run. Then the page itself: the list
// painted plain on showing, and coloured one turn of the event loop later. A frame is 16 ms.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "staff/DeadlineReader.h"
#include "staff/StaffRegister.h"
#include "ui/DbGrid.h"

#include <QDir>
#include <QTemporaryDir>

#include "BenchFiles.h"
#include "BenchQt.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <type_traits>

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

// A program folder whose kadrel.db holds the firm.
struct Folder {
    QTemporaryDir dir;

    Folder() {
        QDir(dir.path()).mkpath(QStringLiteral("db"));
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
    QString file() const { return dir.filePath(QStringLiteral("db/kadrel.db")); }
};

Folder &folder() {
    static Folder instance;
    return instance;
}

// The processor time of this thread: the machine is shared, and the wall clock counts the
// other programs' turns too.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void readPlain(sqlite3 *db) {
    for (const char *sql : kQueries) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        sqlite3_finalize(stmt);
    }
}

// Each iteration runs the work, then the reference untimed: the plain reading. Reports the best
// processor time of each and their ratio, which is the figure that counts.
class Timed {
public:
    explicit Timed(benchmark::State &state)
        : m_state(state) {
        sqlite3_open(folder().file().toUtf8().constData(), &m_plain);
    }
    ~Timed() {
        sqlite3_close(m_plain);
        m_state.counters["best ms"] = m_best * 1e3;
        m_state.counters["plain reading ms"] = m_reference * 1e3;
        m_state.counters["ratio to plain reading"] = m_best / m_reference;
    }

    // `work` may time itself and return its seconds, leaving out what it does first.
    template <typename Work> void run(Work work) {
        for (auto _ : m_state) {
            const double start = cpuSeconds();
            double seconds = 0;
            if constexpr (std::is_same_v<decltype(work()), double>)
                seconds = work();
            else
                work();
            m_best = std::min(m_best, seconds > 0 ? seconds : cpuSeconds() - start);
            m_state.PauseTiming();
            const double plain = cpuSeconds();
            readPlain(m_plain);
            m_reference = std::min(m_reference, cpuSeconds() - plain);
            m_state.ResumeTiming();
        }
    }

private:
    benchmark::State &m_state;
    sqlite3 *m_plain = nullptr;
    double m_best = std::numeric_limits<double>::max();
    double m_reference = std::numeric_limits<double>::max();
};

void BM_PlainRows(benchmark::State &state) {
    sqlite3 *db = nullptr;
    sqlite3_open(folder().file().toUtf8().constData(), &db);
    Timed(state).run([db] { readPlain(db); });
    sqlite3_close(db);
}

struct Open {
    Connection connection{QStringLiteral("Zkompd")};
    Open() {
        connection.setDatabase(folder().file());
        connection.connect();
    }
};

// What the page works out when it is shown: every employee's state.
void BM_ListState(benchmark::State &state) {
    Open open;
    std::int64_t warned = 0;
    Timed(state).run([&] {
        const QHash<qint64, DeadlineReader::Standing> standings =
            DeadlineReader::standings(&open.connection, kToday);
        warned = std::count_if(standings.begin(), standings.end(), [](const auto &standing) {
            return standing.state != Deadlines::State::Fine;
        });
        benchmark::DoNotOptimize(warned);
    });
    state.counters["employees warned"] = double(warned);
}

// What the page works out after a post: the state of the one employee it touched.
void BM_OneEmployeeAfterPost(benchmark::State &state) {
    Open open;
    qint64 employee = 0;
    Timed(state).run([&] {
        employee = employee % kEmployees + 1;
        benchmark::DoNotOptimize(DeadlineReader::standingOf(&open.connection, employee, kToday));
    });
}

// Every deadline of every employee put into words, for the overview and the diary.
void BM_AllDeadlinesDescribed(benchmark::State &state) {
    Open open;
    Timed(state).run(
        [&] { benchmark::DoNotOptimize(DeadlineReader::read(&open.connection, kToday)); });
}

// The staff page shown again: until its list is painted without colours, and until it is
// painted with them, one turn of the event loop later. On a new day the page works out every
// employee's state again; shown again the same day it works out only what changed, here nothing.
void BM_PageShown(benchmark::State &state) {
    const bool newDay = state.range(0) != 0;
    Clock::setCurrentDateTime(QDateTime(kToday, QTime(12, 0)));
    Tdm module;
    dm = &module;
    module.setDatabaseFolder(folder().dir.path());
    for (Dataset *dataset : {module.qprac, module.ql4, module.qbad})
        dataset->open();
    BenchWindow window(QSize(1280, 800));
    StaffRegister staff(window.page);
    window.show();
    QApplication::processEvents();
    bool coloured = false;
    QObject::connect(staff.DBGridPrac->datasetModel(), &QAbstractItemModel::dataChanged, &staff,
                     [&] { coloured = true; });
    double plain = std::numeric_limits<double>::max();
    int days = 0;
    Timed(state).run([&] {
        window.page->hide();
        QApplication::processEvents();
        coloured = false;
        if (newDay)
            Clock::setCurrentDateTime(QDateTime(kToday.addDays(++days % 2), QTime(12, 0)));
        const double start = cpuSeconds();
        window.page->show();
        staff.DBGridPrac->viewport()->repaint();
        plain = std::min(plain, cpuSeconds() - start);
        QApplication::processEvents();
        while (newDay && !coloured)
            QApplication::processEvents();
        staff.DBGridPrac->viewport()->repaint();
        return cpuSeconds() - start;
    });
    state.SetLabel(newDay ? "new day" : "same day");
    state.counters["painted plain ms"] = plain * 1e3;
    dm = nullptr;
    Clock::setCurrentDateTime(QDateTime());
}

} // namespace

BENCHMARK(BM_PlainRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneEmployeeAfterPost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllDeadlinesDescribed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageShown)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    return runWidgetBenchmarks(argc, argv, [] { folder(); });
}
