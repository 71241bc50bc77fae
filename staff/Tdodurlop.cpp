#include "staff/Tdodurlop.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "ui/DbDatePicker.h"

#include <QGridLayout>
#include <QLabel>

Tdodurlop *dodurlop = nullptr;

Tdodurlop::Tdodurlop(QWidget *parent)
    : RecordDialog(QStringLiteral("dodurlop"), QStringLiteral("Urlopy"), QSize(499, 288), true,
                   parent)
    , pickerOd(new DbDatePicker(body()))
    , pickerDo(new DbDatePicker(body())) {
    pickerOd->setObjectName(QStringLiteral("pickerOd"));
    pickerDo->setObjectName(QStringLiteral("pickerDo"));

    auto *grid = new QGridLayout(body());
    grid->addWidget(addLabel(QStringLiteral("Data rozpoczęcia"), pickerOd), 0, 0);
    grid->addWidget(addLabel(QStringLiteral("Data zakończenia"), pickerDo), 0, 1);
    grid->addWidget(pickerOd, 1, 0);
    grid->addWidget(pickerDo, 1, 1);
    grid->setRowStretch(2, 1);
}

// Before their first use the pickers show today, not a date left from long ago; afterwards
// they show the dates they showed last.
void Tdodurlop::firstUse() {
    if (!m_used) {
        const QDateTime now = Clock::currentDateTime();
        pickerOd->setDateTime(now);
        pickerDo->setDateTime(now);
    }
    m_used = true;
}

void Tdodurlop::addEntry() {
    dm->qurlop->connection()->startTransaction();
    dm->qurlop->insert();
    firstUse();
    exec();
}

void Tdodurlop::editEntry() {
    if (dm->qurlop->recordCount() < 1)
        return;
    dm->qurlop->connection()->startTransaction();
    dm->qurlop->edit();
    firstUse();
    // A leave entry without dates (one made in the grid) shows today; a missing last day
    // shows the first.
    const QDate from = dm->qurlop->fieldValue(QStringLiteral("od")).toDate();
    const QDate to = dm->qurlop->fieldValue(QStringLiteral("do")).toDate();
    const QDate shownFrom = from.isValid() ? from : Clock::currentDate();
    pickerOd->setDate(shownFrom);
    pickerDo->setDate(to.isValid() ? to : shownFrom);
    exec();
}

void Tdodurlop::btnOkClick() {
    dm->qurlop->setFieldValue(QStringLiteral("od"), pickerOd->dateTime());
    dm->qurlop->setFieldValue(QStringLiteral("do"), pickerDo->dateTime());
    dm->qurlop->post();
    dm->qurlop->connection()->commit();
    accept();
}

void Tdodurlop::btnAnulujClick() {
    dm->qurlop->cancel();
    dm->qurlop->connection()->rollback();
    done(Rejected);
}
