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

    qint64 key(int column) const { return value(column).toLongLong(); }

    QDate date(int column) const {
        const StoredValue::Type type = m_stmt->columnType(column);
        if (type == StoredValue::Type::Text && m_fields[size_t(column)].kind == FieldKind::Date)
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
    QHash<qint64, size_t> byKey;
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
    byKey.reserve(qsizetype(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        byKey.insert(records[i].id, i);

    // An employee's group is the one chosen for their latest entry that names one.
    {
        Rows rows(driver,
                  QStringLiteral("select IDP, RODZAJ, DATA, WAZNEDO, GRUPA from badania") +
                      where(QStringLiteral("IDP")),
                  only);
        Repeated<QString> kinds;
        Repeated<Deadlines::Group> groups;
        while (rows.next()) {
            const auto found = byKey.constFind(rows.key(0));
            if (found == byKey.cend())
                continue;
            Record &record = records[*found];
            const Deadlines::Entry entry{kinds.of(rows, 1, [](QString text) { return text; }),
                                         rows.date(2), rows.date(3)};
            record.employee.entries.append(entry);
            const Deadlines::Group group = groups.of(rows, 4, Deadlines::groupFromName);
            if (group != Deadlines::Group::None &&
                (record.employee.group == Deadlines::Group::None ||
                 entry.done >= record.groupDay)) {
                record.employee.group = group;
                record.groupDay = entry.done;
            }
        }
    }

    {
        Rows rows(driver,
                  QStringLiteral("select IDP, DATAROZ, DATAZAK from l4") +
                      where(QStringLiteral("IDP")),
                  only);
        while (rows.next()) {
            const auto found = byKey.constFind(rows.key(0));
            if (found != byKey.cend())
                records[*found].employee.sickLeaves.append({rows.date(1), rows.date(2)});
        }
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
