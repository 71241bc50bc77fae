#pragma once

#include "ui/LazyForm.h"
#include "ui/RecordDialog.h"

#include <QHash>

class DbDatePicker;
class DbEdit;
class DbGrid;
class DbMemo;
class QGridLayout;
class QPushButton;
class QTabWidget;
class ValidityHint;

// The personnel-file dialog: identity, employment history, education, military data and the
// person to notify, every control bound to the current file of `qakta` through `dakta`. The list
// commands open it with a transaction begun and the file inserting or editing; "Ok" posts and
// commits, "Anuluj" cancels and rolls back. The history tab opens `dodzatr` in a bracket of its
// own nested in the file's; what the history commands store stays stored whatever the file's
// ending.
class Tdodakta : public RecordDialog {
    Q_OBJECT
public:
    // Binds the controls to the data module, which must exist.
    explicit Tdodakta(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabDanePodst;
    QWidget *TabZatrudnienie;
    QWidget *TabEdukacja;
    QWidget *TabWojsko;
    QWidget *TabInne;
    QTabWidget *PageControlEdukacja;
    DbDatePicker *pickerDataUrodz;
    ValidityHint *hintNip;
    ValidityHint *hintPesel;
    DbMemo *memoWykszUzup;
    DbMemo *memoKursy;
    DbMemo *memoStudiaPod;
    DbGrid *DBGridZatr;
    QPushButton *btnDodajZatr;
    QPushButton *btnEdytujZatr;
    QPushButton *btnUsunZatr;

    // The edit box bound to `column` (as spelt here, in capitals); null when there is none.
    DbEdit *edit(const QString &column) const { return m_edits.value(column); }

    void btnOkClick() override;
    void btnAnulujClick() override;
    // The commands of the history tab; they throw on failure.
    void btnDodajZatrClick();
    void btnEdytujZatrClick();
    void btnUsunZatrClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // An edit box bound to `column` of the file, labelled and placed in `grid` at `row` and
    // `column` (the label above it); `limit` 0 accepts as many characters as the column holds.
    DbEdit *addEdit(QGridLayout *grid, int row, int col, const QString &column,
                    const QString &label, int limit = 0, int span = 1);
    void buildBasicTab();
    void buildHistoryTab();
    void buildEducationTab();
    void buildMilitaryTab();
    void buildOtherTab();
    DbMemo *addMemo(const QString &name, const QString &caption, const QString &column);
    QString peselProblem(const QString &pesel) const;

    QHash<QString, DbEdit *> m_edits;
};

extern LazyForm<Tdodakta> dodakta;
