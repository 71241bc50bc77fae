#pragma once

#include "forms/FormFields.h"

#include <QDialog>
#include <QList>

class DbDatePicker;
class QPushButton;

// Asks for the dates a document needs that the records do not hold (the day a contract was
// signed, a trial period, the last day of employment, a sick leave): one picker each, holding
// what the records suggest, to confirm, change or empty. "Ok" refuses a period that ends before
// it begins and a trial period longer than the law allows, and keeps the dialog open.
class FillQuestions : public QDialog {
    Q_OBJECT
public:
    FillQuestions(const QList<const FormFields::Field *> &fields, const FormFields::Rows &rows,
                  const QDate &today, QWidget *parent = nullptr);

    // In the order of the fields; each named "picker" and the field's name without its dot.
    QList<DbDatePicker *> pickers;
    QPushButton *btnOk;
    QPushButton *btnAnuluj;

    // Shows the dialog for the asked fields among `names`; on "Ok" puts the answers into `rows`
    // and returns true. True at once when none is asked.
    static bool ask(const QStringList &names, FormFields::Rows &rows, const QDate &today,
                    QWidget *parent);

private:
    void okClick();
    // The answer of the field named `name`, null when it is empty or not asked.
    QDate answer(const QString &name) const;

    QList<const FormFields::Field *> m_fields;
};
