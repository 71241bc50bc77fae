#pragma once

#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

class DbDatePicker;
class DbEdit;

// The employment-history dialog, opened over the personnel-file dialog on the current entry of
// `qzatr` through `dzatr`. "Ok" posts and commits; "Anuluj" cancels the updates, so the pending
// entry is dropped and the history shown again from the rows in memory, and rolls back.
class Tdodzatr : public RecordDialog {
    Q_OBJECT
public:
    // Binds the controls to the data module, which must exist.
    explicit Tdodzatr(QWidget *parent = nullptr);

    DbEdit *editPracodawca;
    DbEdit *editStanowisko;
    DbDatePicker *pickerOd;
    DbDatePicker *pickerDo;

    void btnOkClick() override;
    void btnAnulujClick() override;
};

extern LazyForm<Tdodzatr> dodzatr;
