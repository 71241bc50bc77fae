#pragma once

#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

class DataSource;
class Dataset;
class DbEdit;
class ValidityHint;

// "Dane firmy": the firm's own details, which the filled forms take (name, address, NIP, REGON,
// the person who represents the employer, phone and e-mail). One row of the staff file's table
// `firma`, read afresh each time the dialog opens and written the first time it is saved. "Ok"
// posts and commits, "Anuluj" cancels and rolls back; a NIP or REGON whose check digits do not
// add up gets a red hint, which warns and never stops "Ok".
class Tdodfirma : public RecordDialog {
    Q_OBJECT
public:
    // Binds the controls to the data module's staff connection, which must exist.
    explicit Tdodfirma(QWidget *parent = nullptr);

    Dataset *qfirma;
    DataSource *dfirma;
    DbEdit *editNazwa;
    DbEdit *editUlica;
    DbEdit *editKod;
    DbEdit *editMiasto;
    DbEdit *editNip;
    DbEdit *editRegon;
    DbEdit *editReprezentant;
    DbEdit *editTelefon;
    DbEdit *editEmail;
    ValidityHint *hintNip;
    ValidityHint *hintRegon;

    // The ribbon command: the dialog on the firm's details, a new row when there is none yet.
    void openFirm();

    void btnOkClick() override;
    void btnAnulujClick() override;
};

extern LazyForm<Tdodfirma> dodfirma;
