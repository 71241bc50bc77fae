#pragma once

#include "ui/RecordDialog.h"

class DataSource;
class DbDatePicker;
class DbEdit;

// The dialog of one of the firm's own diary entries, bound to the current entry: a day, an
// optional time of day and a short text. "Ok" checks the three, then posts and commits; a
// missing day or text, or a time not in the form H:MM or HH:MM, is answered with a message and the
// dialog stays open. "Anuluj" cancels and rolls back.
class Tdodterm : public RecordDialog {
    Q_OBJECT
public:
    explicit Tdodterm(DataSource *source, QWidget *parent = nullptr);

    DbDatePicker *pickerData;
    DbEdit *editGodzina;
    DbEdit *editOpis;

    void btnOkClick() override;
    void btnAnulujClick() override;

private:
    DataSource *m_source;
};
