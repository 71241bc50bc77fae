// Several workstations writing to one server for a long while, the server killed halfway.
//
// The server gets the staff schema and 300,000 employees. One writer first works alone for a
// tenth of the run (5 to 30 seconds): its post latency on a quiet server is the reference of
// this run. Then five writers, each this program started again in its writer mode, open the
// whole employee table through the data store and post random edits, inserts and deletes
// through it, as the program does, for 600 seconds; the environment variable
// KOMPENDOR_SOAK_SECONDS sets another length, at least 30 (KOMPENDOR_SOAK_SECONDS=60 for a
// quick run).
//
// Beside the employees each writer adds entries of its own to the sick-leave and employment
// history tables (a detail row named by its writer and its write's number) and deletes one of
// them now and then and brings it back at once, as "Usuń" and "Cofnij" do. Every few seconds
// the network between the writers and the server is cut (every connection closed at once by a
// proxy in this program), beside the server's restart.
//
// The writers run no event loop, so they never read the table again on another's notice: each
// works on its own copy as it grows stale, and a write on a row another writer changed or
// deleted meanwhile is refused as the program refuses it (a conflict). Halfway through, the
// server is stopped at once (pg_ctl stop -m immediate: no server process finishes its work)
// and started again on the same data folder three seconds later; the writers go on through
// the connections they have, which connect again by themselves.
//
// Each writer logs every write it tried: the row's key, what it did, the stamp of the row as
// it read it, the outcome (acknowledged; refused as changed or deleted elsewhere; or failed
// with no answer, which may or may not have reached the table), the checksum of the row as
// acknowledged and the post's latency. A written name ends in its write's stamp ("#writer.seq"),
// so the final table tells which write each row's values come from, and each write names the
// one it overwrote. At the end every row is checked against the write it names (or its seeded
// values) and every acknowledged write against the final table: an acknowledged edit or insert
// must be the row's last write or be overwritten by later writes that followed it in the
// row's chain, an acknowledged delete must leave the row gone, and no refused write may show,
// nor one reported as failed with nothing kept. Every acknowledged detail entry must be there
// exactly once (after its delete and undo too), one reported failed not at all, and none twice.
// The test server runs with fsync off: this checks a server that dies, not a machine that
// loses power.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/RowSnapshot.h"
#include "tests/common/CutProxy.h"
#include "tests/common/PgServer.h"
#include "tests/common/ProcessEnd.h"
#include "upkeep/ServerSchema.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

#include "Percentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kSeeded = 300'000;
constexpr int kWriters = 5;
constexpr int kHotRows = 1000;
constexpr qint64 kOutageMs = 3000;
constexpr qint64 kCutEveryMs = 4000;
const char *writerMode = "--soak-writer";

const QString Changed =
    QStringLiteral("Ten rekord zmienił w międzyczasie inny użytkownik. Dane zostały odczytane "
                   "ponownie — wprowadź zmianę jeszcze raz.");
const QString Deleted = QStringLiteral("Ten rekord usunął w międzyczasie inny użytkownik.");
const QString MayBeStored = QStringLiteral("Zapis mógł już dotrzeć do serwera");
const QString OutcomeUnknown = QStringLiteral("Nie wiadomo, czy zapis został zachowany");

// The two detail tables: a writer's entry is named by the writer (the link column) and by its
// write's number, the days from a fixed date to its date.
struct DetailTable {
    const char *table;
    const char *link;
    const char *date;
};
constexpr DetailTable kDetails[] = {{"l4", "IDP", "DATAROZ"}, {"zatrudnienie", "ID", "OD"}};
const QDate kDetailEpoch(2000, 1, 1);

// A failure the program does not say may have reached the server (a write whose answer never
// came, a COMMIT whose outcome could not be found out) is one that did not: a failed connection
// or BEGIN, or a transaction that went with its connection.
char statusOf(const DbError &error) {
    const QString &message = error.message();
    if (message == Changed)
        return 'C';
    if (message == Deleted)
        return 'D';
    return message.contains(MayBeStored) || message.contains(OutcomeUnknown) ? 'U' : 'F';
}

qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A write's stamp: its writer and its number in the writer's log; 0 for the seeded values.
qint64 stampOf(int writer, qint64 seq) {
    return (qint64(writer) << 40) | seq;
}

qint64 stampInName(const QString &name) {
    const qsizetype mark = name.lastIndexOf(u'#');
    if (mark < 0)
        return 0;
    const QStringList parts = name.mid(mark + 1).split(u'.');
    return parts.size() == 2 ? stampOf(parts[0].toInt(), parts[1].toLongLong()) : -1;
}

// FNV-1a over every column of a row as the dataset shows it.
quint64 rowChecksum(const Dataset &set, int row) {
    quint64 hash = 14695981039346656037ull;
    const auto add = [&hash](const QByteArray &bytes) {
        for (const char c : bytes) {
            hash ^= quint8(c);
            hash *= 1099511628211ull;
        }
    };
    for (int field = 0; field < int(set.fields().size()); ++field) {
        const QVariant value = set.value(row, field);
        add(value.isNull() ? QByteArray("\x01") : value.toString().toUtf8());
        add(QByteArray("\x1f"));
    }
    return hash;
}

std::unique_ptr<Dataset> openEmployees(Connection &connection) {
    auto set = std::make_unique<Dataset>(QStringLiteral("qprac"), &connection);
    set->setSql(QStringLiteral("select * from pracownicy order by id"));
    set->open();
    return set;
}

std::unique_ptr<Dataset> openDetails(Connection &connection, int table, int writer) {
    const DetailTable &detail = kDetails[table];
    auto set = std::make_unique<Dataset>(QString::fromLatin1(detail.table), &connection);
    set->setSql(QStringLiteral("select * from %1 where %2 = %3")
                    .arg(QLatin1String(detail.table), QLatin1String(detail.link))
                    .arg(writer));
    set->open();
    return set;
}

// A detail entry deleted and brought back at once, as "Usuń" and "Cofnij" do; the undo is
// tried again while it fails, as a user would click "Cofnij" again. The outcome of the undo.
char deleteAndUndo(Dataset &set, int row) {
    set.moveTo(row);
    const RowSnapshot kept = RowSnapshot::ofCurrent(&set);
    try {
        set.remove();
    } catch (const DbError &error) {
        if (statusOf(error) == 'F')
            return 'F';
    }
    char status = 'U';
    for (int attempt = 0; attempt < 50 && status != 'A'; ++attempt) {
        try {
            RowSnapshot::restore({&kept});
            status = 'A';
        } catch (const DbError &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    return status;
}

// The writer mode: waits for "go" on its input, then writes for `seconds`, logging each write.
int runWriter(const QString &socketDir, int writer, double seconds, const QString &logPath) {
    Connection connection(QStringLiteral("Zkompd"));
    connection.setServer(PgServer::addressAt(socketDir));
    std::unique_ptr<Dataset> set = openEmployees(connection);
    std::unique_ptr<Dataset> details[] = {openDetails(connection, 0, writer),
                                          openDetails(connection, 1, writer)};
    const int id = set->field(QStringLiteral("ID"));
    const int name = set->field(QStringLiteral("NAZWISKOIMIE"));
    FILE *log = std::fopen(logPath.toLocal8Bit().constData(), "w");
    if (!log)
        return 1;
    std::setvbuf(log, nullptr, _IOLBF, 0);
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;

    std::mt19937_64 random(quint64(writer) * 7919 + 1);
    const auto below = [&random](qint64 n) { return n > 0 ? qint64(random() % quint64(n)) : 0; };
    const qint64 deadline = nowMs() + qint64(seconds * 1000);
    char lastStatus = 'A';
    for (qint64 seq = 1; nowMs() < deadline; ++seq) {
        // A list whose reading failed with the connection is read again first, as F5 does.
        bool closed = false;
        for (const std::unique_ptr<Dataset> &list : details)
            if (!list->isOpen())
                try {
                    list->open();
                } catch (const DbError &) {
                    closed = true;
                }
        if (closed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        const int draw = int(below(100));
        char op = draw < 60 ? 'E' : draw < 75 ? 'I' : draw < 85 ? 'R' : draw < 94 ? 'L' : 'B';
        const int table = int(below(2));
        Dataset &detail = *details[table];
        if (op == 'B' && detail.recordCount() == 0)
            op = 'L';
        if ((op == 'E' || op == 'R') && set->recordCount() == 0)
            op = 'I';
        // Half of the edits and deletes fall on the first rows, which every writer holds.
        const int count = set->recordCount();
        const int row = int(below(2) ? below(std::min(count, kHotRows)) : below(count));
        qint64 key = 0;
        qint64 previous = -1;
        const auto fill = [&] {
            set->setFieldValue(
                name,
                QStringLiteral("Pracownik %1 Żółć #%2.%3").arg(below(100000)).arg(writer).arg(seq));
            set->setFieldValue(QStringLiteral("forma"),
                               QStringLiteral("Stanowisko %1").arg(below(50)));
            set->setFieldValue(QStringLiteral("DATAZAT"), QDate(2000, 1, 1).addDays(below(9000)));
            set->setFieldValue(QStringLiteral("URLOP"), 20 + below(7));
            set->setFieldValue(QStringLiteral("URLOPUZAOST"), below(27));
        };
        char status = 'A';
        quint64 checksum = 0;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        try {
            if (op == 'L' || op == 'B') {
                // A detail write is logged by its table and the number of its entry.
                key = table;
                if (op == 'L') {
                    previous = seq;
                    detail.append();
                    detail.setFieldValue(QLatin1String(kDetails[table].link), writer);
                    detail.setFieldValue(QLatin1String(kDetails[table].date),
                                         kDetailEpoch.addDays(seq));
                    start = std::chrono::steady_clock::now();
                    detail.post();
                } else {
                    const int entry = int(below(detail.recordCount()));
                    previous = kDetailEpoch.daysTo(
                        detail.value(entry, detail.field(QLatin1String(kDetails[table].date)))
                            .toDate());
                    start = std::chrono::steady_clock::now();
                    status = deleteAndUndo(detail, entry);
                    detail.reopen(detail.sql());
                }
            } else if (op == 'I') {
                set->append();
                fill();
            } else {
                set->moveTo(row);
                key = set->fieldValue(id).toLongLong();
                previous = stampInName(set->fieldValue(name).toString());
                if (op == 'E') {
                    set->edit();
                    fill();
                }
            }
            if (op == 'E' || op == 'I' || op == 'R') {
                start = std::chrono::steady_clock::now();
                if (op == 'R')
                    set->remove();
                else
                    set->post();
                if (op == 'I')
                    key = set->fieldValue(id).toLongLong();
                if (op != 'R')
                    checksum = rowChecksum(*set, set->currentRow());
            }
        } catch (const DbError &error) {
            status = statusOf(error);
            if (set->state() != Dataset::State::Browsing)
                set->cancel();
            if (detail.isOpen() && detail.state() != Dataset::State::Browsing)
                detail.cancel();
            if (status == 'U' || status == 'F') {
                // The first failure of an outage is told; the log holds every one.
                if (lastStatus != status)
                    std::fprintf(stderr, "writer %d: %s\n", writer, error.what());
                // As a user would, wait a moment before the next try.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
        lastStatus = status;
        std::fprintf(log, "%lld %c %lld %lld %c %llu %lld %lld\n", seq, op, key, previous, status,
                     static_cast<unsigned long long>(checksum), micros, nowMs());
    }
    std::fclose(log);
    return 0;
}

struct Write {
    int writer;
    qint64 seq;
    // E(dit), I(nsert), R(emove) an employee; L: add a detail entry, B: delete one and undo
    char op;
    qint64 key;      // the employee's; for a detail entry its table
    qint64 previous; // the stamp of the row as read, -1 for an insert; a detail entry's number
    // A(cknowledged), C(hanged elsewhere), D(eleted elsewhere), F(ailed, nothing kept),
    // U(nknown: the answer never came)
    char status;
    quint64 checksum;
    qint64 micros;
    qint64 ms;
};

std::vector<Write> readLog(const QString &path, int writer) {
    std::vector<Write> writes;
    FILE *file = std::fopen(path.toLocal8Bit().constData(), "r");
    if (!file)
        return writes;
    Write w{};
    w.writer = writer;
    unsigned long long checksum = 0;
    while (std::fscanf(file, "%lld %c %lld %lld %c %llu %lld %lld", &w.seq, &w.op, &w.key,
                       &w.previous, &w.status, &checksum, &w.micros, &w.ms) == 8) {
        w.checksum = checksum;
        writes.push_back(w);
    }
    std::fclose(file);
    return writes;
}

// Writer processes of one phase, each started in the writer mode with its own log.
class Writers {
public:
    Writers(const QString &socketDir, const QString &logDir, const std::vector<int> &indexes,
            double seconds) {
        for (int index : indexes) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationFilePath(),
                           {QString::fromLatin1(writerMode), socketDir, QString::number(index),
                            QString::number(seconds), logPath(logDir, index)});
            m_processes.push_back(std::move(process));
        }
    }

    static QString logPath(const QString &logDir, int index) {
        return QStringLiteral("%1/pisarz%2.log").arg(logDir).arg(index);
    }

    // Waits until every writer has read the table, then lets them all go.
    bool go() {
        for (const auto &process : m_processes) {
            while (!process->canReadLine())
                if (!process->waitForReadyRead(300000))
                    return false;
            if (process->readLine().trimmed() != "ready")
                return false;
        }
        for (const auto &process : m_processes) {
            process->write("go\n");
            process->waitForBytesWritten(10000);
        }
        return true;
    }

    bool finish(double seconds) {
        bool clean = true;
        for (const auto &process : m_processes)
            clean = finishedWithin(*process, int(seconds * 1000) + 300000) &&
                    process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 &&
                    clean;
        return clean;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

double soakSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("KOMPENDOR_SOAK_SECONDS", &ok);
    // Short of half a minute the writers would end before the restarted server takes them.
    return ok ? std::max(seconds, 30) : 600;
}

bool g_failed = false;

void skipWithError(benchmark::State &state, const QString &why) {
    static std::string message;
    message = why.toStdString();
    state.SkipWithError(message.c_str());
    g_failed = true;
}

// What the final table says of the logged writes.
struct Verdict {
    QStringList problems;
    qint64 rows = 0;
    qint64 expectedRows = 0;
    qint64 acknowledgedInserts = 0;
    qint64 acknowledgedDeletes = 0;
    qint64 unknown = 0;
    qint64 unknownApplied = 0;
    qint64 acknowledgedRows = 0; // rows whose values an acknowledged write gave
    quint64 finalChecksum = 0;
    quint64 loggedChecksum = 0;
};

Verdict verify(const std::unordered_map<qint64, quint64> &seeded,
               const std::unordered_map<qint64, std::pair<qint64, quint64>> &final,
               const std::vector<Write> &writes) {
    Verdict v;
    const auto problem = [&v](const QString &text) { v.problems << text; };
    std::unordered_map<qint64, const Write *> byStamp;
    std::unordered_map<qint64, std::vector<const Write *>> deletesOf;
    for (const Write &w : writes) {
        byStamp[stampOf(w.writer, w.seq)] = &w;
        if (w.op == 'R' && (w.status == 'A' || w.status == 'U'))
            deletesOf[w.key].push_back(&w);
    }
    // The writes whose values reached the table: every write in the chain of a row's last one.
    std::unordered_set<const Write *> applied;
    const auto walk = [&](qint64 key, qint64 stamp) {
        while (stamp != 0) {
            const auto found = byStamp.find(stamp);
            if (found == byStamp.end()) {
                problem(QStringLiteral("row %1 names write %2, which no log holds")
                            .arg(key)
                            .arg(stamp));
                return;
            }
            const Write *w = found->second;
            if (w->status != 'A' && w->status != 'U')
                problem(QStringLiteral("row %1 holds refused write %2.%3")
                            .arg(key)
                            .arg(w->writer)
                            .arg(w->seq));
            if (w->op == 'R' || (w->key != key && !(w->op == 'I' && w->status == 'U')))
                problem(QStringLiteral("row %1 names a write of another row").arg(key));
            applied.insert(w);
            if (w->op == 'I')
                return;
            stamp = w->previous;
        }
        if (!seeded.count(key))
            problem(QStringLiteral("row %1 was never inserted").arg(key));
    };
    for (const auto &[key, row] : final) {
        const auto &[stamp, checksum] = row;
        if (stamp == 0) {
            const auto seed = seeded.find(key);
            if (seed == seeded.end() || seed->second != checksum)
                problem(QStringLiteral("row %1 lost its seeded values").arg(key));
        } else if (const auto w = byStamp.find(stamp);
                   w != byStamp.end() && w->second->status == 'A') {
            ++v.acknowledgedRows;
            v.finalChecksum += checksum;
            v.loggedChecksum += w->second->checksum;
        }
        walk(key, stamp);
    }
    // A row that is gone went with a delete that reached the table; an acknowledged delete is
    // that one.
    std::unordered_set<qint64> known;
    for (const auto &[key, checksum] : seeded)
        known.insert(key);
    for (const Write &w : writes)
        if (w.key > 0 && (w.status == 'A' || w.status == 'U'))
            known.insert(w.key);
    for (const qint64 key : known) {
        if (final.count(key))
            continue;
        const std::vector<const Write *> &deletes = deletesOf[key];
        if (deletes.empty()) {
            problem(QStringLiteral("row %1 is gone, deleted by no write").arg(key));
            continue;
        }
        const auto acknowledged = std::find_if(deletes.begin(), deletes.end(),
                                               [](const Write *w) { return w->status == 'A'; });
        const Write *gone = acknowledged != deletes.end() ? *acknowledged : deletes.front();
        applied.insert(gone);
        walk(key, gone->previous);
    }
    qint64 unknownInserts = 0, unknownDeletes = 0;
    for (const Write &w : writes) {
        const bool in = applied.count(&w) > 0;
        if (w.status == 'U') {
            ++v.unknown;
            v.unknownApplied += in;
            unknownInserts += in && w.op == 'I';
            unknownDeletes += in && w.op == 'R';
            continue;
        }
        if (w.status != 'A')
            continue;
        v.acknowledgedInserts += w.op == 'I';
        v.acknowledgedDeletes += w.op == 'R';
        if (w.op == 'R' ? final.count(w.key) > 0 : !in)
            problem(QStringLiteral("acknowledged write %1.%2 (%3 of row %4) is not in the table")
                        .arg(w.writer)
                        .arg(w.seq)
                        .arg(QLatin1Char(w.op))
                        .arg(w.key));
    }
    v.rows = qint64(final.size());
    v.expectedRows =
        kSeeded + v.acknowledgedInserts - v.acknowledgedDeletes + unknownInserts - unknownDeletes;
    if (v.rows != v.expectedRows)
        problem(QStringLiteral("%1 rows, the logs expect %2").arg(v.rows).arg(v.expectedRows));
    if (v.finalChecksum != v.loggedChecksum)
        problem(QStringLiteral("the checksum of the acknowledged rows differs from the logs'"));
    return v;
}

// What the final detail tables say of the logged detail writes.
struct DetailVerdict {
    QStringList problems;
    qint64 acknowledged = 0; // entries added, and deletes undone, that were acknowledged
    qint64 lost = 0;
    qint64 doubled = 0;
};

// `final`: "table|writer|number|count" for every writer's entry in the detail tables.
DetailVerdict verifyDetails(const QStringList &final, const std::vector<Write> &writes) {
    enum class Expect { Present, Maybe, Absent };
    std::map<std::tuple<qint64, int, qint64>, Expect> expected;
    DetailVerdict v;
    for (const Write &w : writes) {
        const auto entry = std::make_tuple(w.key, w.writer, w.previous);
        v.acknowledged += w.status == 'A';
        if (w.op == 'L')
            expected[entry] = w.status == 'A'   ? Expect::Present
                              : w.status == 'U' ? Expect::Maybe
                                                : Expect::Absent;
        // An undo that never got through may leave the entry deleted; a delete that failed
        // with nothing kept left it as it was.
        else if (w.op == 'B' && w.status == 'U' && expected[entry] == Expect::Present)
            expected[entry] = Expect::Maybe;
    }
    std::map<std::tuple<qint64, int, qint64>, int> found;
    for (const QString &line : final) {
        const QStringList parts = line.split(u'|');
        found[{parts[0].toLongLong(), parts[1].toInt(), parts[2].toLongLong()}] = parts[3].toInt();
    }
    const auto name = [](const std::tuple<qint64, int, qint64> &entry) {
        return QStringLiteral("%1 entry %2.%3")
            .arg(QLatin1String(kDetails[std::get<0>(entry)].table))
            .arg(std::get<1>(entry))
            .arg(std::get<2>(entry));
    };
    for (const auto &[entry, copies] : found) {
        const auto expect = expected.find(entry);
        if (copies > 1) {
            ++v.doubled;
            v.problems << name(entry) + QStringLiteral(" is there %1 times").arg(copies);
        } else if (expect == expected.end() || expect->second == Expect::Absent) {
            v.problems << name(entry) + QStringLiteral(" is there, though it was not stored");
        }
    }
    for (const auto &[entry, expect] : expected)
        if (expect == Expect::Present && !found.count(entry)) {
            ++v.lost;
            v.problems << name(entry) + QStringLiteral(" was acknowledged and is missing");
        }
    return v;
}

QStringList readDetails(const PgServer &server) {
    QStringList rows;
    for (int table = 0; table < 2; ++table)
        rows << server.rows(
            QStringLiteral("kadrel"),
            QStringLiteral("select %1, %2, %3 - date '2000-01-01', count(*) from %4 "
                           "where %2 between 0 and %5 group by 2, 3")
                .arg(table)
                .arg(QLatin1String(kDetails[table].link), QLatin1String(kDetails[table].date),
                     QLatin1String(kDetails[table].table))
                .arg(kWriters));
    return rows;
}

// Every row of the table: its key, the stamp its name ends in and its checksum.
std::unordered_map<qint64, std::pair<qint64, quint64>> readTable(const QString &socketDir) {
    Connection connection(QStringLiteral("Zkompd"));
    connection.setServer(PgServer::addressAt(socketDir));
    std::unique_ptr<Dataset> set = openEmployees(connection);
    const int id = set->field(QStringLiteral("ID"));
    const int name = set->field(QStringLiteral("NAZWISKOIMIE"));
    std::unordered_map<qint64, std::pair<qint64, quint64>> rows;
    rows.reserve(size_t(set->recordCount()));
    for (int row = 0; row < set->recordCount(); ++row)
        rows[set->value(row, id).toLongLong()] = {stampInName(set->value(row, name).toString()),
                                                  rowChecksum(*set, row)};
    return rows;
}

void Soak(benchmark::State &state) {
    const double seconds = soakSeconds();
    const double referenceSeconds = std::clamp(seconds / 10, 5.0, 30.0);
    PgServer server;
    QString failure = server.start();
    if (failure.isEmpty())
        failure = server.exec(
            QStringLiteral("kadrel"),
            {ServerSchema::staff().script(),
             QStringLiteral("INSERT INTO pracownicy (nazwiskoimie, forma, datazat, datakoncaumowy,"
                            " urlop, urlopuzaost) SELECT 'Pracownik ' || i || ' Żółć', "
                            "'Stanowisko ' || (i % 50), date '2010-01-01' + (i % 4000), CASE WHEN "
                            "i % 3 = 0 THEN date '2027-01-01' + (i % 700) END, 20 + i % 7, i % 27 "
                            "FROM generate_series(1, %1) i")
                 .arg(kSeeded),
             QStringLiteral("VACUUM ANALYZE pracownicy")});
    if (!failure.isEmpty()) {
        skipWithError(state, failure);
        return;
    }
    QTemporaryDir logs;
    std::unordered_map<qint64, quint64> seeded;
    for (const auto &[key, row] : readTable(server.socketDir()))
        seeded[key] = row.second;

    // The writers reach the server through the proxy that cuts their connections.
    CutProxy network(server.socketDir(), server.address().port);
    failure = network.start();
    if (!failure.isEmpty()) {
        skipWithError(state, failure);
        return;
    }
    qint64 killMs = 0, restartMs = 0;
    int cuts = 0;
    bool clean = true;
    for (auto _ : state) {
        Writers reference(network.socketDir(), logs.path(), {0}, referenceSeconds);
        clean = reference.go() && reference.finish(referenceSeconds);
        std::vector<int> indexes;
        for (int i = 1; i <= kWriters; ++i)
            indexes.push_back(i);
        Writers writers(network.socketDir(), logs.path(), indexes, seconds);
        clean = writers.go() && clean;
        const qint64 startMs = nowMs();
        std::atomic<bool> writing = true;
        std::thread cutter([&network, &writing, &cuts] {
            while (writing) {
                for (qint64 slept = 0; slept < kCutEveryMs && writing; slept += 100)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (writing) {
                    network.cutNow();
                    ++cuts;
                }
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(qint64(seconds * 500)));
        killMs = nowMs();
        failure = server.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(kOutageMs));
        if (failure.isEmpty())
            failure = server.restart();
        restartMs = nowMs();
        clean = writers.finish(seconds - double(restartMs - startMs) / 1000) && clean;
        writing = false;
        cutter.join();
    }
    if (!failure.isEmpty() || !clean) {
        skipWithError(state, failure.isEmpty() ? QStringLiteral("a writer failed") : failure);
        return;
    }

    std::vector<Write> writes, detailWrites;
    for (int i = 0; i <= kWriters; ++i)
        for (const Write &w : readLog(Writers::logPath(logs.path(), i), i))
            (w.op == 'L' || w.op == 'B' ? detailWrites : writes).push_back(w);
    const Verdict v = verify(seeded, readTable(server.socketDir()), writes);
    const DetailVerdict details = verifyDetails(readDetails(server), detailWrites);

    std::vector<double> quiet, busy;
    qint64 conflicts = 0, outageErrors = 0, cutErrors = 0, acknowledged = 0;
    std::vector<qint64> firstAfterRestart(kWriters + 1, -1);
    for (const Write &w : writes) {
        if (w.status == 'A')
            (w.writer == 0 ? quiet : busy).push_back(double(w.micros));
        if (w.writer == 0)
            continue;
        acknowledged += w.status == 'A';
        conflicts += w.status == 'C' || w.status == 'D';
        // A connection cut fails the writes of its moment, as the server's outage does.
        if (w.status == 'U' || w.status == 'F')
            ++(w.ms >= killMs && w.ms <= restartMs + 10000 ? outageErrors : cutErrors);
        if (w.status == 'A' && w.ms > restartMs && firstAfterRestart[size_t(w.writer)] < 0)
            firstAfterRestart[size_t(w.writer)] = w.ms - restartMs;
    }
    // The longest wait of a writer for its first acknowledged write after the restart; -1
    // when one never had one.
    qint64 recoveryMs = 0;
    for (int i = 1; i <= kWriters && recoveryMs >= 0; ++i)
        recoveryMs = firstAfterRestart[size_t(i)] < 0
                         ? -1
                         : std::max(recoveryMs, firstAfterRestart[size_t(i)]);
    const double median = percentile(busy, 50), p95 = percentile(busy, 95);
    const double quietMedian = percentile(quiet, 50), quietP95 = percentile(quiet, 95);

    std::printf("soak: %d writers for %.0f s on %d seeded rows; the server stopped at once after "
                "%.0f s for %lld ms\n",
                kWriters, seconds, kSeeded, seconds / 2, restartMs - killMs);
    std::printf("  the network cut %d times, every %lld ms\n", cuts, kCutEveryMs);
    std::printf("  acknowledged writes: %lld (%.0f a second); conflicts: %lld; errors during the "
                "outage: %lld; at the other cuts: %lld\n",
                acknowledged, double(acknowledged) / seconds, conflicts, outageErrors, cutErrors);
    std::printf("  detail entries added or brought back, acknowledged: %lld; lost: %lld; "
                "doubled: %lld\n",
                details.acknowledged, details.lost, details.doubled);
    std::printf("  writes whose answer never came: %lld, of which %lld reached the table\n",
                v.unknown, v.unknownApplied);
    std::printf("  rows: %lld, expected from the logs %lld (%d seeded + %lld inserts - %lld "
                "deletes acknowledged, with the unanswered ones that reached the table)\n",
                v.rows, v.expectedRows, kSeeded, v.acknowledgedInserts, v.acknowledgedDeletes);
    std::printf("  checksum of the %lld rows last written by an acknowledged write: table %016llx, "
                "logs %016llx\n",
                v.acknowledgedRows, static_cast<unsigned long long>(v.finalChecksum),
                static_cast<unsigned long long>(v.loggedChecksum));
    std::printf("  post latency: median %.0f us, 95th percentile %.0f us; alone on a quiet "
                "server: %.0f us, %.0f us\n",
                median, p95, quietMedian, quietP95);
    if (recoveryMs < 0)
        std::printf("  a writer posted nothing after the restart\n");
    else
        std::printf("  every writer posted again within %lld ms of the restart\n", recoveryMs);
    const QStringList problems = v.problems + details.problems;
    std::printf("  %s\n",
                problems.isEmpty() ? "every acknowledged write is in the table" : "PROBLEMS:");
    for (const QString &problem : problems.mid(0, 20))
        std::printf("    %s\n", qPrintable(problem));

    state.counters["acknowledged"] = double(acknowledged);
    state.counters["conflicts"] = double(conflicts);
    state.counters["outage_errors"] = double(outageErrors);
    state.counters["problems"] = double(problems.size());
    state.counters["details_lost"] = double(details.lost);
    state.counters["details_doubled"] = double(details.doubled);
    state.counters["median_us"] = median;
    state.counters["p95_us"] = p95;
    state.counters["median_ratio"] = quietMedian > 0 ? median / quietMedian : 0;
    state.counters["p95_ratio"] = quietP95 > 0 ? p95 / quietP95 : 0;
    state.counters["recovery_ms"] = double(recoveryMs);
    if (!problems.isEmpty() || recoveryMs < 0)
        g_failed = true;
}
BENCHMARK(Soak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], writerMode) == 0) {
        try {
            return runWriter(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                             std::atof(argv[4]), QString::fromLocal8Bit(argv[5]));
        } catch (const DbError &error) {
            std::fprintf(stderr, "writer %s: %s\n", argv[3], error.what());
            return 1;
        }
    }
    std::printf("median_ratio and p95_ratio: the post latency of five writers under the soak "
                "against one writer alone on the same server in the same run.\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
