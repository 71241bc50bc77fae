#pragma once

#include "ui/RecordDialog.h"

class DbDatePicker;

// The leave dialog: two pickers bound to no column, whose dates "Ok" stores into the current
// entry of `qurlop`. A transaction is counted from the command that opens it to "Ok" or
// "Anuluj".
class Tdodurlop : public RecordDialog {
    Q_OBJECT
public:
    explicit Tdodurlop(QWidget *parent = nullptr);

    DbDatePicker *pickerOd;
    DbDatePicker *pickerDo;

    // The commands of the "Urlopy" tab that open the dialog; they throw on failure.
    void addEntry();
    void editEntry();

    void btnOkClick() override;
    void btnAnulujClick() override;

private:
    void firstUse();

    bool m_used = false;
};

extern Tdodurlop *dodurlop;
