#pragma once

#include "data/DataSource.h"

#include <QLineEdit>

#include <functional>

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

    // Makes the box store its text as `normalize` gives it (and then show it so). The limit then
    // holds for the normalised text, not the typed one: a change whose normalised text would not
    // fit is refused whole, the box keeps its text and emits refused(). Nothing is ever cut.
    void setNormalizer(std::function<QString(const QString &)> normalize);
    // Whether `text` may stand in the box: its normalised form fits, or is no longer than that of
    // the text already there (a longer value stored before can still be shortened).
    bool fits(const QString &text) const;
    // The limit on the normalised text; 0 when there is none.
    int normalizedLimit() const { return m_normalizedLimit; }

    // Writes the text into the pending record if the user changed it; a value the field cannot
    // take throws DbError with the conversion message.
    void takeValue();

signals:
    // A change was refused because its normalised text has more than `limit` characters.
    void refused(int limit);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField(const Field *column, const QVariant &value);

    QString normalizedText() const;

    FieldLink *m_link;
    int m_limit = 0;
    std::function<QString(const QString &)> m_normalize;
    // The limit on the normalised text (0: none), and the text the box held before a change.
    int m_normalizedLimit = 0;
    QString m_accepted;
};
