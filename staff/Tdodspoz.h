#pragma once

#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

class DbDatePicker;
class DbEdit;

// The lateness dialog: a picker bound to no column, whose date "Ok" stores, and the
// description bound to the current entry of `qspoz`. A transaction is counted from the command
// that opens it to "Ok" or "Anuluj".
class Tdodspoz : public RecordDialog {
    Q_OBJECT
public:
    // Binds the description to the data module, which must exist.
    explicit Tdodspoz(QWidget *parent = nullptr);

    DbDatePicker *pickerData;
    DbEdit *editOpis;

    // The commands of the "Spóźnienia" tab that open the dialog; they throw on failure.
    void addEntry();
    void editEntry();

    void btnOkClick() override;
    void btnAnulujClick() override;

private:
    void firstUse();

    bool m_used = false;
};

extern LazyForm<Tdodspoz> dodspoz;
