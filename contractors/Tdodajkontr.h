#pragma once

#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

class DbEdit;
class DbMemo;
class QTabWidget;
class ValidityHint;

// The contractor dialog, for adding and editing alike: every box bound to the current
// contractor of `qkontr` through `dkontr`, the notes on a tab of their own. The commands that
// open it start a transaction and begin an insert or an edit; "Ok" posts and commits, "Anuluj"
// cancels and rolls back. A NIP, REGON or account number whose check digits do not add up gets
// a red hint under its box, which warns and never stops "Ok".
class Tdodajkontr : public RecordDialog {
    Q_OBJECT
public:
    // Binds the controls to the data module, which must exist.
    explicit Tdodajkontr(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    DbEdit *editNazwa;
    DbEdit *editUlica;
    DbEdit *editKod;
    DbEdit *editMiasto;
    DbEdit *editNip;
    DbEdit *editRegon;
    DbEdit *editBank;
    DbEdit *editNrRach;
    DbEdit *editTelefon;
    DbEdit *editFax;
    DbEdit *editWww;
    DbEdit *editEmail;
    DbMemo *memoNotatki;
    ValidityHint *hintNip;
    ValidityHint *hintRegon;
    ValidityHint *hintNrRach;

    void btnOkClick() override;
    void btnAnulujClick() override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern LazyForm<Tdodajkontr> dodajkontr;
