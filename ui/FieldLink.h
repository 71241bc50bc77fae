#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

class DataSource;
class Dataset;
struct Field;

// Ties a control to one field of a data source's current record; the bound controls (edit box,
// memo, date picker) own one each. It shows the record's value again whenever the record
// changes, begins an edit on the user's first change (undoing the change when the dataset
// refuses or has no such field), keeps whether the control holds a value not yet taken, and
// takes it into the pending record when asked and before the dataset posts or leaves the record.
class FieldLink : public QObject {
    Q_OBJECT
public:
    // Shows a value in the control; `column` is null when the control is bound to nothing
    // readable (no source, a closed dataset, an unknown field).
    using Show = std::function<void(const Field *column, const QVariant &value)>;
    // Reads the control's value as the field takes it.
    using Read = std::function<QVariant()>;

    enum class Take {
        // The value is taken when the control lets go of it (the focus leaves, Enter, a post).
        OnLeave,
        // Each change is written at once; the write is not shown back into the control.
        AtOnce,
    };

    FieldLink(QObject *control, Take take, Show show, Read read);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const { return m_source; }
    QString field() const { return m_field; }
    Dataset *dataset() const;

    // Whether the control holds a change of the user's not yet taken.
    bool isDirty() const { return m_dirty; }
    // Whether the control's value is being set from the record (not a change of the user's).
    bool isShowing() const { return m_showing; }

    void showValue();
    void userChanged();
    // Writes the control's value into the pending record if the user changed it; a value the
    // field cannot take throws DbError and the change stays pending.
    void takeValue();

private:
    void watchDataset();
    int fieldIndex() const;

    Take m_take;
    Show m_show;
    Read m_read;
    QPointer<DataSource> m_source;
    QString m_field;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_dirty = false;
    bool m_showing = false;
    // Set while the link itself changes the dataset, whose signals must not show the record.
    bool m_quiet = false;
};
