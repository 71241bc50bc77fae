/*
 * Lets the user edit an employee through controls bound to the columns of the record, so no method
 * here copies field values. The dialog has no command of its own that begins the work: before it
 * is shown, the caller must have opened a transaction and put `qprac` into insert or edit state,
 * because the buttons finish both. Each showing rereads the personnel files for the link choice,
 * and a failed read disables that one control.
 */
#include "staff/Tdodprac.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Tdm.h"
#include "personnel/PersonnelLink.h"
#include "ui/DbChoiceBox.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/Fonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

LazyForm<Tdodprac> dodprac;

// PageControl1 is the parent of TabSheet1, and TabSheet1 the parent of the fields. Members are
// initialised in the order the header declares them, whatever the order here, so these two must
// stay declared ahead of the fields.
Tdodprac::Tdodprac(QWidget *parent)
    : RecordDialog(QStringLiteral("dodprac"), QStringLiteral("dodprac"), QSize(467, 402), false,
                   parent)
    , PageControl1(new QTabWidget(body()))
    , TabSheet1(new QWidget(PageControl1))
    , editNazwiskoImie(new DbEdit(TabSheet1))
    , pickerDataZat(new DbDatePicker(TabSheet1))
    , pickerDataKoncaUmowy(new DbDatePicker(TabSheet1))
    , editUrlop(new DbEdit(TabSheet1))
    , editUrlopuZaost(new DbEdit(TabSheet1))
    , editForma(new DbEdit(TabSheet1))
    , comboAkta(new DbChoiceBox(TabSheet1)) {
    // Controls without a font of their own inherit this one from the dialog.
    setFont(fontOf(QStringLiteral("Tahoma"), 11, font()));

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("Dane pracownika"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Dane pracownika"));
    auto *bodyLayout = new QVBoxLayout(body());
    bodyLayout->addWidget(PageControl1);

    editNazwiskoImie->setObjectName(QStringLiteral("editNazwiskoImie"));
    pickerDataZat->setObjectName(QStringLiteral("pickerDataZat"));
    pickerDataKoncaUmowy->setObjectName(QStringLiteral("pickerDataKoncaUmowy"));
    editUrlop->setObjectName(QStringLiteral("editUrlop"));
    editUrlopuZaost->setObjectName(QStringLiteral("editUrlopuZaost"));
    editForma->setObjectName(QStringLiteral("editForma"));
    comboAkta->setObjectName(QStringLiteral("comboAkta"));

    // The fields are laid out on the tab page; body() already has bodyLayout, and a widget holds
    // one layout at most.
    auto *grid = new QGridLayout(TabSheet1);
    grid->addWidget(addLabel(QStringLiteral("Nazwisko i imię"), editNazwiskoImie), 0, 0, 1, 2);
    grid->addWidget(editNazwiskoImie, 1, 0, 1, 2);
    grid->addWidget(addLabel(QStringLiteral("Data zatrudnienia"), pickerDataZat), 2, 0);
    grid->addWidget(addLabel(QStringLiteral("Data końca umowy"), pickerDataKoncaUmowy), 2, 1);
    grid->addWidget(pickerDataZat, 3, 0);
    grid->addWidget(pickerDataKoncaUmowy, 3, 1);
    grid->addWidget(addLabel(QStringLiteral("Liczba dni urlopu"), editUrlop), 4, 0);
    grid->addWidget(addLabel(QStringLiteral("Pozostała liczba dni urlopu"), editUrlopuZaost), 4, 1);
    grid->addWidget(editUrlop, 5, 0);
    grid->addWidget(editUrlopuZaost, 5, 1);
    grid->addWidget(addLabel(QStringLiteral("Stanowisko"), editForma), 6, 0, 1, 2);
    grid->addWidget(editForma, 7, 0, 1, 2);
    grid->addWidget(addLabel(QStringLiteral("Akta osobowe"), comboAkta), 8, 0, 1, 2);
    grid->addWidget(comboAkta, 9, 0, 1, 2);
    // The empty row below the fields takes the spare height, which keeps the captions next to
    // their controls.
    grid->setRowStretch(10, 1);

    editNazwiskoImie->bind(dm->dprac, QStringLiteral("NAZWISKOIMIE"));
    pickerDataZat->bind(dm->dprac, QStringLiteral("DATAZAT"));
    pickerDataKoncaUmowy->bind(dm->dprac, QStringLiteral("DATAKONCAUMOWY"));
    editUrlop->bind(dm->dprac, QStringLiteral("URLOP"));
    editUrlopuZaost->bind(dm->dprac, QStringLiteral("URLOPUZAOST"));
    editForma->bind(dm->dprac, QStringLiteral("forma"));
    comboAkta->bind(dm->dprac, QStringLiteral("IDAKTA"));
}

void Tdodprac::showEvent(QShowEvent *event) {
    RecordDialog::showEvent(event);
    // The personnel files may have changed since the last showing. A list that cannot be read
    // (the file locked by another program) leaves the choice unavailable and says why, while
    // the employee's own fields can still be saved; the stored link is kept as it is.
    try {
        // Collected in full before the control is touched, so a read that fails partway never
        // shows half a list.
        QList<DbChoiceBox::Choice> choices;
        for (const PersonnelLink::File &file : PersonnelLink::files(dm->Zkompd))
            choices.append({file.id, file.caption()});
        comboAkta->setChoices(choices);
        // Undoes what an earlier failed reading left behind: the disabled state and the tooltip
        // with its error.
        comboAkta->setEnabled(true);
        comboAkta->setToolTip(QString());
    } catch (const DbError &error) {
        // Choices from an earlier showing are dropped, so an outdated list does not stay on view.
        // DbError alone is handled here; an exception of another type leaves showEvent().
        comboAkta->setChoices({});
        comboAkta->setEnabled(false);
        comboAkta->setToolTip(QStringLiteral("Nie udało się odczytać listy akt osobowych: ") +
                              error.message());
    }
}

void Tdodprac::btnOkClick() {
    postAndClose(dm->qprac);
}

void Tdodprac::btnAnulujClick() {
    cancelAndClose(dm->qprac);
}
