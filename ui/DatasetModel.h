#pragma once

#include "data/DataSource.h"
#include "data/Field.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include <vector>

class Dataset;

// One column of a data-bound grid: the field it shows, its title (empty: the field's name as
// the database reports it), its width in pixels and the alignment of its title.
struct DbColumn {
    QString field;
    QString title;
    int width = 64;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A table model that views a dataset through its data source in place: every cell is read
// from the dataset's rows when asked, nothing is copied. The display rows include the pending
// new record while inserting. With no columns defined, every field of the dataset is shown.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(DataSource *source = nullptr, QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    Dataset *dataset() const;

    const QList<DbColumn> &columns() const { return m_columns; }
    void setColumns(const QList<DbColumn> &columns);
    void addColumn(const QString &field, const QString &title = {}, int width = 64,
                   Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter);
    // The dataset's field index behind a model column; -1 when the dataset has no such field.
    int fieldOf(int column) const;
    // The width of a model column in pixels.
    int columnWidth(int column) const;

    // What a page adds to whole rows: asked per display row for the background, the text
    // colour and the tooltip; an invalid QVariant leaves the grid's own.
    using RowStyle = std::function<QVariant(int row, int role)>;
    void setRowStyle(RowStyle style);
    // Tells the views that the row style changed.
    void rowStyleChanged();

    // In the editing mode cells are editable and setData() writes into the pending record.
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Begins an edit of the current row (an insert on an empty dataset) and sets the field;
    // a value the field cannot take is shown through the command wrapper and the old value kept.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // The same write for callers that run inside a command: a failure throws DbError.
    void writeCell(const QModelIndex &index, const QVariant &value);

    // The text a cell shows for a value of a field kind: dates in the Polish form.
    static QString displayText(const QVariant &value, FieldKind kind);

private:
    void connectDataset();
    void detach();
    void lookUpFields();

    QPointer<DataSource> m_source;
    QList<DbColumn> m_columns;
    // Per model column, looked up after every reset because reopening can change the fields.
    std::vector<int> m_fieldIndex;
    std::vector<FieldKind> m_fieldKind;
    std::vector<QString> m_fieldName;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_editable = false;
    RowStyle m_rowStyle;
};
