#pragma once

#include "data/DataSource.h"

#include <QLineEdit>

class FieldLink;
struct Field;

// An edit box bound to one field of a data source's current record. It shows the field's value,
// accepts at most the field's size for a text field (or a limit of the form's own), and typing
// while the dataset is browsing begins an edit (an insert on a dataset without rows). The typed
// text is taken into the pending record when the box loses the focus, on Enter, and before the
// dataset posts.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const;
    QString dataField() const;

    // A limit of the form's own on the characters typed, in place of the field's size; 0 (the
    // default) takes the size.
    void setLimit(int characters);

    // Writes the text into the pending record if the user changed it; a value the field cannot
    // take throws DbError with the conversion message.
    void takeValue();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField(const Field *column, const QVariant &value);

    FieldLink *m_link;
    int m_limit = 0;
};
