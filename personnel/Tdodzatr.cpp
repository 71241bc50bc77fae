#include "personnel/Tdodzatr.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/Fonts.h"

#include <QGridLayout>
#include <QLabel>

LazyForm<Tdodzatr> dodzatr;

Tdodzatr::Tdodzatr(QWidget *parent)
    : RecordDialog(QStringLiteral("dodzatr"), QStringLiteral("Zatrudnienie"), QSize(495, 263),
                   false, parent)
    , editPracodawca(new DbEdit(body()))
    , editStanowisko(new DbEdit(body()))
    , pickerOd(new DbDatePicker(body()))
    , pickerDo(new DbDatePicker(body())) {
    setFont(fontOf(QStringLiteral("Tahoma"), 11, font()));
    editPracodawca->setObjectName(QStringLiteral("editPracodawca"));
    editStanowisko->setObjectName(QStringLiteral("editStanowisko"));
    pickerOd->setObjectName(QStringLiteral("pickerOd"));
    pickerDo->setObjectName(QStringLiteral("pickerDo"));
    for (DbEdit *edit : {editPracodawca, editStanowisko}) {
        edit->setFixedWidth(441);
        edit->setLimit(255);
    }
    for (DbDatePicker *picker : {pickerOd, pickerDo})
        picker->setFixedWidth(150);

    // The two pickers sit at the left and right edges, a free column between them.
    auto *grid = new QGridLayout(body());
    grid->setContentsMargins(27, 12, 27, 12);
    grid->addWidget(addLabel(QStringLiteral("Pracodawca"), editPracodawca), 0, 0, 1, 3);
    grid->addWidget(editPracodawca, 1, 0, 1, 3);
    grid->addWidget(addLabel(QStringLiteral("Stanowisko"), editStanowisko), 2, 0, 1, 3);
    grid->addWidget(editStanowisko, 3, 0, 1, 3);
    grid->addWidget(addLabel(QStringLiteral("Od"), pickerOd), 4, 0);
    grid->addWidget(addLabel(QStringLiteral("Do"), pickerDo), 4, 2);
    grid->addWidget(pickerOd, 5, 0);
    grid->addWidget(pickerDo, 5, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);

    editPracodawca->bind(dm->dzatr, QStringLiteral("PRACODAWCA"));
    editStanowisko->bind(dm->dzatr, QStringLiteral("STANOWISKO"));
    pickerOd->bind(dm->dzatr, QStringLiteral("OD"));
    pickerDo->bind(dm->dzatr, QStringLiteral("DOZAT"));
}

void Tdodzatr::btnOkClick() {
    postAndClose(dm->qzatr);
}

void Tdodzatr::btnAnulujClick() {
    dm->qzatr->cancelUpdates();
    dm->qzatr->connection()->rollback();
    done(Rejected);
}
