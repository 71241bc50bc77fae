// Filling one form: a bundled employment contract filled for one employee of a staff file of a
// thousand, the firm's details and the person's file read afresh, the copy written under a new
// name. Beside it, the plain copy of the same document to a new file, which any fill has to do.
#include "data/Connection.h"
#include "forms/FormFill.h"
#include "forms/FormRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BenchFiles.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

constexpr int kEmployees = 1'000;

const QString contract = QStringLiteral(STAGE_DIR "/druki/Kadry/Umowy o pracę/"
                                                  "Umowa o pracę na czas określony.rtf");

struct Folder {
    QTemporaryDir dir;
    Connection staff{QStringLiteral("Zkompd")};

    Folder() {
        const QString path = dir.filePath(QStringLiteral("kadrel.db"));
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        QFile schema(QStringLiteral(SQL_DIR "/kadrel.sql"));
        schema.open(QIODevice::ReadOnly);
        benchExec(db, schema.readAll().toStdString());
        benchExec(db, "BEGIN; INSERT INTO firma (ID, NAZWA, ULICA, KOD, MIASTO, NIP, REPREZENTANT) "
                      "VALUES (1, 'Zakład Ślusarski Żuraw s.c.', 'ul. Żeromskiego 5', '90-001', "
                      "'Łódź', '5260250274', 'Anna Źrebięcka')");
        for (int id = 1; id <= kEmployees; ++id) {
            const std::string key = std::to_string(id);
            benchExec(db, "INSERT INTO akta (IDA, NAZWISKOIMIE, PESEL, MIEJSCEZAMELD) VALUES (" +
                              key + ", 'Pracownik " + key +
                              "', '85030712345', 'ul. Długa 1, 31-147 Kraków')");
            benchExec(db, "INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, DATAZAT, "
                          "DATAKONCAUMOWY, IDAKTA) VALUES (" +
                              key + ", 'Pracownik " + key + "', 'ślusarz', '2020-02-01', " +
                              "'2027-01-31', " + key + ")");
        }
        benchExec(db, "COMMIT");
        sqlite3_close(db);
        staff.setDatabase(path);
        staff.connect();
    }
};

Folder &folder() {
    static Folder instance;
    return instance;
}

// Each copy is removed again, so that every fill finds its name free, as a user's first of
// the day does.
QString output() {
    return folder().dir.filePath(QStringLiteral("wypelnione"));
}

void BM_CopyDocument(benchmark::State &state) {
    QDir().mkpath(output());
    const QString copy = output() + QStringLiteral("/kopia.rtf");
    for (auto _ : state) {
        if (!QFile::copy(contract, copy)) {
            state.SkipWithError("the bundled contract is missing: build the documents target");
            break;
        }
        QFile::remove(copy);
    }
}

void BM_FillForm(benchmark::State &state) {
    FormRecords::Choice choice;
    choice.employee = kEmployees / 2;
    for (auto _ : state) {
        QFile file(contract);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the bundled contract is missing: build the documents target");
            break;
        }
        const QByteArray document = file.readAll();
        FormFields::Rows rows;
        FormRecords::readChoice(&folder().staff, choice, rows);
        FormRecords::readFirm(&folder().staff, rows);
        const FormFill::Result filled = FormFill::fill(document, rows);
        QFile::remove(
            FormFill::writeNew(output(),
                               FormFill::fileName(QStringLiteral("Umowa"),
                                                  QStringLiteral("Pracownik"), QDate(2026, 12, 17)),
                               filled.rtf));
    }
}

} // namespace

BENCHMARK(BM_CopyDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillForm)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
