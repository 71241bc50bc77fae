/*
 * Records a leave period and warns when it touches the employee's sick leave. addEntry() and
 * editEntry() open a transaction, begin the change in `qurlop`, set the pickers and run the
 * dialog; the two buttons end the transaction. When a picker changes, showSickLeaveOverlap()
 * compares both dates with the rows of `ql4`, so that dataset must already show the same employee.
 * m_used lets the pickers carry their dates over to the next new entry.
 */
#include "staff/Tdodurlop.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "staff/EntryPeriod.h"
#include "ui/DbDatePicker.h"

#include <QGridLayout>
#include <QLabel>

LazyForm<Tdodurlop> dodurlop;

Tdodurlop::Tdodurlop(QWidget *parent)
    : RecordDialog(QStringLiteral("dodurlop"), QStringLiteral("Urlopy"), QSize(499, 288), true,
                   parent)
    , pickerOd(new DbDatePicker(body()))
    , pickerDo(new DbDatePicker(body()))
    , labelL4(new QLabel(body())) {
    pickerOd->setObjectName(QStringLiteral("pickerOd"));
    pickerDo->setObjectName(QStringLiteral("pickerDo"));
    labelL4->setObjectName(QStringLiteral("labelL4"));
    labelL4->setWordWrap(true);
    labelL4->setStyleSheet(QStringLiteral("color: #a05a00"));
    labelL4->hide();
    for (DbDatePicker *picker : {pickerOd, pickerDo})
        connect(picker, &DbDatePicker::dateTimeChanged, this, [this] { showSickLeaveOverlap(); });

    auto *grid = new QGridLayout(body());
    grid->addWidget(addLabel(QStringLiteral("Data rozpoczęcia"), pickerOd), 0, 0);
    grid->addWidget(addLabel(QStringLiteral("Data zakończenia"), pickerDo), 0, 1);
    grid->addWidget(pickerOd, 1, 0);
    grid->addWidget(pickerDo, 1, 1);
    grid->addWidget(labelL4, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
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

// The current employee's sick leaves are the rows `ql4` holds for the employee.
void Tdodurlop::showSickLeaveOverlap() {
    const QDate from = pickerOd->date();
    const QDate to = pickerDo->date();
    QStringList spans;
    // Without the data module, an open dataset or one of the columns, `end` stays -1; the loop
    // then makes no turn and the hint is hidden.
    Dataset *sick = dm ? dm->ql4 : nullptr;
    const int start = sick && sick->isOpen() ? sick->fieldIndex(QStringLiteral("DATAROZ")) : -1;
    const int end = start >= 0 ? sick->fieldIndex(QStringLiteral("DATAZAK")) : -1;
    for (int row = 0; end >= 0 && row < sick->recordCount(); ++row) {
        const QDate first = sick->value(row, start).toDate();
        // A sick leave without a last day counts as one day long.
        QDate last = sick->value(row, end).toDate();
        if (!last.isValid())
            last = first;
        // Both periods include their last day. For a leave from the 10th to the 14th, a sick leave
        // from the 14th to the 20th is listed, as 14 > 14 is false; one that starts on the 15th or
        // ended on the 9th is skipped.
        if (!first.isValid() || last < first || last < from || first > to)
            continue;
        const QString day = QStringLiteral("dd.MM.yyyy");
        spans.append(QStringLiteral("%1 – %2").arg(first.toString(day), last.toString(day)));
    }
    labelL4->setText(QStringLiteral("Urlop pokrywa się ze zwolnieniem lekarskim (L4: %1); dni "
                                    "zwolnienia nie są liczone jako urlop.")
                         .arg(spans.join(QStringLiteral(", "))));
    labelL4->setVisible(!spans.isEmpty());
}

void Tdodurlop::addEntry() {
    dm->qurlop->connection()->startTransaction();
    dm->qurlop->insert();
    firstUse();
    // Pickers used before keep their dates and send no signal, yet the employee may be another
    // one, so the hint is worked out again here.
    showSickLeaveOverlap();
    exec();
}

void Tdodurlop::editEntry() {
    if (dm->qurlop->recordCount() < 1)
        return;
    dm->qurlop->connection()->startTransaction();
    dm->qurlop->edit();
    // Comes before the entry's own dates are set; on first use it would otherwise replace them
    // with today.
    firstUse();
    // A leave entry without dates (one made in the grid) shows today; a missing last day
    // shows the first.
    const QDate from = dm->qurlop->fieldValue(QStringLiteral("od")).toDate();
    const QDate to = dm->qurlop->fieldValue(QStringLiteral("do")).toDate();
    // An entry from 2024-03-05 without a last day shows 2024-03-05 in both pickers.
    const QDate shownFrom = from.isValid() ? from : Clock::currentDate();
    pickerOd->setDate(shownFrom);
    pickerDo->setDate(to.isValid() ? to : shownFrom);
    showSickLeaveOverlap();
    exec();
}

void Tdodurlop::btnOkClick() {
    // Checked before the fields are written, so a period refused here changes nothing in the
    // entry.
    requireOrderedPeriod(pickerOd->date(), pickerDo->date());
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
