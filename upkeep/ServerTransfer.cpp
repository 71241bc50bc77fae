#include "upkeep/ServerTransfer.h"

#include "data/DbError.h"
#include "data/Driver.h"
#include "data/Drivers.h"
#include "data/Field.h"
#include "upkeep/ServerSchema.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

struct TableCopy {
    QString name;
    QStringList columns; // present on both sides, as the server spells them
    qint64 rows = 0;
};

// A name as the server spells it (small letters), quoted: both engines then read it the same
// way, a reserved word such as "do" included.
QString quoted(const QString &name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

qint64 count(Driver &db, const QString &table) {
    const std::unique_ptr<DriverStatement> stmt =
        db.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)));
    return stmt->step() ? stmt->columnInteger(0) : 0;
}

// What the program reads from a value, written in one layout whatever the engine: a date as a
// date, a number as a number, a text as its UTF-8.
QByteArray canonical(const DriverStatement &stmt, int column, const Field &field) {
    if (stmt.columnType(column) == StoredValue::Type::Null)
        return QByteArrayLiteral("\x01");
    const std::string_view bytes = stmt.columnBytes(column);
    if (field.isText() || field.kind == FieldKind::Bytes || field.kind == FieldKind::Blob)
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    const QVariant value = field.fromText(bytes);
    if (!value.isValid() || value.isNull())
        return QByteArrayLiteral("\x01");
    switch (field.kind) {
    case FieldKind::Real:
        return QByteArray::number(value.toDouble(), 'g', 17);
    case FieldKind::Boolean:
        return value.toBool() ? "1" : "0";
    default:
        return value.toString().toUtf8();
    }
}

// The row count and a checksum of a table's columns that does not depend on the order of the
// rows (a table without a key has none the two engines agree on).
std::pair<qint64, QByteArray> digest(Driver &db, const QString &table, const QStringList &columns) {
    QStringList names;
    for (const QString &column : columns)
        names << quoted(column);
    const std::unique_ptr<DriverStatement> stmt =
        db.prepare(QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), quoted(table)));
    std::vector<Field> fields;
    std::vector<QByteArray> rows;
    bool first = true;
    while (stmt->step()) {
        if (first) {
            for (int c = 0; c < stmt->columnCount(); ++c)
                fields.push_back(
                    Field::fromDeclaredType(stmt->columnName(c), stmt->declaredType(c)));
            first = false;
        }
        QCryptographicHash row(QCryptographicHash::Sha1);
        for (int c = 0; c < int(fields.size()); ++c) {
            const QByteArray value = canonical(*stmt, c, fields[size_t(c)]);
            row.addData(QByteArray::number(value.size()) + ':' + value);
        }
        rows.push_back(row.result());
    }
    std::sort(rows.begin(), rows.end());
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const QByteArray &row : rows)
        all.addData(row);
    return {qint64(rows.size()), all.result()};
}

// A value of the file as the server is to hold it: a date, number or yes/no kept as text in
// the file goes as the program reads it, so that the server's typed column takes it.
StoredValue forServer(const DriverStatement &stmt, int column, const Field &field) {
    const StoredValue::Type type = stmt.columnType(column);
    switch (type) {
    case StoredValue::Type::Null:
        return {};
    case StoredValue::Type::Integer:
        if (field.kind == FieldKind::Boolean)
            return StoredValue::text(stmt.columnInteger(column) != 0 ? "Y" : "N");
        return StoredValue::number(stmt.columnInteger(column));
    case StoredValue::Type::Real:
        return StoredValue::number(stmt.columnReal(column));
    case StoredValue::Type::Blob:
    case StoredValue::Type::Text: {
        const std::string_view bytes = stmt.columnBytes(column);
        const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
        if (type == StoredValue::Type::Blob)
            return StoredValue::blob(raw);
        if (field.isText() || field.kind == FieldKind::Bytes || field.kind == FieldKind::Blob)
            return StoredValue::text(raw);
        const QVariant value = field.fromText(bytes);
        if (!value.isValid() || value.isNull())
            return {};
        return field.toStored(value);
    }
    }
    return {};
}

} // namespace

ServerTransfer::ServerTransfer(QString file, Driver &server)
    : m_file(std::move(file))
    , m_server(server) {}

void ServerTransfer::run(const Progress &progress) {
    if (!QFileInfo::exists(m_file))
        throw DbError(QStringLiteral("nie ma pliku %1").arg(m_file));
    const std::unique_ptr<Driver> local = makeFileDriver(m_file);
    local->open();
    const ServerSchema schema = ServerSchema::staff();

    m_server.begin();
    try {
        bool made = false;
        try {
            const int version = ServerSchema::versionOf(m_server);
            if (version != schema.version())
                throw DbError(QStringLiteral("baza na serwerze ma schemat w wersji %1, a program "
                                             "w wersji %2")
                                  .arg(version)
                                  .arg(schema.version()));
        } catch (const DbError &) {
            // No tables of ours yet: this transaction makes them, unless the database holds
            // other things of ours only partly.
            if (!m_server.tableColumns(ServerSchema::versionTable()).empty())
                throw;
            for (const QString &table : schema.tables())
                if (!m_server.tableColumns(table).empty())
                    throw DbError(QStringLiteral("baza na serwerze ma już tabelę %1, ale nie ma "
                                                 "tabeli %2")
                                      .arg(table, ServerSchema::versionTable()));
            schema.create(m_server);
            made = true;
        }

        std::vector<TableCopy> copies;
        qint64 total = 0;
        for (const QString &table : schema.tables()) {
            if (!made && count(m_server, table) > 0)
                throw DbError(
                    QStringLiteral("baza na serwerze nie jest pusta: tabela %1 ma już wiersze")
                        .arg(table));
            const std::vector<TableColumn> fileColumns = local->tableColumns(table);
            if (fileColumns.empty())
                continue;
            TableCopy copy{table, {}, 0};
            for (const TableColumn &column : m_server.tableColumns(table))
                for (const TableColumn &own : fileColumns)
                    if (own.name.compare(column.name, Qt::CaseInsensitive) == 0)
                        copy.columns << column.name;
            copy.rows = count(*local, table);
            total += copy.rows;
            copies.push_back(copy);
        }

        qint64 done = 0;
        for (const TableCopy &copy : copies) {
            QStringList names, marks;
            for (int c = 0; c < copy.columns.size(); ++c) {
                names << quoted(copy.columns[c]);
                marks << m_server.parameter(c + 1);
            }
            const std::unique_ptr<DriverStatement> insert =
                m_server.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(quoted(copy.name), names.join(u','), marks.join(u',')));
            const std::unique_ptr<DriverStatement> rows = local->prepare(
                QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), quoted(copy.name)));
            std::vector<Field> fields;
            for (int c = 0; c < rows->columnCount(); ++c)
                fields.push_back(
                    Field::fromDeclaredType(rows->columnName(c), rows->declaredType(c)));
            qint64 row = 0;
            while (rows->step()) {
                ++row;
                insert->reset();
                for (int c = 0; c < int(fields.size()); ++c)
                    insert->bind(c + 1, forServer(*rows, c, fields[size_t(c)]));
                try {
                    insert->step();
                    insert->reset();
                } catch (const DbError &error) {
                    throw DbError(QStringLiteral("tabela %1, wiersz %2: %3")
                                      .arg(copy.name)
                                      .arg(row)
                                      .arg(error.message()));
                }
                ++done;
                if (progress && done % 200 == 0 && !progress(done, total))
                    throw DbError(QStringLiteral("przerwane przez użytkownika"));
            }
        }
        for (const QString &statement : schema.keySequenceStatements())
            if (std::any_of(copies.begin(), copies.end(), [&statement](const TableCopy &copy) {
                    return statement.endsWith(QStringLiteral(" FROM ") + copy.name);
                }))
                m_server.prepare(statement)->step();

        for (const TableCopy &copy : copies) {
            const auto [fileRows, fileSum] = digest(*local, copy.name, copy.columns);
            const auto [serverRows, serverSum] = digest(m_server, copy.name, copy.columns);
            if (fileRows != serverRows)
                throw DbError(QStringLiteral("tabela %1: na serwerze %2 wierszy, w pliku %3")
                                  .arg(copy.name)
                                  .arg(serverRows)
                                  .arg(fileRows));
            if (fileSum != serverSum)
                throw DbError(QStringLiteral("tabela %1: dane na serwerze różnią się od danych "
                                             "w pliku")
                                  .arg(copy.name));
        }
        if (progress)
            progress(total, total);
        m_server.commit();
    } catch (const DbError &) {
        m_server.rollback();
        throw;
    }
}
