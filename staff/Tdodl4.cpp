/*
 * Adds or changes a sick leave whose dates are chosen in one pair of pickers while a second, bound
 * pair shows what the entry holds. addEntry() and editEntry() put `ql4` into insert or edit state,
 * set the upper pair and run the dialog. btnOkClick() then copies the upper pair into the entry,
 * posts and commits within one short transaction. m_used records whether the upper pair has been
 * given its starting dates.
 */
#include "staff/Tdodl4.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "staff/EntryPeriod.h"
#include "ui/Command.h"
#include "ui/DbDatePicker.h"
#include "ui/ShowMessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

LazyForm<Tdodl4> dodl4;

Tdodl4::Tdodl4(QWidget *parent)
    : RecordDialog(QStringLiteral("dodl4"), QStringLiteral("Zwolnienia L4"), QSize(512, 271), false,
                   parent)
    , upperStart(new DbDatePicker(body()))
    , upperEnd(new DbDatePicker(body()))
    , lowerStart(new DbDatePicker(body()))
    , lowerEnd(new DbDatePicker(body()))
    , Button1(new QPushButton(QStringLiteral("Button1"), body())) {
    upperStart->setObjectName(QStringLiteral("upperStart"));
    upperEnd->setObjectName(QStringLiteral("upperEnd"));
    lowerStart->setObjectName(QStringLiteral("lowerStart"));
    lowerEnd->setObjectName(QStringLiteral("lowerEnd"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Button1"));
    // Keeps Enter in the dialog from pressing this button, which would begin another entry.
    Button1->setAutoDefault(false);
    // The upper pair holds the time of day that "Ok" stores with the date.
    for (DbDatePicker *picker : {upperStart, upperEnd})
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));

    auto *grid = new QGridLayout(body());
    grid->addWidget(addLabel(QStringLiteral("Data rozpoczęcia"), upperStart), 0, 0);
    grid->addWidget(addLabel(QStringLiteral("Data zakończenia"), upperEnd), 0, 1);
    grid->addWidget(upperStart, 1, 0);
    grid->addWidget(upperEnd, 1, 1);
    grid->addWidget(lowerStart, 2, 0);
    grid->addWidget(lowerEnd, 2, 1);
    grid->setRowStretch(3, 1);
    grid->addWidget(Button1, 4, 0, Qt::AlignLeft);
    lowerStart->setAccessibleName(QStringLiteral("Zapisana data rozpoczęcia"));
    lowerEnd->setAccessibleName(QStringLiteral("Zapisana data zakończenia"));

    lowerStart->bind(dm->dl4, QStringLiteral("DATAROZ"));
    lowerEnd->bind(dm->dl4, QStringLiteral("DATAZAK"));
    connect(Button1, &QPushButton::clicked, this,
            [this] { Command::run([this] { Button1Click(); }); });
}

// Before their first use the upper pickers show today, not a date left from long ago.
void Tdodl4::firstUse() {
    if (m_used)
        return;
    m_used = true;
    // One clock reading serves both pickers, so the end lies exactly seven days after the start.
    const QDateTime now = Clock::currentDateTime();
    upperStart->setDateTime(now);
    upperEnd->setDateTime(now.addDays(7));
}

void Tdodl4::addEntry() {
    if (dm->qprac->recordCount() < 1) {
        showMessage(QStringLiteral("Wybierz pracownika"));
        return;
    }
    // The pickers are set right here, so a later editEntry() must not have firstUse() set them
    // again.
    m_used = true;
    const QDateTime now = Clock::currentDateTime();
    upperStart->setDateTime(now);
    upperEnd->setDateTime(now.addDays(7));
    setWindowTitle(QStringLiteral("Dodaj zwolnienie"));
    dm->ql4->insert();
    exec();
}

void Tdodl4::editEntry() {
    if (dm->qprac->recordCount() < 1)
        return;
    dm->ql4->edit();
    // Must precede the setDate() calls below; after them it would overwrite the entry's dates with
    // today and a week later.
    firstUse();
    // An entry without dates (the new one begun for an employee without entries among them)
    // shows today and seven days later.
    const QDate start = dm->ql4->fieldValue(QStringLiteral("DATAROZ")).toDate();
    const QDate end = dm->ql4->fieldValue(QStringLiteral("DATAZAK")).toDate();
    const QDate shownStart = start.isValid() ? start : Clock::currentDate();
    upperStart->setDate(shownStart);
    // A missing end is counted from the shown start, not from today: a start of 2024-03-05 shows
    // 2024-03-12.
    upperEnd->setDate(end.isValid() ? end : shownStart.addDays(7));
    exec();
}

void Tdodl4::btnOkClick() {
    // Checked before startTransaction(), so a period refused here opens no transaction.
    requireOrderedPeriod(upperStart->date(), upperEnd->date());
    Dataset *entries = dm->ql4;
    entries->connection()->startTransaction();
    // A date picked in a lower picker is taken first, so the upper one replaces it.
    lowerStart->takeValue();
    lowerEnd->takeValue();
    entries->setFieldValue(QStringLiteral("dataroz"), upperStart->dateTime());
    entries->setFieldValue(QStringLiteral("datazak"), upperEnd->dateTime());
    entries->post();
    entries->connection()->commit();
    accept();
}

void Tdodl4::btnAnulujClick() {
    // The commands that open this dialog start no transaction, so the entry is cancelled without a
    // rollback().
    dm->ql4->cancel();
    done(Rejected);
}

// Leaves the upper pickers alone, so a following "Ok" writes the dates they show into the entry
// that is then current.
void Tdodl4::Button1Click() {
    dm->ql4->append();
}
