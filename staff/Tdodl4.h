#pragma once

#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

class DbDatePicker;
class QPushButton;

// The sick-leave (L4) dialog. The upper pickers are bound to no column and decide what "Ok"
// stores; the lower ones show the current entry's stored dates. Unlike the other staff
// dialogs it opens no transaction before it is shown: its bracket lies inside "Ok" alone.
class Tdodl4 : public RecordDialog {
    Q_OBJECT
public:
    // Binds the lower pickers to the data module, which must exist.
    explicit Tdodl4(QWidget *parent = nullptr);

    DbDatePicker *upperStart;
    DbDatePicker *upperEnd;
    DbDatePicker *lowerStart;
    DbDatePicker *lowerEnd;
    QPushButton *Button1;

    // The commands of the "L4" tab that open the dialog; they throw on failure.
    void addEntry();
    void editEntry();

    void btnOkClick() override;
    void btnAnulujClick() override;
    void Button1Click();

private:
    void firstUse();

    bool m_used = false;
};

extern LazyForm<Tdodl4> dodl4;
