#pragma once

#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

class DbChoiceBox;
class DbDatePicker;
class DbEdit;
class QTabWidget;

// The employee dialog: every control bound to the current employee of `qprac` through
// `dprac`. The commands that open it start a transaction and begin an insert or an edit; "Ok"
// posts and commits, "Anuluj" cancels and rolls back. "Akta osobowe" links the employee to a
// personnel file, or to none; its list is read each time the dialog is shown.
class Tdodprac : public RecordDialog {
    Q_OBJECT
public:
    // Binds the controls to the data module, which must exist.
    explicit Tdodprac(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    DbEdit *editNazwiskoImie;
    DbDatePicker *pickerDataZat;
    DbDatePicker *pickerDataKoncaUmowy;
    DbEdit *editUrlop;
    DbEdit *editUrlopuZaost;
    DbEdit *editForma;
    DbChoiceBox *comboAkta;

    void btnOkClick() override;
    void btnAnulujClick() override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern LazyForm<Tdodprac> dodprac;
