#include "upkeep/SchemaUpgrade.h"

#include "data/DbError.h"
#include "upkeep/BackupRotation.h"
#include "upkeep/OnlineCopy.h"
#include "upkeep/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace {

struct Column {
    QString name;
    QString type;
    bool notNull;
    QString defaultValue; // SQL text; empty when the column has no default
    bool key;
};

struct SchemaObject {
    QString name;
    QString sql;
};

// A detail table's link column holds keys of its master table: a key still found there was
// given once, to a row since deleted, and must not be given to a new row.
struct Link {
    const char *master;
    const char *detail;
    const char *column;
};
constexpr Link Links[] = {{"pracownicy", "l4", "IDP"},
                          {"pracownicy", "spoznienia", "IDPrac"},
                          {"pracownicy", "urlopy", "IDPrac"},
                          {"pracownicy", "badania", "IDP"},
                          {"akta", "zatrudnienie", "ID"}};

QString literal(const QString &text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QList<Column> columns(SqliteFile &db, const QString &table) {
    QList<Column> result;
    for (const QStringList &row :
         db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(SqliteFile::quoted(table))))
        result.push_back({row[1], row[2], row[3] != u'0', row[4], row[5] != u'0'});
    return result;
}

const Column *findColumn(const QList<Column> &list, const QString &name) {
    const auto found = std::find_if(list.begin(), list.end(), [&name](const Column &column) {
        return column.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == list.end() ? nullptr : &*found;
}

// The tables or the indexes of a file, in the order they were made.
QList<SchemaObject> objects(SqliteFile &db, const QString &type) {
    QList<SchemaObject> result;
    for (const QStringList &row :
         db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = %1 AND sql "
                                "IS NOT NULL AND name NOT LIKE 'sqlite|_%' ESCAPE '|' "
                                "ORDER BY rowid")
                     .arg(literal(type))))
        result.push_back({row[0], row[1]});
    return result;
}

const SchemaObject *findObject(const QList<SchemaObject> &list, const QString &name) {
    const auto found = std::find_if(list.begin(), list.end(), [&name](const SchemaObject &object) {
        return object.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == list.end() ? nullptr : &*found;
}

// The column that SQLite numbers itself: the one key column, declared INTEGER.
QString rowidKey(const QList<Column> &list) {
    QString key;
    int keys = 0;
    for (const Column &column : list) {
        if (!column.key)
            continue;
        ++keys;
        if (column.type.compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
            key = column.name;
    }
    return keys == 1 ? key : QString();
}

bool declaresAutoincrement(const QString &sql) {
    static const QRegularExpression word(QStringLiteral("\\bAUTOINCREMENT\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return word.match(sql).hasMatch();
}

QString readScript(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("brak schematu %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

class Upgrade {
public:
    Upgrade(SqliteFile &file, SqliteFile &target, const QMap<QString, qint64> &keyFloors)
        : m_file(file)
        , m_target(target)
        , m_keyFloors(keyFloors) {}

    void run() {
        const QList<SchemaObject> fileTables = objects(m_file, QStringLiteral("table"));
        for (const SchemaObject &table : objects(m_target, QStringLiteral("table"))) {
            const SchemaObject *existing = findObject(fileTables, table.name);
            if (!existing) {
                m_file.exec(table.sql);
                continue;
            }
            try {
                upgradeTable(*existing, table);
            } catch (const DbError &error) {
                throw DbError(QStringLiteral("tabela %1: %2").arg(existing->name, error.message()));
            }
        }
        const QList<SchemaObject> fileIndexes = objects(m_file, QStringLiteral("index"));
        for (const SchemaObject &index : objects(m_target, QStringLiteral("index"))) {
            if (!findObject(fileIndexes, index.name))
                m_file.exec(index.sql);
        }
    }

private:
    void upgradeTable(const SchemaObject &existing, const SchemaObject &table) {
        const QList<Column> wanted = columns(m_target, table.name);
        for (const Column &column : wanted) {
            if (findColumn(columns(m_file, existing.name), column.name))
                continue;
            // A column added to rows that exist already may only insist on a value it has a
            // default for.
            QString definition = SqliteFile::quoted(column.name) + u' ' + column.type;
            if (!column.defaultValue.isEmpty()) {
                definition += QStringLiteral(" DEFAULT ") + column.defaultValue;
                if (column.notNull)
                    definition += QStringLiteral(" NOT NULL");
            }
            m_file.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                            .arg(SqliteFile::quoted(existing.name), definition));
        }
        const QString key = rowidKey(wanted);
        if (key.isEmpty() || !declaresAutoincrement(table.sql))
            return;
        const QList<Column> present = columns(m_file, existing.name);
        if (declaresAutoincrement(existing.sql) &&
            rowidKey(present).compare(key, Qt::CaseInsensitive) == 0)
            return;
        rebuild(existing.name, present, findColumn(present, key)->name);
    }

    // Makes the table anew with an AUTOINCREMENT key, the columns in their order with their
    // types, NOT NULL and defaults, every row with its key, and the table's own indexes and
    // triggers.
    void rebuild(const QString &table, const QList<Column> &present, const QString &key) {
        const QString quotedTable = SqliteFile::quoted(table);
        const QString quotedKey = SqliteFile::quoted(key);
        const qint64 unkeyed =
            m_file.integer(QStringLiteral("SELECT count(*) FROM %1 WHERE typeof(%2) <> 'integer'")
                               .arg(quotedTable, quotedKey));
        if (unkeyed > 0) {
            throw DbError(QStringLiteral("%1 wiersze nie mają klucza %2 będącego liczbą całkowitą")
                              .arg(unkeyed)
                              .arg(key));
        }
        const QStringList dependants = m_file.column(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND "
                           "sql IS NOT NULL AND tbl_name = %1 COLLATE NOCASE ORDER BY rowid")
                .arg(literal(table)));

        QStringList definitions;
        QStringList names;
        for (const Column &column : present) {
            QString definition = SqliteFile::quoted(column.name);
            if (column.name == key) {
                definition += QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
            } else {
                if (!column.type.isEmpty())
                    definition += u' ' + column.type;
                if (column.notNull)
                    definition += QStringLiteral(" NOT NULL");
                if (!column.defaultValue.isEmpty())
                    definition += QStringLiteral(" DEFAULT ") + column.defaultValue;
            }
            definitions << definition;
            names << SqliteFile::quoted(column.name);
        }
        const QString fresh = SqliteFile::quoted(table + QStringLiteral("_przebudowa"));
        const QString nameList = names.join(QStringLiteral(", "));
        m_file.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                        .arg(fresh, definitions.join(QStringLiteral(", "))));
        m_file.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY %4")
                        .arg(fresh, nameList, quotedTable, quotedKey));
        m_file.exec(QStringLiteral("DROP TABLE %1").arg(quotedTable));
        m_file.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh, quotedTable));
        for (const QString &sql : dependants)
            m_file.exec(sql);

        qint64 sequence =
            m_file.integer(QStringLiteral("SELECT max(%1) FROM %2").arg(quotedKey, quotedTable));
        sequence = std::max(sequence, m_keyFloors.value(table.toLower()));
        for (const Link &link : Links) {
            if (table.compare(QLatin1String(link.master), Qt::CaseInsensitive) != 0)
                continue;
            const QString detail = QLatin1String(link.detail);
            const QList<Column> detailColumns = columns(m_file, detail);
            if (!findColumn(detailColumns, QLatin1String(link.column)))
                continue;
            const QString column = SqliteFile::quoted(QLatin1String(link.column));
            sequence = std::max(
                sequence, m_file.integer(QStringLiteral("SELECT max(%1) FROM %2 WHERE typeof(%1) = "
                                                        "'integer'")
                                             .arg(column, SqliteFile::quoted(detail))));
        }
        m_file.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = %1; "
                                   "INSERT INTO sqlite_sequence (name, seq) VALUES (%1, %2)")
                        .arg(literal(table))
                        .arg(sequence));
    }

    SqliteFile &m_file;
    SqliteFile &m_target;
    const QMap<QString, qint64> &m_keyFloors;
};

} // namespace

QString SchemaUpgrade::scriptFor(const QString &databaseFile) {
    const bool staff = QFileInfo(databaseFile).fileName() == QStringLiteral("kadrel.db");
    return readScript(staff ? QStringLiteral(":/schema/kadrel.sql")
                            : QStringLiteral(":/schema/dokumenty.sql"));
}

QStringList SchemaUpgrade::tablesFor(const QString &databaseFile) {
    // Asked for every copy that a check weighs: each schema is made once.
    static QHash<QString, QStringList> known;
    const QString script = scriptFor(databaseFile);
    auto found = known.find(script);
    if (found == known.end()) {
        SqliteFile target(QStringLiteral(":memory:"), SqliteFile::Mode::Create);
        target.exec(script);
        QStringList names;
        for (const SchemaObject &table : objects(target, QStringLiteral("table")))
            names << table.name;
        found = known.insert(script, names);
    }
    return *found;
}

SchemaUpgrade::SchemaUpgrade(QString databaseFile, const QString &script)
    : m_file(std::move(databaseFile))
    , m_script(script) {
    SqliteFile target(QStringLiteral(":memory:"), SqliteFile::Mode::Create);
    target.exec(m_script);
    m_targetVersion = int(target.integer(QStringLiteral("PRAGMA user_version")));
}

bool SchemaUpgrade::needed() const {
    SqliteFile file(m_file, SqliteFile::Mode::ReadWrite);
    if (file.integer(QStringLiteral("PRAGMA user_version")) >= m_targetVersion)
        return false;
    SqliteFile target(QStringLiteral(":memory:"), SqliteFile::Mode::Create);
    target.exec(m_script);
    const QList<SchemaObject> present = objects(file, QStringLiteral("table"));
    const QList<SchemaObject> wanted = objects(target, QStringLiteral("table"));
    return std::any_of(wanted.begin(), wanted.end(), [&present](const SchemaObject &table) {
        return findObject(present, table.name) != nullptr;
    });
}

void SchemaUpgrade::setKeyFloor(const QString &table, qint64 value) {
    m_keyFloors[table.toLower()] = value;
}

QString SchemaUpgrade::run(const BackupRotation &backups) {
    if (!QDir().mkpath(backups.folder()))
        throw DbError(QStringLiteral("nie można utworzyć folderu %1").arg(backups.folder()));
    const QString copy = backups.newCopyPath(m_file, BackupRotation::UpgradeSuffix);
    OnlineCopy::copy(m_file, copy);

    SqliteFile target(QStringLiteral(":memory:"), SqliteFile::Mode::Create);
    target.exec(m_script);
    SqliteFile file(m_file, SqliteFile::Mode::ReadWrite);
    // The rename of a rebuilt table leaves the views and triggers that name it as they are. A
    // cache that holds a large file whole keeps the rebuilds from spilling pages to the disk
    // before the commit, and the integrity check from reading them back.
    file.exec(QStringLiteral("PRAGMA legacy_alter_table = ON; PRAGMA cache_size = -131072; "
                             "BEGIN IMMEDIATE"));
    try {
        Upgrade(file, target, m_keyFloors).run();
        file.exec(QStringLiteral("PRAGMA user_version = %1").arg(m_targetVersion));
        const QString damage = file.damage(QStringLiteral("PRAGMA integrity_check"));
        if (!damage.isEmpty())
            throw DbError(QStringLiteral("PRAGMA integrity_check: ") + damage);
        SqliteFile before(copy, SqliteFile::Mode::ReadWrite);
        for (const SchemaObject &table : objects(before, QStringLiteral("table"))) {
            const QString count =
                QStringLiteral("SELECT count(*) FROM %1").arg(SqliteFile::quoted(table.name));
            const qint64 was = before.integer(count);
            const qint64 is = file.integer(count);
            if (was != is) {
                throw DbError(QStringLiteral("tabela %1 ma %2 wierszy zamiast %3")
                                  .arg(table.name)
                                  .arg(is)
                                  .arg(was));
            }
        }
        file.exec(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
        sqlite3_exec(file.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return copy;
}
