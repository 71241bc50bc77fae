#include "staff/DeadlineReader.h"

#include "data/Connection.h"
#include "data/Field.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The columns of a query's rows, each value read as a dataset reads it, without keeping rows.
class Rows {
public:
    Rows(Driver &driver, const QString &sql, std::optional<qint64> key)
        : m_stmt(driver.prepare(sql)) {
        if (key)
            m_stmt->bind(1, StoredValue::number(*key));
        for (int c = 0; c < m_stmt->columnCount(); ++c)
            m_fields.push_back(
                Field::fromDeclaredType(m_stmt->columnName(c), m_stmt->declaredType(c)));
    }

    bool next() { return m_stmt->step(); }

    QVariant value(int column) const {
        const Field &field = m_fields[size_t(column)];
        switch (m_stmt->columnType(column)) {
        case StoredValue::Type::Null:
            return {};
        case StoredValue::Type::Integer:
            if (field.isInteger())
                return field.fromInteger(m_stmt->columnInteger(column));
            break;
        default:
            break;
        }
        return field.fromText(m_stmt->columnBytes(column));
    }

    qint64 key(int column) const {
        if (m_fields[size_t(column)].kind == FieldKind::Int64 &&
            m_stmt->columnType(column) == StoredValue::Type::Integer)
            return m_stmt->columnInteger(column);
        return value(column).toLongLong();
    }

    QDate date(int column) const {
        // A dataset reads a date column's every value from its text, and NULL's is empty.
        if (m_fields[size_t(column)].kind == FieldKind::Date)
            return readDate(m_stmt->columnBytes(column));
        const QVariant read = value(column);
        return read.typeId() == QMetaType::QDateTime ? read.toDateTime().date() : read.toDate();
    }

    // The bytes of a text column, for the values a column repeats; none for any other value,
    // which is read through value().
    std::optional<std::string_view> textBytes(int column) const {
        if (m_stmt->columnType(column) != StoredValue::Type::Text ||
            !m_fields[size_t(column)].isText())
            return std::nullopt;
        return m_stmt->columnBytes(column);
    }

private:
    std::unique_ptr<DriverStatement> m_stmt;
    std::vector<Field> m_fields;
};

// The values a text column repeats (the kinds, the groups), each made once from its bytes; a
// column of many different values is read value by value past the first few dozen.
template <typename T> class Repeated {
public:
    template <typename Make> T of(const Rows &rows, int column, Make make) {
        const std::optional<std::string_view> bytes = rows.textBytes(column);
        if (!bytes)
            return make(rows.value(column).toString());
        for (const auto &[known, value] : m_values)
            if (known == *bytes)
                return value;
        T value = make(QString::fromUtf8(bytes->data(), qsizetype(bytes->size())));
        if (m_values.size() < kKept)
            m_values.emplace_back(std::string(*bytes), value);
        return value;
    }

private:
    static constexpr size_t kKept = 48;
    std::vector<std::pair<std::string, T>> m_values;
};

struct Record {
    qint64 id = 0;
    QString name;
    QString position;
    Deadlines::Employee employee;
    QDate groupDay; // the date of the entry the group was taken from
};

// Where each employee's record is, by key: a table of the keys' range where the keys are close
// together, as a file's numbered keys are, else a hash.
class RecordIndex {
public:
    explicit RecordIndex(const std::vector<Record> &records) {
        if (records.empty())
            return;
        m_first = records.front().id;
        const quint64 range = quint64(records.back().id) - quint64(m_first);
        if (range < 4 * records.size() + 1024) {
            m_table.assign(size_t(range) + 1, kNone);
            for (size_t i = 0; i < records.size(); ++i)
                m_table[size_t(records[i].id - m_first)] = i;
        } else {
            for (size_t i = 0; i < records.size(); ++i)
                m_hash.insert(records[i].id, i);
        }
    }

    // The record's position; kNone for a key no employee has.
    size_t find(qint64 key) const {
        if (m_table.empty())
            return m_hash.value(key, kNone);
        const quint64 offset = quint64(key) - quint64(m_first);
        return offset < m_table.size() ? m_table[size_t(offset)] : kNone;
    }

    static constexpr size_t kNone = ~size_t(0);

private:
    qint64 m_first = 0;
    std::vector<size_t> m_table;
    QHash<qint64, size_t> m_hash;
};

// Rows read for their employees in the file's order, handed to each employee's list at once.
template <typename T> class Collected {
public:
    void add(size_t record, T value) { m_rows.emplace_back(record, std::move(value)); }

    void handTo(std::vector<Record> &records, QList<T> Deadlines::Employee::*list) {
        std::vector<qsizetype> counts(records.size());
        for (const auto &row : m_rows)
            ++counts[row.first];
        for (size_t i = 0; i < records.size(); ++i)
            (records[i].employee.*list).reserve(counts[i]);
        for (auto &row : m_rows)
            (records[row.first].employee.*list).append(std::move(row.second));
    }

private:
    std::vector<std::pair<size_t, T>> m_rows;
};

// The employees, every one or only `only`, with their entries and sick leave, in the order of
// their keys; `named` reads their names and positions too.
std::vector<Record> readRecords(Connection *connection, std::optional<qint64> only, bool named) {
    connection->connect();
    Driver &driver = *connection->driver();
    const auto where = [&](const QString &column) {
        return only ? QStringLiteral(" where ") + column + QStringLiteral(" = ") +
                          driver.parameter(1)
                    : QString();
    };

    std::vector<Record> records;
    {
        Rows rows(driver,
                  (named ? QStringLiteral("select ID, DATAZAT, NAZWISKOIMIE, forma from pracownicy")
                         : QStringLiteral("select ID, DATAZAT from pracownicy")) +
                      where(QStringLiteral("ID")),
                  only);
        while (rows.next()) {
            Record record;
            record.id = rows.key(0);
            record.employee.hired = rows.date(1);
            if (named) {
                record.name = rows.value(2).toString();
                record.position = rows.value(3).toString();
            }
            records.push_back(std::move(record));
        }
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return a.id < b.id; });
    // A key held twice (a table without its primary key) keeps the last row, as a map would.
    records.erase(
        records.begin(),
        std::unique(records.rbegin(), records.rend(), [](const Record &a, const Record &b) {
            return a.id == b.id;
        }).base());
    const RecordIndex index(records);

    // An employee's group is the one chosen for their latest entry that names one.
    {
        Rows rows(driver,
                  QStringLiteral("select IDP, RODZAJ, DATA, WAZNEDO, GRUPA from badania") +
                      where(QStringLiteral("IDP")),
                  only);
        Repeated<QString> kinds;
        Repeated<Deadlines::Group> groups;
        Collected<Deadlines::Entry> entries;
        while (rows.next()) {
            const size_t at = index.find(rows.key(0));
            if (at == RecordIndex::kNone)
                continue;
            Record &record = records[at];
            const Deadlines::Entry entry{kinds.of(rows, 1, [](QString text) { return text; }),
                                         rows.date(2), rows.date(3)};
            const Deadlines::Group group = groups.of(rows, 4, Deadlines::groupFromName);
            if (group != Deadlines::Group::None &&
                (record.employee.group == Deadlines::Group::None ||
                 entry.done >= record.groupDay)) {
                record.employee.group = group;
                record.groupDay = entry.done;
            }
            entries.add(at, entry);
        }
        entries.handTo(records, &Deadlines::Employee::entries);
    }

    {
        Rows rows(driver,
                  QStringLiteral("select IDP, DATAROZ, DATAZAK from l4") +
                      where(QStringLiteral("IDP")),
                  only);
        Collected<Deadlines::Absence> sickLeaves;
        while (rows.next()) {
            const size_t at = index.find(rows.key(0));
            if (at != RecordIndex::kNone)
                sickLeaves.add(at, {rows.date(1), rows.date(2)});
        }
        sickLeaves.handTo(records, &Deadlines::Employee::sickLeaves);
    }
    return records;
}

QString warningsOf(const QList<Deadlines::Deadline> &deadlines) {
    QStringList lines;
    for (const Deadlines::Deadline &deadline : deadlines)
        if (deadline.state != Deadlines::State::Fine)
            lines << deadline.text;
    return lines.join(u'\n');
}

} // namespace

QString DeadlineReader::Person::warnings() const {
    return warningsOf(deadlines);
}

QString DeadlineReader::Standing::warnings(const QDate &today) const {
    return state == Deadlines::State::Fine ? QString()
                                           : warningsOf(Deadlines::deadlinesOf(employee, today));
}

QList<DeadlineReader::Person> DeadlineReader::read(Connection *connection, const QDate &today) {
    std::vector<Record> records = readRecords(connection, std::nullopt, true);
    QList<Person> people;
    people.reserve(qsizetype(records.size()));
    for (Record &record : records) {
        Person person;
        person.id = record.id;
        person.name = std::move(record.name);
        person.position = std::move(record.position);
        person.deadlines = Deadlines::deadlinesOf(record.employee, today);
        person.state = Deadlines::worst(person.deadlines);
        people.append(std::move(person));
    }
    return people;
}

QHash<qint64, DeadlineReader::Person> DeadlineReader::byId(const QList<Person> &people) {
    QHash<qint64, Person> result;
    result.reserve(people.size());
    for (const Person &person : people)
        result.insert(person.id, person);
    return result;
}

QHash<qint64, DeadlineReader::Standing> DeadlineReader::standings(Connection *connection,
                                                                  const QDate &today) {
    std::vector<Record> records = readRecords(connection, std::nullopt, false);
    QHash<qint64, Standing> result;
    result.reserve(qsizetype(records.size()));
    for (Record &record : records) {
        const Deadlines::State state = Deadlines::worstOf(record.employee, today);
        result.insert(record.id, {state, std::move(record.employee)});
    }
    return result;
}

std::optional<DeadlineReader::Standing>
DeadlineReader::standingOf(Connection *connection, qint64 employee, const QDate &today) {
    std::vector<Record> records = readRecords(connection, employee, false);
    if (records.empty())
        return std::nullopt;
    Record &record = records.front();
    const Deadlines::State state = Deadlines::worstOf(record.employee, today);
    return Standing{state, std::move(record.employee)};
}
