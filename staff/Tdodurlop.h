#pragma once

#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

class DbDatePicker;
class QLabel;

// The leave dialog: two pickers bound to no column, whose dates "Ok" stores into the current
// entry of `qurlop`. A transaction is counted from the command that opens it to "Ok" or
// "Anuluj". A hint under the pickers says when the dates overlap the employee's sick leave,
// whose days are not counted as leave; it does not keep the entry from being stored.
class Tdodurlop : public RecordDialog {
    Q_OBJECT
public:
    explicit Tdodurlop(QWidget *parent = nullptr);

    DbDatePicker *pickerOd;
    DbDatePicker *pickerDo;
    QLabel *labelL4;

    // The commands of the "Urlopy" tab that open the dialog; they throw on failure.
    void addEntry();
    void editEntry();

    void btnOkClick() override;
    void btnAnulujClick() override;

private:
    void firstUse();
    void showSickLeaveOverlap();

    bool m_used = false;
};

extern LazyForm<Tdodurlop> dodurlop;
