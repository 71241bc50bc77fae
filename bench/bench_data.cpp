// The data store against plain sqlite3 loops: opening a large document list, moving the master
// of a large detail, and the row store's memory.
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"

#include "BenchFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 1'000'000;
constexpr int kMasters = 10'000;
constexpr int kDetails = 300'000;

// One temporary folder holding a document base of a million rows and a staff file of ten
// thousand employees with three hundred thousand sick-leave entries.
struct Files {
    QTemporaryDir dir;
    QString documents = dir.filePath(QStringLiteral("dokumenty.db"));
    QString staff = dir.filePath(QStringLiteral("kadrel.db"));

    Files() {
        writeDocumentBase(documents, kDocuments,
                          {"Kadry\\Umowy\\", "BHP\\Szkolenia\\Instruktaż ogólny\\", "Płace\\",
                           "RODO\\Upoważnienia\\"},
                          {"Wzór dokumentu"}, 7);
        sqlite3 *db = nullptr;
        std::mt19937 random(7);
        sqlite3_stmt *insert = nullptr;
        sqlite3_open(staff.toUtf8().constData(), &db);
        benchExec(db, "CREATE TABLE pracownicy (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " NAZWISKOIMIE VARCHAR(100));"
                      "CREATE TABLE l4 (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDP INTEGER,"
                      " DATAROZ DATE, DATAZAK DATE); BEGIN;");
        for (int i = 0; i < kMasters; ++i)
            benchExec(db, "INSERT INTO pracownicy (NAZWISKOIMIE) VALUES ('Pracownik " +
                              std::to_string(i) + "')");
        sqlite3_prepare_v2(db, "INSERT INTO l4 (IDP, DATAROZ, DATAZAK) VALUES (?, ?, ?)", -1,
                           &insert, nullptr);
        for (int i = 0; i < kDetails; ++i) {
            sqlite3_bind_int(insert, 1, static_cast<int>(random() % kMasters) + 1);
            sqlite3_bind_text(insert, 2, "2019-03-14", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, "2019-03-20", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        benchExec(db, "COMMIT;");
        sqlite3_close(db);
    }
};

Files &files() {
    static Files instance;
    return instance;
}

const char *kDocumentQuery = "select * from dokumenty order by nazwa";

void PlainLoopOpen(benchmark::State &state) {
    sqlite3 *db = nullptr;
    sqlite3_open(files().documents.toUtf8().constData(), &db);
    for (auto _ : state) {
        std::vector<std::string> values;
        values.reserve(3 * kDocuments);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, kDocumentQuery, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < 3; ++c)
                values.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                    static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(values.data());
    }
    sqlite3_close(db);
}
BENCHMARK(PlainLoopOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void DatasetOpen(benchmark::State &state) {
    Connection connection(QStringLiteral("ZConnection1"));
    connection.setDatabase(files().documents);
    Dataset documents(QStringLiteral("qdok"), &connection);
    documents.setSql(QString::fromLatin1(kDocumentQuery));
    for (auto _ : state) {
        documents.open();
        benchmark::DoNotOptimize(documents.recordCount());
        state.PauseTiming();
        documents.close();
        state.ResumeTiming();
    }
}
BENCHMARK(DatasetOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// Heap bytes a row of the open document list takes, beside the UTF-8 text it holds.
void RowStoreMemory(benchmark::State &state) {
    Connection connection(QStringLiteral("ZConnection1"));
    connection.setDatabase(files().documents);
    Dataset documents(QStringLiteral("qdok"), &connection);
    documents.setSql(QString::fromLatin1(kDocumentQuery));
    double perRow = 0;
    double textPerRow = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        documents.open();
        const size_t after = mallinfo2().uordblks;
        state.PauseTiming();
        sqlite3 *db = nullptr;
        sqlite3_open(files().documents.toUtf8().constData(), &db);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "select sum(length(cast(id as text)) + length(cast(nazwa as blob)) +"
                           " length(cast(patch as blob))) from dokumenty",
                           -1, &stmt, nullptr);
        sqlite3_step(stmt);
        textPerRow = static_cast<double>(sqlite3_column_int64(stmt, 0)) / kDocuments;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        perRow = static_cast<double>(after - before) / documents.recordCount();
        documents.close();
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = perRow;
    state.counters["text_bytes_per_row"] = textPerRow;
    state.counters["goal_bytes_per_row"] = 2 * (textPerRow + 16 * 3);
    state.counters["ratio_to_goal"] = perRow / (2 * (textPerRow + 16 * 3));
}
BENCHMARK(RowStoreMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

struct Staff {
    Connection connection{QStringLiteral("Zkompd")};
    Dataset employees{QStringLiteral("qprac"), &connection};
    DataSource source{QStringLiteral("dprac"), &employees};
    Dataset leave{QStringLiteral("ql4"), &connection};

    explicit Staff(bool linked) {
        connection.setDatabase(files().staff);
        employees.setSql(QStringLiteral("select * from pracownicy order by nazwiskoimie"));
        leave.setSql(QStringLiteral("select * from l4 order by dataroz"));
        if (linked)
            leave.setMaster(&source, {QStringLiteral("ID")}, {QStringLiteral("IDP")});
        employees.open();
        leave.open();
    }
};

void MasterMove(benchmark::State &state) {
    Staff staff(true);
    int row = 0;
    staff.employees.moveTo(1); // the first move builds the link index
    for (auto _ : state) {
        row = (row + 7) % kMasters;
        staff.employees.moveTo(row);
        benchmark::DoNotOptimize(staff.leave.recordCount());
    }
}
BENCHMARK(MasterMove)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// What a re-filter would cost if it looked at every detail row.
void FullScanOfDetail(benchmark::State &state) {
    Staff staff(false);
    const int link = staff.leave.field(QStringLiteral("IDP"));
    qint64 key = 0;
    for (auto _ : state) {
        key = (key + 7) % kMasters;
        int matches = 0;
        for (int r = 0; r < staff.leave.rowCount(); ++r)
            matches += staff.leave.value(r, link).toLongLong() == key;
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(FullScanOfDetail)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
