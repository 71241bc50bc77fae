#pragma once

#include "rules/Deadlines.h"
#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

class DbDatePicker;
class DbEdit;
class QComboBox;
class QLabel;

// The dialog of an examination, a training or a qualification of the current employee. The kind,
// the position group and the two dates are controls bound to no column, whose values "Ok" stores
// into the current entry of `qbad`; the document number and the notes are bound to it. A
// transaction is counted from the command that opens it to "Ok" or "Anuluj". "Ważne do" is
// proposed whenever the kind, the group or the date done changes, and the user may change it or
// leave it empty (no expiry); the basis of the proposal stands under it and in its tooltip.
class Tdodbad : public RecordDialog {
    Q_OBJECT
public:
    explicit Tdodbad(QWidget *parent = nullptr);

    QComboBox *comboRodzaj;
    QComboBox *comboGrupa;
    DbDatePicker *pickerData;
    DbDatePicker *pickerWazne;
    QLabel *labelPodstawa;
    DbEdit *editNumer;
    DbEdit *editUwagi;

    // The commands of the "Badania i szkolenia" tab that open the dialog; they throw on failure.
    void addEntry();
    void editEntry();

    void btnOkClick() override;
    void btnAnulujClick() override;

private:
    void begin(bool adding);
    Deadlines::Proposal proposal() const;
    void propose();
    void showBasis(const QString &basis);
    void setGroup(const QString &name);
    // The group last chosen for the current employee, from the entries `qbad` shows.
    QString employeeGroup() const;

    bool m_filling = false;
    // The date last proposed while "Ważne do" still shows it; null once the user changed it.
    QDate m_proposed;
};

extern LazyForm<Tdodbad> dodbad;
