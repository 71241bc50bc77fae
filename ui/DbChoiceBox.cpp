#include "ui/DbChoiceBox.h"

#include "ui/FieldLink.h"

DbChoiceBox::DbChoiceBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldLink(
          this, FieldLink::Take::AtOnce,
          [this](const Field *, const QVariant &value) { setValue(value); },
          [this] { return value(); })) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    addItem(QString());
    // Only a line the user picks is written; lines set from the record are not.
    connect(this, &QComboBox::activated, this, [this] { m_link->userChanged(); });
}

void DbChoiceBox::bind(DataSource *source, const QString &field) {
    m_link->bind(source, field);
}

DataSource *DbChoiceBox::dataSource() const {
    return m_link->dataSource();
}

QString DbChoiceBox::dataField() const {
    return m_link->field();
}

void DbChoiceBox::setChoices(const QList<Choice> &choices) {
    const QSignalBlocker quiet(this);
    clear();
    addItem(QString());
    for (const Choice &choice : choices)
        addItem(choice.caption, choice.key);
    m_link->showValue();
}

QVariant DbChoiceBox::value() const {
    return currentData();
}

void DbChoiceBox::setValue(const QVariant &value) {
    const QSignalBlocker quiet(this);
    const int found = value.isNull() || !value.isValid() ? -1 : findData(value.toLongLong());
    setCurrentIndex(found < 0 ? 0 : found);
}
