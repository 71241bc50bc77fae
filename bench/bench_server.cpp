// The data store on a database server against a plain libpq loop reading the same rows into
// plain C structures, with the same open over a database file beside it; and the time of
// posting one edited row on both engines.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "tests/common/PgServer.h"
#include "upkeep/ServerSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "Percentile.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1'000'000;
constexpr int kPosts = 10'000;

const QString kSchema = QStringLiteral(
    "CREATE TABLE pracownicy (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAZWISKOIMIE VARCHAR(100),"
    " forma VARCHAR(100), DATAZAT DATE, URLOP INTEGER);");
const char *kQuery = "select * from pracownicy order by id";

// A server with a million employees in `kadrel`, and a file with the same rows.
struct Databases {
    PgServer server;
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("kadrel.db"));

    Databases() {
        const QString failure = server.start();
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "the server did not start: %s\n", qPrintable(failure));
            std::exit(1);
        }
        const QString fill = server.exec(
            QStringLiteral("kadrel"),
            {ServerSchema(kSchema).script(),
             QStringLiteral("INSERT INTO pracownicy (nazwiskoimie, forma, datazat, urlop) SELECT "
                            "'Pracownik ' || i || ' Żółć', 'Stanowisko ' || (i % 50), date "
                            "'2010-01-01' + (i % 4000), i % 30 FROM generate_series(1, %1) i")
                 .arg(kRows),
             QStringLiteral("VACUUM ANALYZE pracownicy")});
        if (!fill.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(fill));
            std::exit(1);
        }
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        const QByteArray sql =
            (kSchema + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < %1) INSERT INTO pracownicy (NAZWISKOIMIE,"
                                      " forma, DATAZAT, URLOP) SELECT 'Pracownik ' || i || ' Żółć',"
                                      " 'Stanowisko ' || (i % 50), date('2010-01-01', '+' || "
                                      "(i % 4000) || ' days'), i % 30 FROM n;")
                           .arg(kRows))
                .toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

Databases &databases() {
    static Databases instance;
    return instance;
}

// The plain loop: the whole result from libpq, then each row into a C structure.
struct Employee {
    long long id;
    char *name;
    char *position;
    int year, month, day;
    int leave;
};

void plainLibpqOpen() {
    const QByteArray host = databases().server.socketDir().toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", "client_encoding", nullptr};
    const char *values[] = {host.constData(), "5432", "kadrel", "postgres", "UTF8", nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 0);
    PGresult *result = PQexec(conn, kQuery);
    const int rows = PQntuples(result);
    std::vector<Employee> employees(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        Employee &e = employees[size_t(r)];
        e.id = std::atoll(PQgetvalue(result, r, 0));
        e.name = strdup(PQgetvalue(result, r, 1));
        e.position = strdup(PQgetvalue(result, r, 2));
        std::sscanf(PQgetvalue(result, r, 3), "%d-%d-%d", &e.year, &e.month, &e.day);
        e.leave = std::atoi(PQgetvalue(result, r, 4));
    }
    PQclear(result);
    PQfinish(conn);
    benchmark::DoNotOptimize(employees.data());
    for (Employee &e : employees) {
        std::free(e.name);
        std::free(e.position);
    }
}

void datasetOpen(bool server) {
    Connection connection(QStringLiteral("Zkompd"));
    if (server)
        connection.setServer(databases().server.address());
    else
        connection.setDatabase(databases().file);
    Dataset employees(QStringLiteral("qprac"), &connection);
    employees.setSql(QString::fromLatin1(kQuery));
    employees.open();
    if (employees.recordCount() != kRows)
        std::abort();
}

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:").
long statusKilobytes(const char *field) {
    FILE *status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kilobytes = -1;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            kilobytes = std::atol(line + std::strlen(field));
    if (status)
        std::fclose(status);
    return kilobytes;
}

// How far `work` raises the resident memory of a child process above where it starts, in
// kilobytes. The child first hands the heap that this process freed back to the system and
// starts its peak afresh: otherwise work that fits in the freed heap would seem to cost nothing.
long peakKilobytes(const std::function<void()> &work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        malloc_trim(0);
        FILE *clear = std::fopen("/proc/self/clear_refs", "w");
        if (!clear || std::fputs("5", clear) < 0 || std::fclose(clear) != 0) {
            std::fprintf(stderr, "cannot reset the peak memory in /proc/self/clear_refs\n");
            _exit(1);
        }
        const long before = statusKilobytes("VmRSS:");
        work();
        const long grown = statusKilobytes("VmHWM:") - before;
        if (write(pipeEnds[1], &grown, sizeof grown) != sizeof grown)
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    long grown = -1;
    if (read(pipeEnds[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (grown < 0)
        std::abort();
    return grown;
}

// The reference of this run: the plain loop's fastest time and its peak memory.
double referenceSeconds = 0;
double referenceKilobytes = 0;

void measure(benchmark::State &state, const std::function<void()> &work, bool reference) {
    databases();
    double fastest = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        fastest = std::min(
            fastest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double kilobytes = double(peakKilobytes(work));
    state.counters["peak_kb"] = kilobytes;
    if (reference) {
        referenceSeconds = fastest;
        referenceKilobytes = kilobytes;
    } else if (referenceSeconds > 0) {
        state.counters["time_ratio"] = fastest / referenceSeconds;
        state.counters["memory_ratio"] = kilobytes / referenceKilobytes;
    }
}

void PlainLibpqOpen(benchmark::State &state) {
    measure(state, plainLibpqOpen, true);
}
BENCHMARK(PlainLibpqOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// Goal: time_ratio at most 1.2, memory_ratio at most 1.3.
void ServerDatasetOpen(benchmark::State &state) {
    measure(
        state, [] { datasetOpen(true); }, false);
}
BENCHMARK(ServerDatasetOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void FileDatasetOpen(benchmark::State &state) {
    measure(
        state, [] { datasetOpen(false); }, false);
}
BENCHMARK(FileDatasetOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// One edited row posted: median and 95th percentile of single posts, in microseconds.
void postEdits(benchmark::State &state, bool server) {
    Connection connection(QStringLiteral("Zkompd"));
    if (server)
        connection.setServer(databases().server.address());
    else
        connection.setDatabase(databases().file);
    Dataset employees(QStringLiteral("qprac"), &connection);
    employees.setSql(QStringLiteral("select * from pracownicy where id <= 1000 order by id"));
    employees.open();
    std::vector<double> micros;
    micros.reserve(kPosts);
    for (auto _ : state) {
        for (int i = 0; i < kPosts; ++i) {
            employees.moveTo(i % 1000);
            employees.edit();
            employees.setFieldValue(QStringLiteral("URLOP"), i % 26);
            const auto start = std::chrono::steady_clock::now();
            employees.post();
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    state.counters["median_us"] = percentile(micros, 50);
    state.counters["p95_us"] = percentile(micros, 95);
}

void FilePost(benchmark::State &state) {
    postEdits(state, false);
}
BENCHMARK(FilePost)->Unit(benchmark::kMillisecond)->Iterations(1);

void ServerPost(benchmark::State &state) {
    postEdits(state, true);
}
BENCHMARK(ServerPost)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
