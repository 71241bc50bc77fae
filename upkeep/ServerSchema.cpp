#include "upkeep/ServerSchema.h"

#include "data/DbError.h"
#include "data/Driver.h"
#include "upkeep/SchemaUpgrade.h"
#include "upkeep/SqliteFile.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace {

// The server's reserved words, which are names only when quoted.
const QSet<QString> &reservedWords() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word : {"all",
                                 "analyse",
                                 "analyze",
                                 "and",
                                 "any",
                                 "array",
                                 "as",
                                 "asc",
                                 "asymmetric",
                                 "authorization",
                                 "binary",
                                 "both",
                                 "case",
                                 "cast",
                                 "check",
                                 "collate",
                                 "collation",
                                 "column",
                                 "concurrently",
                                 "constraint",
                                 "create",
                                 "cross",
                                 "current_catalog",
                                 "current_date",
                                 "current_role",
                                 "current_schema",
                                 "current_time",
                                 "current_timestamp",
                                 "current_user",
                                 "default",
                                 "deferrable",
                                 "desc",
                                 "distinct",
                                 "do",
                                 "else",
                                 "end",
                                 "except",
                                 "false",
                                 "fetch",
                                 "for",
                                 "foreign",
                                 "freeze",
                                 "from",
                                 "full",
                                 "grant",
                                 "group",
                                 "having",
                                 "ilike",
                                 "in",
                                 "initially",
                                 "inner",
                                 "intersect",
                                 "into",
                                 "is",
                                 "isnull",
                                 "join",
                                 "lateral",
                                 "leading",
                                 "left",
                                 "like",
                                 "limit",
                                 "localtime",
                                 "localtimestamp",
                                 "natural",
                                 "not",
                                 "notnull",
                                 "null",
                                 "offset",
                                 "on",
                                 "only",
                                 "or",
                                 "order",
                                 "outer",
                                 "overlaps",
                                 "placing",
                                 "primary",
                                 "references",
                                 "returning",
                                 "right",
                                 "select",
                                 "session_user",
                                 "similar",
                                 "some",
                                 "symmetric",
                                 "table",
                                 "tablesample",
                                 "then",
                                 "to",
                                 "trailing",
                                 "true",
                                 "union",
                                 "unique",
                                 "user",
                                 "using",
                                 "variadic",
                                 "verbose",
                                 "when",
                                 "where",
                                 "window",
                                 "with"})
            set.insert(QLatin1String(word));
        return set;
    }();
    return words;
}

// A name as the server folds it, quoted only where it is a reserved word.
QString serverName(const QString &name) {
    const QString folded = name.toLower();
    return reservedWords().contains(folded) ? u'"' + folded + u'"' : folded;
}

// The server's type for a type name a table of the file declares, of the same kind.
QString serverType(const QString &declared) {
    static const QRegularExpression sized(
        QStringLiteral(R"(^\s*([^(]*?)\s*(\(\s*[\d\s,]+\))?\s*$)"));
    const auto match = sized.match(declared.toUpper());
    const QString base = match.captured(1);
    const QString size = match.captured(2).remove(u' ');
    if (base == QLatin1String("INTEGER") || base == QLatin1String("BIGINT"))
        return QStringLiteral("bigint");
    if (base == QLatin1String("TINYINT") || base == QLatin1String("SMALLINT"))
        return QStringLiteral("smallint");
    if (base.startsWith(QLatin1String("INT")) || base == QLatin1String("MEDIUMINT"))
        return QStringLiteral("integer");
    if (base.startsWith(QLatin1String("BOOL")))
        return QStringLiteral("boolean");
    if (base.startsWith(QLatin1String("REAL")) || base.startsWith(QLatin1String("FLOAT")) ||
        base.startsWith(QLatin1String("DOUB")))
        return QStringLiteral("double precision");
    if (base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL") ||
        base == QLatin1String("NUMBER") || base == QLatin1String("MONEY"))
        return QStringLiteral("numeric") + size;
    if (base == QLatin1String("DATE"))
        return QStringLiteral("date");
    if (base == QLatin1String("TIME"))
        return QStringLiteral("time");
    if (base == QLatin1String("TIMESTAMP") || base == QLatin1String("DATETIME"))
        return QStringLiteral("timestamp");
    if (base.contains(QLatin1String("BLOB")) || base == QLatin1String("BINARY") ||
        base == QLatin1String("VARBINARY"))
        return QStringLiteral("bytea");
    if (base.contains(QLatin1String("CLOB")) || base.contains(QLatin1String("TEXT")))
        return QStringLiteral("text");
    if (base.startsWith(QLatin1String("CHAR")) && !size.isEmpty())
        return QStringLiteral("char") + size;
    return QStringLiteral("varchar") + (size.isEmpty() ? QStringLiteral("(255)") : size);
}

bool declaresAutoincrement(const QString &sql) {
    static const QRegularExpression word(QStringLiteral("\\bAUTOINCREMENT\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return word.match(sql).hasMatch();
}

QString literal(const QString &text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Whether the server holds a table (by its folded name).
bool hasTable(Driver &server, const QString &table) {
    const std::unique_ptr<DriverStatement> stmt =
        server.prepare(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"));
    stmt->bind(1, StoredValue::text(table.toUtf8()));
    return stmt->step() && stmt->columnBytes(0) == "t";
}

} // namespace

ServerSchema::ServerSchema(const QString &fileScript) {
    SqliteFile file(QStringLiteral(":memory:"), SqliteFile::Mode::Create);
    file.exec(fileScript);
    m_version = int(file.integer(QStringLiteral("PRAGMA user_version")));
    for (const QStringList &row :
         file.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                                  "name NOT LIKE 'sqlite|_%' ESCAPE '|' ORDER BY rowid"))) {
        Table table;
        table.name = serverName(row[0]);
        const bool numbered = declaresAutoincrement(row[1]);
        for (const QStringList &column :
             file.rows(QStringLiteral("PRAGMA table_info(%1)").arg(SqliteFile::quoted(row[0])))) {
            QString definition = serverName(column[1]) + u' ' + serverType(column[2]);
            if (column[5] != u'0' && numbered)
                table.numberedKey = serverName(column[1]);
            if (column[5] != u'0')
                definition += numbered ? QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY "
                                                        "PRIMARY KEY")
                                       : QStringLiteral(" PRIMARY KEY");
            if (column[3] != u'0' && column[5] == u'0')
                definition += QStringLiteral(" NOT NULL");
            if (!column[4].isEmpty())
                definition += QStringLiteral(" DEFAULT ") + column[4];
            table.columns.push_back({serverName(column[1]), definition});
        }
        for (const QStringList &index :
             file.rows(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(%1) "
                                      "WHERE origin = 'c' ORDER BY name")
                           .arg(literal(row[0])))) {
            QStringList names;
            for (const QString &name :
                 file.column(QStringLiteral("SELECT name FROM pragma_index_info(%1) ORDER BY "
                                            "seqno")
                                 .arg(literal(index[0]))))
                names << serverName(name);
            table.indexNames << serverName(index[0]);
            table.indexes << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                 .arg(index[1] == u'1' ? QStringLiteral("UNIQUE ") : QString(),
                                      serverName(index[0]), table.name,
                                      names.join(QStringLiteral(", ")));
        }
        m_tables.push_back(table);
    }
}

ServerSchema ServerSchema::staff() {
    return ServerSchema(SchemaUpgrade::scriptFor(QStringLiteral("kadrel.db")));
}

QString ServerSchema::createTable(const Table &table) const {
    QStringList definitions;
    for (const Column &column : table.columns)
        definitions << QStringLiteral("    ") + column.definition;
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)")
        .arg(table.name, definitions.join(QStringLiteral(",\n")));
}

QString ServerSchema::script() const {
    QString text = QStringLiteral(
        "-- Staff register, personnel files and contractors on a PostgreSQL server.\n"
        "-- Made by the program from the schema of its kadrel.db; run once on an empty "
        "database.\n\n");
    for (const Table &table : m_tables) {
        text += createTable(table) + QStringLiteral(";\n");
        for (const QString &index : table.indexes)
            text += index + QStringLiteral(";\n");
        text += u'\n';
    }
    text += QStringLiteral("CREATE TABLE %1 (wersja integer NOT NULL);\n"
                           "INSERT INTO %1 (wersja) VALUES (%2);\n")
                .arg(versionTable())
                .arg(m_version);
    return text;
}

QStringList ServerSchema::tables() const {
    QStringList names;
    for (const Table &table : m_tables)
        names << table.name;
    return names;
}

QStringList ServerSchema::keySequenceStatements() const {
    QStringList statements;
    for (const Table &table : m_tables)
        if (!table.numberedKey.isEmpty())
            statements << QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), "
                                         "coalesce(max(%3), 0) + 1, false) FROM %4")
                              .arg(literal(table.name), literal(table.numberedKey),
                                   table.numberedKey, table.name);
    return statements;
}

int ServerSchema::versionOf(Driver &server) {
    if (!hasTable(server, versionTable()))
        throw DbError(
            QStringLiteral("w bazie nie ma tabel programu (brak tabeli %1)").arg(versionTable()));
    const std::unique_ptr<DriverStatement> stmt =
        server.prepare(QStringLiteral("SELECT max(wersja) FROM %1").arg(versionTable()));
    return stmt->step() ? int(stmt->columnInteger(0)) : 0;
}

void ServerSchema::create(Driver &server) const {
    for (const Table &table : m_tables) {
        server.execute(createTable(table));
        for (const QString &index : table.indexes)
            server.execute(index);
    }
    server.execute(QStringLiteral("CREATE TABLE %1 (wersja integer NOT NULL)").arg(versionTable()));
    server.execute(
        QStringLiteral("INSERT INTO %1 (wersja) VALUES (%2)").arg(versionTable()).arg(m_version));
}

bool ServerSchema::upgrade(Driver &server) const {
    if (versionOf(server) >= m_version)
        return false;
    server.begin();
    try {
        for (const Table &table : m_tables) {
            if (!hasTable(server, table.name)) {
                server.execute(createTable(table));
                for (const QString &index : table.indexes)
                    server.execute(index);
                continue;
            }
            const std::vector<TableColumn> present = server.tableColumns(table.name);
            for (const Column &column : table.columns) {
                const QString bare = QString(column.name).remove(u'"');
                const bool found =
                    std::any_of(present.begin(), present.end(), [&bare](const TableColumn &c) {
                        return c.name.compare(bare, Qt::CaseInsensitive) == 0;
                    });
                if (!found)
                    server.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                       .arg(table.name, column.definition));
            }
            for (int i = 0; i < table.indexes.size(); ++i)
                if (!hasTable(server, table.indexNames[i]))
                    server.execute(table.indexes[i]);
        }
        server.execute(
            QStringLiteral("UPDATE %1 SET wersja = %2").arg(versionTable()).arg(m_version));
        server.commit();
    } catch (const DbError &) {
        server.rollback();
        throw;
    }
    return true;
}
