#include "data/TableWriter.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QRegularExpression>

namespace {

QString unquote(QString name) {
    if (name.size() >= 2 && ((name.startsWith(u'"') && name.endsWith(u'"')) ||
                             (name.startsWith(u'[') && name.endsWith(u']')) ||
                             (name.startsWith(u'`') && name.endsWith(u'`'))))
        return name.mid(1, name.size() - 2);
    return name;
}

QString tableOf(const QString &query) {
    static const QRegularExpression from(
        QStringLiteral(R"(\bfrom\s+("[^"]+"|\[[^\]]+\]|`[^`]+`|[\w$]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = from.match(query);
    return match.hasMatch() ? unquote(match.captured(1)) : QString();
}

} // namespace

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
    for (Statement *s : {&m_insert, &m_update, &m_delete})
        *s = Statement();
    m_prepared = false;
    m_columns.clear();
    m_keys.clear();
    m_autoNumber = -1;
}

void TableWriter::prepareFor(const QString &query, const std::vector<Field> &fields) {
    reset();
    m_fields = fields;
    m_table = tableOf(query);
    if (m_table.isEmpty())
        throw DbError(m_datasetName + QStringLiteral(": Cannot find the table to write to"));
    const std::vector<TableColumn> table = driver().tableColumns(m_table);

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

void TableWriter::run(DriverStatement *stmt) {
    try {
        stmt->step();
    } catch (const DbError &) {
        stmt->reset();
        throw;
    }
    stmt->reset();
    const qint64 changed = driver().changes();
    if (changed != 1)
        throw DbError(QStringLiteral("%1 record(s) updated. Only one record should have been "
                                     "updated.")
                          .arg(changed));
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

void TableWriter::insert(const std::vector<StoredValue> &values) {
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
    run(stmt);
    m_insertedKey = db.lastInsertedKey();
}

QString TableWriter::whereClause(const std::vector<StoredValue> &stored,
                                 std::vector<int> &boundKeys) const {
    Driver &db = driver();
    QStringList terms;
    for (int key : m_keys) {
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

void TableWriter::update(const std::vector<StoredValue> &stored,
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
        return;
    std::vector<int> boundKeys;
    m_firstKeyParameter = static_cast<int>(written.size());
    const QString where = whereClause(stored, boundKeys);
    DriverStatement *stmt = statement(
        m_update,
        QStringLiteral("UPDATE %1 SET %2").arg(db.identifier(m_table), assignments.join(u',')) +
            where);
    int index = 1;
    for (const Column *column : written)
        stmt->bind(index++, values[column->field]);
    for (int key : boundKeys)
        stmt->bind(index++, stored[m_columns[key].field]);
    run(stmt);
}

void TableWriter::remove(const std::vector<StoredValue> &stored) {
    std::vector<int> boundKeys;
    m_firstKeyParameter = 0;
    const QString where = whereClause(stored, boundKeys);
    DriverStatement *stmt = statement(
        m_delete, QStringLiteral("DELETE FROM %1").arg(driver().identifier(m_table)) + where);
    int index = 1;
    for (int key : boundKeys)
        stmt->bind(index++, stored[m_columns[key].field]);
    run(stmt);
}
