#include "data/TableWriter.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QString unquote(QString name) {
    if (name.size() >= 2 && ((name.startsWith(u'"') && name.endsWith(u'"')) ||
                             (name.startsWith(u'[') && name.endsWith(u']')) ||
                             (name.startsWith(u'`') && name.endsWith(u'`'))))
        return name.mid(1, name.size() - 2);
    return name;
}

} // namespace

QString TableWriter::tableOf(const QString &query) {
    static const QRegularExpression from(
        QStringLiteral(R"(\bfrom\s+("[^"]+"|\[[^\]]+\]|`[^`]+`|[\w$]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = from.match(query);
    return match.hasMatch() ? unquote(match.captured(1)) : QString();
}

TableWriter::TableWriter(Connection *connection, QString datasetName)
    : m_connection(connection)
    , m_datasetName(std::move(datasetName)) {}

TableWriter::~TableWriter() {
    reset();
}

Driver &TableWriter::driver() const {
    m_connection->connect();
    return *m_connection->driver();
}

void TableWriter::reset() {
    for (Statement *s : {&m_insert, &m_update, &m_delete, &m_readBack, &m_masterCheck})
        *s = Statement();
    m_prepared = false;
    m_columns.clear();
    m_keys.clear();
    m_primaryKey = false;
    m_autoNumber = -1;
}

void TableWriter::prepareFor(const QString &query, const std::vector<Field> &fields) {
    reset();
    m_fields = fields;
    m_table = tableOf(query);
    if (m_table.isEmpty())
        throw DbError(m_datasetName + QStringLiteral(": Cannot find the table to write to"));
    const std::vector<TableColumn> table = driver().tableColumns(m_table);
    m_shared = driver().isShared();

    std::vector<int> columnOfTable(table.size(), -1);
    for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
        int match = -1;
        for (int t = 0; t < static_cast<int>(table.size()) && match < 0; ++t)
            if (columnOfTable[t] < 0 && table[t].name == fields[f].name)
                match = t;
        for (int t = 0; t < static_cast<int>(table.size()) && match < 0; ++t)
            if (columnOfTable[t] < 0 &&
                table[t].name.compare(fields[f].name, Qt::CaseInsensitive) == 0)
                match = t;
        if (match < 0)
            continue;
        columnOfTable[match] = static_cast<int>(m_columns.size());
        m_columns.push_back(
            {f, table[match].name, table[match].defaultValue, table[match].hasDefault});
    }

    std::vector<std::pair<int, int>> primary; // (position in key, table column)
    for (int t = 0; t < static_cast<int>(table.size()); ++t)
        if (table[t].primaryKey > 0)
            primary.emplace_back(table[t].primaryKey, t);
    std::sort(primary.begin(), primary.end());
    bool allPrimaryPresent = !primary.empty();
    for (const auto &[position, t] : primary)
        allPrimaryPresent = allPrimaryPresent && columnOfTable[t] >= 0;
    m_primaryKey = allPrimaryPresent;
    if (allPrimaryPresent) {
        for (const auto &[position, t] : primary)
            m_keys.push_back(columnOfTable[t]);
    } else {
        for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
            const FieldKind kind = fields[m_columns[c].field].kind;
            if (kind != FieldKind::Memo && kind != FieldKind::Blob)
                m_keys.push_back(c);
        }
        if (m_keys.empty())
            for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
                m_keys.push_back(c);
    }
    if (!primary.empty()) {
        const int t = primary.front().second;
        if (table[t].autoNumber && columnOfTable[t] >= 0)
            m_autoNumber = m_columns[columnOfTable[t]].field;
    }
    m_prepared = true;
}

DriverStatement *TableWriter::statement(Statement &cache, const QString &text) {
    if (cache.handle && cache.text == text) {
        cache.handle->reset();
        return cache.handle.get();
    }
    cache = Statement();
    cache.handle = driver().prepare(text);
    cache.text = text;
    return cache.handle.get();
}

// Tells the other programs on a shared database to read the table again. The notice goes out
// with the write's transaction; one that cannot be sent fails the write, which is then not
// stored either, rather than leaving the others silently unaware of it.
void TableWriter::announce() {
    if (m_shared)
        driver().announce(m_table);
}

template <typename Write> auto TableWriter::inOwnTransaction(Write write) {
    Driver &db = driver();
    if (!m_shared || db.inTransaction())
        return write();
    db.begin();
    try {
        auto result = write();
        db.commit();
        return result;
    } catch (const DbError &) {
        try {
            db.rollback();
        } catch (const DbError &) {
            // The first failure is the one the user is told; a broken connection rolled back.
        }
        throw;
    }
}

// Runs a write that must change exactly one row; `zeroAllowed`: none is an answer too.
qint64 TableWriter::run(DriverStatement *stmt, bool zeroAllowed) {
    try {
        stmt->step();
    } catch (const DbError &) {
        stmt->reset();
        throw;
    }
    stmt->reset();
    const qint64 changed = driver().changes();
    if (changed != 1 && !(zeroAllowed && changed == 0))
        throw DbError(QStringLiteral("%1 record(s) updated. Only one record should have been "
                                     "updated.")
                          .arg(changed));
    return changed;
}

void TableWriter::applyDefaults(std::vector<QVariant> &values) {
    std::vector<const Column *> wanted;
    QStringList expressions;
    for (const Column &column : m_columns) {
        const QVariant &v = values[column.field];
        if (column.hasDefault && (!v.isValid() || v.isNull())) {
            wanted.push_back(&column);
            expressions << column.defaultValue;
        }
    }
    if (wanted.empty())
        return;
    const std::unique_ptr<DriverStatement> stmt =
        driver().prepare(QStringLiteral("SELECT ") + expressions.join(u','));
    if (!stmt->step())
        return;
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
        if (stmt->columnType(i) == StoredValue::Type::Null)
            continue;
        const Field &field = m_fields[wanted[i]->field];
        values[wanted[i]->field] = field.fromText(stmt->columnBytes(i));
    }
}

void TableWriter::insert(const std::vector<StoredValue> &values, const MasterRow *master) {
    inOwnTransaction([&] {
        if (master && m_shared && !masterRowHeld(*master))
            throw DbError(QStringLiteral("Nie zapisano wpisu: rekord, do którego należy, usunął "
                                         "w międzyczasie inny użytkownik."));
        insertRow(values);
        return true;
    });
}

// Finds the master row and holds it against a delete until the transaction ends.
bool TableWriter::masterRowHeld(const MasterRow &master) {
    Driver &db = driver();
    QStringList terms;
    for (int i = 0; i < master.columns.size(); ++i)
        terms << db.identifier(master.columns[i]) +
                     (master.values[size_t(i)].type == StoredValue::Type::Null
                          ? QStringLiteral(" IS NULL")
                          : u'=' + db.parameter(i + 1));
    DriverStatement *stmt = statement(
        m_masterCheck, QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR KEY SHARE")
                           .arg(db.identifier(master.table), terms.join(QStringLiteral(" AND "))));
    for (int i = 0; i < master.columns.size(); ++i)
        if (master.values[size_t(i)].type != StoredValue::Type::Null)
            stmt->bind(i + 1, master.values[size_t(i)]);
    const bool found = stmt->step();
    stmt->reset();
    return found;
}

void TableWriter::insertRow(const std::vector<StoredValue> &values) {
    Driver &db = driver();
    QStringList names, marks;
    std::vector<const Column *> bound;
    QString returning;
    for (const Column &column : m_columns) {
        names << db.identifier(column.name);
        const bool numbered = column.field == m_autoNumber;
        if (numbered)
            returning = db.returningKey(column.name);
        if (numbered && db.omitsNullAutoNumber() &&
            values[column.field].type == StoredValue::Type::Null) {
            marks << QStringLiteral("DEFAULT");
            continue;
        }
        bound.push_back(&column);
        marks << db.parameter(static_cast<int>(bound.size()));
    }
    DriverStatement *stmt = statement(
        m_insert, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(db.identifier(m_table), names.join(u','), marks.join(u',')) +
                      returning);
    int index = 1;
    for (const Column *column : bound)
        stmt->bind(index++, values[column->field]);
    run(stmt, false);
    m_insertedKey = db.lastInsertedKey();
    announce();
}

QString TableWriter::whereClause(const std::vector<StoredValue> &stored,
                                 std::vector<int> &boundKeys, bool wholeRow) const {
    Driver &db = driver();
    std::vector<int> located = m_keys;
    if (wholeRow)
        for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
            if (std::find(m_keys.begin(), m_keys.end(), c) == m_keys.end())
                located.push_back(c);
    QStringList terms;
    for (int key : located) {
        const Column &column = m_columns[key];
        if (stored[column.field].type == StoredValue::Type::Null) {
            terms << db.identifier(column.name) + QStringLiteral(" IS NULL ");
        } else {
            boundKeys.push_back(key);
            terms << db.identifier(column.name) + u'=' +
                         db.parameter(static_cast<int>(boundKeys.size()) + m_firstKeyParameter);
        }
    }
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

bool TableWriter::update(const std::vector<StoredValue> &stored,
                         const std::vector<StoredValue> &values, bool changedOnly) {
    Driver &db = driver();
    std::vector<const Column *> written;
    QStringList assignments;
    for (const Column &column : m_columns) {
        if (changedOnly && stored[column.field] == values[column.field])
            continue;
        written.push_back(&column);
        assignments << db.identifier(column.name) + u'=' +
                           db.parameter(static_cast<int>(written.size()));
    }
    if (written.empty())
        return true;
    std::vector<int> boundKeys;
    m_firstKeyParameter = static_cast<int>(written.size());
    const QString where = whereClause(stored, boundKeys, m_shared);
    DriverStatement *stmt = statement(
        m_update,
        QStringLiteral("UPDATE %1 SET %2").arg(db.identifier(m_table), assignments.join(u',')) +
            where);
    int index = 1;
    for (const Column *column : written)
        stmt->bind(index++, values[column->field]);
    for (int key : boundKeys)
        stmt->bind(index++, stored[m_columns[key].field]);
    return inOwnTransaction([&] {
        if (run(stmt, m_shared) != 1)
            return false;
        announce();
        return true;
    });
}

bool TableWriter::remove(const std::vector<StoredValue> &stored) {
    std::vector<int> boundKeys;
    m_firstKeyParameter = 0;
    const QString where = whereClause(stored, boundKeys, m_shared);
    DriverStatement *stmt = statement(
        m_delete, QStringLiteral("DELETE FROM %1").arg(driver().identifier(m_table)) + where);
    int index = 1;
    for (int key : boundKeys)
        stmt->bind(index++, stored[m_columns[key].field]);
    return inOwnTransaction([&] {
        if (run(stmt, m_shared) != 1)
            return false;
        announce();
        return true;
    });
}

bool TableWriter::readBack(const std::vector<StoredValue> &stored,
                           const std::function<void(DriverStatement &)> &read) {
    if (!m_primaryKey)
        return false;
    Driver &db = driver();
    QStringList names;
    for (const Column &column : m_columns)
        names << db.identifier(column.name);
    std::vector<int> boundKeys;
    m_firstKeyParameter = 0;
    const QString where = whereClause(stored, boundKeys, false);
    DriverStatement *stmt = statement(
        m_readBack,
        QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), db.identifier(m_table)) + where);
    int index = 1;
    for (int key : boundKeys)
        stmt->bind(index++, stored[m_columns[key].field]);
    try {
        const bool found = stmt->step();
        if (found)
            read(*stmt);
        stmt->reset();
        return found;
    } catch (...) {
        stmt->reset();
        throw;
    }
}

int TableWriter::readBackColumn(int field) const {
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
        if (m_columns[c].field == field)
            return c;
    return -1;
}

std::vector<int> TableWriter::keyFields() const {
    std::vector<int> fields;
    for (int key : m_keys)
        fields.push_back(m_columns[key].field);
    return fields;
}

QString TableWriter::columnName(int field) const {
    const int c = readBackColumn(field);
    return c < 0 ? QString() : m_columns[c].name;
}
