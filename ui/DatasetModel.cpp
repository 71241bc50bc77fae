#include "ui/DatasetModel.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/Command.h"

#include <QDateTime>
#include <QLocale>

namespace {

QString timeText(QTime time) {
    return time.toString(time.second() != 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

// A date or a date with its time of day typed in the Polish form.
QVariant typedDateTime(const QString &text) {
    const QString trimmed = text.simplified();
    for (const QString &format :
         {QStringLiteral("d.M.yyyy H:mm:ss"), QStringLiteral("d.M.yyyy H:mm")}) {
        const QDateTime stamp = QDateTime::fromString(trimmed, format);
        if (stamp.isValid())
            return QDateTime(stamp.date(), stamp.time(), Qt::UTC);
    }
    return text;
}

} // namespace

DatasetModel::DatasetModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent) {
    setDataSource(source);
}

Dataset *DatasetModel::dataset() const {
    return m_source ? m_source->dataset() : nullptr;
}

void DatasetModel::setDataSource(DataSource *source) {
    beginResetModel();
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    connectDataset();
    lookUpFields();
    endResetModel();
}

// The data source or its dataset is going away: nothing of it may be read any more, so the
// rows are dropped before the views hear of the reset.
void DatasetModel::detach() {
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_source = nullptr;
    m_fieldIndex.clear();
    m_fieldKind.clear();
    m_fieldName.clear();
    beginResetModel();
    endResetModel();
}

void DatasetModel::connectDataset() {
    Dataset *data = dataset();
    if (!data)
        return;
    m_connections = {
        connect(data, &Dataset::aboutToBeReset, this, [this] { beginResetModel(); }),
        connect(data, &Dataset::reset, this,
                [this] {
                    lookUpFields();
                    endResetModel();
                }),
        connect(data, &Dataset::rowAboutToBeInserted, this,
                [this](int row) { beginInsertRows({}, row, row); }),
        connect(data, &Dataset::rowInserted, this, [this] { endInsertRows(); }),
        connect(data, &Dataset::rowAboutToBeRemoved, this,
                [this](int row) { beginRemoveRows({}, row, row); }),
        connect(data, &Dataset::rowRemoved, this, [this] { endRemoveRows(); }),
        connect(data, &Dataset::rowChanged, this,
                [this](int row) {
                    if (row >= 0 && row < rowCount() && columnCount() > 0)
                        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                }),
        connect(data, &QObject::destroyed, this, [this] { detach(); }),
        connect(m_source, &QObject::destroyed, this, [this] { detach(); }),
    };
}

void DatasetModel::lookUpFields() {
    m_fieldIndex.clear();
    m_fieldKind.clear();
    m_fieldName.clear();
    const Dataset *data = dataset();
    if (m_columns.isEmpty()) {
        if (!data)
            return;
        for (size_t i = 0; i < data->fields().size(); ++i) {
            m_fieldIndex.push_back(static_cast<int>(i));
            m_fieldKind.push_back(data->fields()[i].kind);
            m_fieldName.push_back(data->fields()[i].name);
        }
        return;
    }
    for (const DbColumn &column : m_columns) {
        const int field = data ? data->fieldIndex(column.field) : -1;
        m_fieldIndex.push_back(field);
        m_fieldKind.push_back(field >= 0 ? data->fields()[static_cast<size_t>(field)].kind
                                         : FieldKind::Text);
        m_fieldName.push_back(field >= 0 ? data->fields()[static_cast<size_t>(field)].name
                                         : column.field);
    }
}

void DatasetModel::setColumns(const QList<DbColumn> &columns) {
    beginResetModel();
    m_columns = columns;
    lookUpFields();
    endResetModel();
}

void DatasetModel::addColumn(const QString &field, const QString &title, int width,
                             Qt::Alignment titleAlignment) {
    const int column = static_cast<int>(m_columns.size());
    if (column == 0) {
        setColumns({{field, title, width, titleAlignment}});
        return;
    }
    beginInsertColumns({}, column, column);
    m_columns.append({field, title, width, titleAlignment});
    lookUpFields();
    endInsertColumns();
}

int DatasetModel::fieldOf(int column) const {
    if (column < 0 || column >= static_cast<int>(m_fieldIndex.size()))
        return -1;
    return m_fieldIndex[static_cast<size_t>(column)];
}

int DatasetModel::columnWidth(int column) const {
    if (column >= 0 && column < m_columns.size())
        return m_columns[column].width;
    return 64;
}

void DatasetModel::setEditable(bool editable) {
    if (m_editable == editable)
        return;
    m_editable = editable;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

int DatasetModel::rowCount(const QModelIndex &parent) const {
    const Dataset *data = dataset();
    if (parent.isValid() || !data)
        return 0;
    return data->rowCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_fieldIndex.size());
}

QString DatasetModel::displayText(const QVariant &value, FieldKind kind) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case FieldKind::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldKind::Time:
        return timeText(value.toTime());
    case FieldKind::DateTime: {
        const QDateTime stamp = value.toDateTime();
        const QString date = stamp.date().toString(QStringLiteral("dd.MM.yyyy"));
        if (stamp.time() == QTime(0, 0))
            return date;
        return date + u' ' + timeText(stamp.time());
    }
    case FieldKind::Real: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Bytes:
    case FieldKind::Blob:
        return QStringLiteral("(BLOB)");
    case FieldKind::Int16:
    case FieldKind::Int32:
    case FieldKind::Int64:
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    return value.toString();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const {
    const Dataset *data = dataset();
    if (!data || !index.isValid())
        return {};
    const size_t column = static_cast<size_t>(index.column());
    if (column >= m_fieldIndex.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(data->value(index.row(), m_fieldIndex[column]), m_fieldKind[column]);
    case Qt::TextAlignmentRole:
        switch (m_fieldKind[column]) {
        case FieldKind::Int16:
        case FieldKind::Int32:
        case FieldKind::Int64:
        case FieldKind::Real:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::ToolTipRole:
        return m_rowStyle ? m_rowStyle(index.row(), role) : QVariant();
    default:
        return {};
    }
}

void DatasetModel::setRowStyle(RowStyle style) {
    m_rowStyle = std::move(style);
    rowStyleChanged();
}

void DatasetModel::rowStyleChanged() {
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return QString();
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    const QString title = section < m_columns.size() ? m_columns[section].title : QString();
    switch (role) {
    case Qt::DisplayRole:
        return title.isEmpty() ? m_fieldName[static_cast<size_t>(section)] : title;
    case Qt::TextAlignmentRole:
        if (section < m_columns.size())
            return QVariant::fromValue(m_columns[section].titleAlignment);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_editable && fieldOf(index.column()) >= 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || fieldOf(index.column()) < 0 || !dataset())
        return false;
    return Command::run([&] { writeCell(index, value); });
}

void DatasetModel::writeCell(const QModelIndex &index, const QVariant &value) {
    Dataset *data = dataset();
    const int field = fieldOf(index.column());
    if (!data || !index.isValid() || field < 0 || index.row() >= rowCount())
        return;
    if (index.row() != data->currentRow())
        data->moveTo(index.row());
    data->edit();
    QVariant typed = value;
    const FieldKind kind = m_fieldKind[static_cast<size_t>(index.column())];
    if ((kind == FieldKind::Date || kind == FieldKind::DateTime) &&
        value.typeId() == QMetaType::QString)
        typed = typedDateTime(value.toString());
    data->setFieldValue(field, typed);
}
