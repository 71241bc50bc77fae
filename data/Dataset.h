#pragma once

#include "data/Connection.h"
#include "data/Field.h"
#include "data/LinkFilter.h"
#include "data/PackedRow.h"
#include "data/TableWriter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class DataSource;
class DriverStatement;

// A named query over one table: every row it returned, held in memory in the query's order,
// a cursor on the current record, and the pending record while inserting or editing. A
// detail dataset shows only the rows whose link columns hold its master's key, filtered in
// memory. Failures are DbError exceptions with the exact message.
//
// Rows are addressed in two ways: the record count counts the visible rows, while the
// display rows (rowCount(), value(row, field)) also hold the pending new record while
// inserting, which is what a grid shows.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Browsing, Inserting, Editing };
    Q_ENUM(State)
    enum class UpdateMode { AllColumns, ChangedColumns };

    Dataset(const QString &name, Connection *connection, QObject *parent = nullptr);
    ~Dataset() override;

    QString name() const { return objectName(); }
    Connection *connection() const { return m_connection; }
    QString sql() const { return m_sql; }
    void setSql(const QString &sql);
    UpdateMode updateMode() const { return m_updateMode; }
    void setUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    void setMaster(DataSource *master, const QStringList &masterFields,
                   const QStringList &linkFields);
    DataSource *master() const { return m_master; }
    // The master's key columns and the columns of this dataset that hold them, pair by pair.
    const QStringList &masterFields() const { return m_masterFieldNames; }
    const QStringList &linkFields() const { return m_linkFieldNames; }
    // The data sources on this dataset, and through them its details.
    const std::vector<DataSource *> &sources() const { return m_sources; }
    // For a detail whose rows must always carry their master's key: while the master is a new
    // record not stored yet, the detail shows no rows, and a new detail record first stores the
    // master (post, then edit again) so that its link takes the master's key.
    void setStoresMasterFirst(bool on) { m_storesMasterFirst = on; }
    bool storesMasterFirst() const { return m_storesMasterFirst; }

    void open();
    // Drops the rows and any pending record, posting nothing.
    void close();
    // Replaces the query text and opens the dataset on it; `parameters` are bound as texts.
    void reopen(const QString &sql, const QStringList &parameters = {});
    bool isOpen() const { return m_state != State::Closed; }
    State state() const { return m_state; }
    bool isModified() const { return m_modified; }

    const std::vector<Field> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when there is no such column
    int field(const QString &name) const;      // throws "Field '%s' not found"

    int recordCount() const;
    int rowCount() const;
    int currentRow() const { return m_cursor; }
    QVariant value(int row, int field) const;
    QVariant fieldValue(const QString &name) const;
    QVariant fieldValue(int field) const;
    void setFieldValue(const QString &name, const QVariant &value);
    void setFieldValue(int field, const QVariant &value);

    void moveTo(int row);
    void first() { moveTo(0); }
    void last() { moveTo(rowCount() - 1); }
    void next();

    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void cancelUpdates();
    void remove();
    // Back to browsing: a modified pending record is posted, an unmodified one cancelled.
    void checkBrowseMode();
    // Reads the rows of the query again in place, keeping the current record (by its key) and,
    // in the grids, the scroll position. A pending record here or in a detail is first posted
    // or cancelled as a move would.
    void refresh();
    // Whether refresh() is replacing the rows, for the grids that keep their place.
    bool isRefreshing() const { return m_refreshing; }
    // Whether this dataset, a detail of it or its master holds a record being inserted or edited.
    bool hasPendingRecord() const;

    // Used by DataSource and Connection.
    void addSource(DataSource *source);
    void removeSource(DataSource *source);
    void masterDestroyed();
    void releaseStatements();

signals:
    void aboutToBeReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(Dataset::State state);
    void fieldChanged(int field);

private:
    using Row = char *;

    [[noreturn]] void fail(const QString &message) const;
    void requireOpen() const;
    std::unique_ptr<DriverStatement> prepareQuery(const QString &sql,
                                                  const QStringList &parameters);
    static void addColumn(PackedRow::Builder &builder, DriverStatement &stmt, int column,
                          const Field &field);
    void readRows(DriverStatement &stmt, bool hasRow);
    std::vector<PackedRow::Ptr> readStore(DriverStatement &stmt, bool hasRow) const;
    void changedElsewhere(const QString &table);
    void refreshWhenIdle();
    bool detailHasPendingRecord() const;
    const char *rowWithKeyOf(const char *old, const std::vector<int> &keyFields) const;
    void openFrom(DriverStatement &stmt, bool hasRow);
    void prepareWriter();
    void beginNew(bool atEnd);
    void postInsert();
    void postEdit();
    std::optional<TableWriter::MasterRow> masterRow();
    [[noreturn]] void rowChangedElsewhere(const std::vector<StoredValue> &stored);
    void dropCurrentRow();
    // Cancels the pending records of the details, then its own.
    void dropPending();
    void setState(State state);
    void setCursor(int row);

    // Master and detail.
    void detailsBeforeChange();
    void detailsAfterChange();
    void masterAboutToChange();
    void masterChanged();
    // `preferred`: the row to make current when it is visible, else the current one's position.
    void refilter(bool keepCurrent, const char *preferred = nullptr);
    bool passesFilter(const char *row) const;
    bool masterIsNew() const;
    void storeNewMaster();
    void linksChanged();

    size_t storeIndexOf(const char *row) const;
    const char *displayRow(int row) const;

    QPointer<Connection> m_connection;
    QString m_sql;
    QStringList m_parameters;
    UpdateMode m_updateMode = UpdateMode::AllColumns;
    DataSource *m_master = nullptr; // cleared by the data source as it or its dataset goes
    QStringList m_masterFieldNames;
    QStringList m_linkFieldNames;
    std::vector<DataSource *> m_sources;
    bool m_storesMasterFirst = false;

    State m_state = State::Closed;
    std::vector<Field> m_fields;
    QHash<QString, int> m_fieldByName; // lower-cased names
    std::vector<PackedRow::Ptr> m_store;
    std::vector<Row> m_visible;
    int m_cursor = -1;

    std::vector<QVariant> m_pending;
    bool m_modified = false;
    int m_insertRow = -1; // display row of the pending new record
    int m_cursorBeforeInsert = -1;
    bool m_appending = false;

    std::optional<LinkFilter> m_link; // while open, for a detail

    TableWriter m_writer;

    // Another program wrote the table: the rows are read again soon, once nothing is pending.
    QTimer m_refreshTimer;
    bool m_refreshing = false;
};
