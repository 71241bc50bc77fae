#include "staff/Tdodspoz.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"

#include <QGridLayout>
#include <QLabel>

LazyForm<Tdodspoz> dodspoz;

Tdodspoz::Tdodspoz(QWidget *parent)
    : RecordDialog(QStringLiteral("dodspoz"), QStringLiteral("Spóźnienia"), QSize(468, 289), false,
                   parent)
    , pickerData(new DbDatePicker(body()))
    , editOpis(new DbEdit(body())) {
    pickerData->setObjectName(QStringLiteral("pickerData"));
    editOpis->setObjectName(QStringLiteral("editOpis"));
    editOpis->setFixedWidth(405);

    auto *grid = new QGridLayout(body());
    grid->addWidget(addLabel(QStringLiteral("Data spóźnienia"), pickerData), 0, 0);
    grid->addWidget(pickerData, 1, 0, Qt::AlignLeft);
    grid->addWidget(addLabel(QStringLiteral("Opis"), editOpis), 2, 0);
    grid->addWidget(editOpis, 3, 0, Qt::AlignLeft);
    grid->setRowStretch(4, 1);

    editOpis->bind(dm->dspoz, QStringLiteral("OPIS"));
}

// Before its first use the picker shows today, not a date left from long ago; afterwards it
// shows the date it showed last.
void Tdodspoz::firstUse() {
    if (!m_used)
        pickerData->setDateTime(Clock::currentDateTime());
    m_used = true;
}

void Tdodspoz::addEntry() {
    dm->qspoz->connection()->startTransaction();
    dm->qspoz->insert();
    firstUse();
    exec();
}

void Tdodspoz::editEntry() {
    if (dm->qspoz->recordCount() <= 0)
        return;
    dm->qspoz->connection()->startTransaction();
    dm->qspoz->edit();
    firstUse();
    // An entry made in the grid may have no date; the picker then keeps its own.
    const QDate date = dm->qspoz->fieldValue(QStringLiteral("data")).toDate();
    if (date.isValid())
        pickerData->setDate(date);
    exec();
}

void Tdodspoz::btnOkClick() {
    dm->qspoz->setFieldValue(QStringLiteral("data"), pickerData->dateTime());
    dm->qspoz->post();
    dm->qspoz->connection()->commit();
    accept();
}

void Tdodspoz::btnAnulujClick() {
    dm->qspoz->cancel();
    dm->qspoz->connection()->rollback();
    done(Rejected);
}
