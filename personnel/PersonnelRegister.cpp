#include "personnel/PersonnelRegister.h"

#include "data/Dataset.h"
#include "data/Tdm.h"
#include "personnel/Tdodakta.h"
#include "ui/DbGrid.h"
#include "ui/RecordUndo.h"

PersonnelRegister::PersonnelRegister(QWidget *page, QObject *parent)
    : ListPage(page, QStringLiteral("DBGridAkta"), QStringLiteral("Akta osobowe"),
               {{QStringLiteral("NAZWISKOIMIE"), QStringLiteral("NAZWISKO  I IMIE"), 355},
                {QStringLiteral("MIEJSCEZAMELD"), QStringLiteral("MIEJSCE ZAMELDOWANIA"), 355},
                {QStringLiteral("NRDOW"), QStringLiteral("NR DOWODU"), 99},
                {QStringLiteral("NIP"), QString(), 99},
                {QStringLiteral("PESEL"), QString(), 99},
                {QStringLiteral("TELEFON"), QString(), 99},
                {QStringLiteral("EMAIL"), QString(), 155}},
               parent)
    , btnDodajAkta(addButton(QStringLiteral("btnDodajAkta"), QStringLiteral("Dodaj"),
                             [this] { btnDodajAktaClick(); }))
    , btnEdytujAkta(addButton(QStringLiteral("btnEdytujAkta"), QStringLiteral("Edytuj"),
                              [this] { btnEdytujAktaClick(); }))
    , btnUsunAkta(addButton(QStringLiteral("btnUsunAkta"), QStringLiteral("Usuń"),
                            [this] { btnUsunAktaClick(); })) {
    setObjectName(QStringLiteral("personnelRegister"));
    // A double click on the list opens the current file as "Edytuj" does.
    connect(grid(), &DbGrid::doubleClicked, this, [this] { btnEdytujAktaClick(); });
    grid()->setRemover([this] { removeCurrentFile(); });
    if (dm)
        bindData();
}

void PersonnelRegister::bindData() {
    bindGrid(dm->dakta);
}

void PersonnelRegister::btnDodajAktaClick() {
    dodakta->openNew(dm->qakta);
}

void PersonnelRegister::btnEdytujAktaClick() {
    dodakta->openCurrent(dm->qakta);
}

void PersonnelRegister::btnUsunAktaClick() {
    if (dm->qakta->recordCount() > 0)
        removeCurrentFile();
}

// The history entries come back with the file where they are gone by then.
void PersonnelRegister::removeCurrentFile() {
    QString name = dm->qakta->fieldValue(QStringLiteral("NAZWISKOIMIE")).toString();
    if (name.isEmpty())
        name = QStringLiteral("akta bez nazwiska");
    RecordUndo::removeCurrent(undoBar(), dm->qakta, name, {dm->qzatr});
}
