#pragma once

#include "data/DataSource.h"

#include <QComboBox>
#include <QList>
#include <QVariant>

class FieldLink;

// A drop-down list bound to a field of a data source's current record that holds the key of
// another record: it offers the given choices, each a key with its caption, after an empty first
// line that stands for no value. Picking a line writes its key at once (NULL for the empty line);
// the dataset begins an edit first. A stored key that is not among the choices (its record was
// deleted) shows as the empty line and stays stored until the user picks a line.
class DbChoiceBox : public QComboBox {
    Q_OBJECT
public:
    struct Choice {
        qint64 key;
        QString caption;
    };

    explicit DbChoiceBox(QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const;
    QString dataField() const;

    // Replaces the lines and shows the current record's value among them.
    void setChoices(const QList<Choice> &choices);
    // The key of the chosen line; an invalid QVariant for the empty line.
    QVariant value() const;

private:
    void setValue(const QVariant &value);

    FieldLink *m_link;
};
