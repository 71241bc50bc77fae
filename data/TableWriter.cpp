#include "data/TableWriter.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QRegularExpression>

#include <sqlite3.h>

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

QString columnText(sqlite3_stmt *stmt, int column) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

TableWriter::TableWriter(Connection *connection, QString datasetName)
    : m_connection(connection)
    , m_datasetName(std::move(datasetName)) {}

TableWriter::~TableWriter() {
    reset();
}

void TableWriter::reset() {
    for (Statement *s : {&m_insert, &m_update, &m_delete}) {
        sqlite3_finalize(s->handle);
        *s = Statement();
    }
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

    struct TableColumn {
        QString name;
        QString type;
        QString defaultValue;
        bool hasDefault;
        int pk;
    };
    std::vector<TableColumn> table;
    sqlite3 *db = m_connection->handle();
    QString pragma = QStringLiteral("PRAGMA %1 table_info('%2')")
                         .arg(QString(), QString(m_table).replace(u'\'', QStringLiteral("''")));
    sqlite3_stmt *stmt = nullptr;
    int code = sqlite3_prepare_v2(db, pragma.toUtf8().constData(), -1, &stmt, nullptr);
    if (code != SQLITE_OK)
        m_connection->throwError(code);
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        table.push_back({columnText(stmt, 1), columnText(stmt, 2), columnText(stmt, 4),
                         sqlite3_column_type(stmt, 4) != SQLITE_NULL, sqlite3_column_int(stmt, 5)});
    }
    sqlite3_finalize(stmt);
    if (code != SQLITE_DONE)
        m_connection->throwError(code);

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
        if (table[t].pk > 0)
            primary.emplace_back(table[t].pk, t);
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
        QString type = table[t].type.toUpper();
        type = type.left(type.indexOf(u'(')).trimmed();
        if (type == QLatin1String("INTEGER") && columnOfTable[t] >= 0)
            m_autoNumber = m_columns[columnOfTable[t]].field;
    }
    m_prepared = true;
}

sqlite3_stmt *TableWriter::statement(Statement &cache, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    if (cache.handle && cache.text == utf8) {
        sqlite3_reset(cache.handle);
        sqlite3_clear_bindings(cache.handle);
        return cache.handle;
    }
    sqlite3_finalize(cache.handle);
    cache = Statement();
    sqlite3_stmt *stmt = nullptr;
    const int code =
        sqlite3_prepare_v2(m_connection->handle(), utf8.constData(), -1, &stmt, nullptr);
    if (code != SQLITE_OK)
        m_connection->throwError(code);
    cache.text = utf8;
    cache.handle = stmt;
    return stmt;
}

void TableWriter::bind(sqlite3_stmt *stmt, int index, const StoredValue &value) {
    const auto size = static_cast<int>(value.bytes.size());
    switch (value.type) {
    case StoredValue::Type::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case StoredValue::Type::Integer:
        sqlite3_bind_int64(stmt, index, value.integer);
        break;
    case StoredValue::Type::Real:
        sqlite3_bind_double(stmt, index, value.real);
        break;
    case StoredValue::Type::Text:
        sqlite3_bind_text(stmt, index, value.bytes.constData(), size, SQLITE_TRANSIENT);
        break;
    case StoredValue::Type::Blob:
        sqlite3_bind_blob(stmt, index, value.bytes.constData(), size, SQLITE_TRANSIENT);
        break;
    }
}

void TableWriter::run(sqlite3_stmt *stmt) {
    const int code = sqlite3_step(stmt);
    if (code != SQLITE_DONE && code != SQLITE_ROW) {
        const DbError failure = m_connection->error(code);
        sqlite3_reset(stmt);
        throw failure;
    }
    sqlite3_reset(stmt);
    const int changed = sqlite3_changes(m_connection->handle());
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
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = (QStringLiteral("SELECT ") + expressions.join(u',')).toUtf8();
    int code = sqlite3_prepare_v2(m_connection->handle(), text.constData(), -1, &stmt, nullptr);
    if (code != SQLITE_OK)
        m_connection->throwError(code);
    code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) {
        for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
            const auto *raw = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            if (raw) {
                const Field &field = m_fields[wanted[i]->field];
                values[wanted[i]->field] =
                    field.fromText({raw, static_cast<size_t>(sqlite3_column_bytes(stmt, i))});
            }
        }
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_finalize(stmt);
    m_connection->throwError(code);
}

void TableWriter::insert(const std::vector<StoredValue> &values) {
    QStringList names, marks;
    for (const Column &column : m_columns) {
        names << column.name;
        marks << QStringLiteral("?");
    }
    sqlite3_stmt *stmt = statement(m_insert, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(m_table, names.join(u','), marks.join(u',')));
    int index = 1;
    for (const Column &column : m_columns)
        bind(stmt, index++, values[column.field]);
    run(stmt);
}

QString TableWriter::whereClause(const std::vector<StoredValue> &stored,
                                 std::vector<int> &boundKeys) const {
    QStringList terms;
    for (int key : m_keys) {
        const Column &column = m_columns[key];
        if (stored[column.field].type == StoredValue::Type::Null) {
            terms << column.name + QStringLiteral(" IS NULL ");
        } else {
            terms << column.name + QStringLiteral("=?");
            boundKeys.push_back(key);
        }
    }
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

void TableWriter::update(const std::vector<StoredValue> &stored,
                         const std::vector<StoredValue> &values, bool changedOnly) {
    std::vector<const Column *> written;
    QStringList assignments;
    for (const Column &column : m_columns) {
        if (changedOnly && stored[column.field] == values[column.field])
            continue;
        written.push_back(&column);
        assignments << column.name + QStringLiteral("=?");
    }
    if (written.empty())
        return;
    std::vector<int> boundKeys;
    const QString where = whereClause(stored, boundKeys);
    sqlite3_stmt *stmt = statement(
        m_update, QStringLiteral("UPDATE %1 SET %2").arg(m_table, assignments.join(u',')) + where);
    int index = 1;
    for (const Column *column : written)
        bind(stmt, index++, values[column->field]);
    for (int key : boundKeys)
        bind(stmt, index++, stored[m_columns[key].field]);
    run(stmt);
}

void TableWriter::remove(const std::vector<StoredValue> &stored) {
    std::vector<int> boundKeys;
    const QString where = whereClause(stored, boundKeys);
    sqlite3_stmt *stmt = statement(m_delete, QStringLiteral("DELETE FROM %1").arg(m_table) + where);
    int index = 1;
    for (int key : boundKeys)
        bind(stmt, index++, stored[m_columns[key].field]);
    run(stmt);
}
