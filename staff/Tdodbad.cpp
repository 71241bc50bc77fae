/*
 * Enters or changes one dated examination, training or qualification of an employee and proposes
 * an expiry date while the user works. addEntry() and editEntry() both go through begin(), which
 * opens the transaction, puts `qbad` into insert or edit state, fills the controls and runs the
 * dialog. A change of kind, group or date done leads to propose(), which compares the shown expiry
 * with m_proposed to tell its own date from one the user set. btnOkClick() checks the controls and
 * copies them into the entry; btnAnulujClick() gives the entry up.
 */
#include "staff/Tdodbad.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/ShowMessage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

LazyForm<Tdodbad> dodbad;

namespace {

// A null value gives an invalid QDate, which compares as earlier than any real date;
// employeeGroup() relies on that.
QDate dateOf(const QVariant &value) {
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

} // namespace

Tdodbad::Tdodbad(QWidget *parent)
    : RecordDialog(QStringLiteral("dodbad"), QStringLiteral("Badania i szkolenia"), QSize(520, 340),
                   false, parent)
    , comboRodzaj(new QComboBox(body()))
    , comboGrupa(new QComboBox(body()))
    , pickerData(new DbDatePicker(body()))
    , pickerWazne(new DbDatePicker(body()))
    , labelPodstawa(new QLabel(body()))
    , editNumer(new DbEdit(body()))
    , editUwagi(new DbEdit(body())) {
    comboRodzaj->setObjectName(QStringLiteral("comboRodzaj"));
    // Another kind can be typed, and NoInsert keeps Enter from adding it to the list. The box must
    // be editable before lineEdit() is used below, which returns null otherwise.
    comboRodzaj->setEditable(true);
    comboRodzaj->setInsertPolicy(QComboBox::NoInsert);
    comboRodzaj->addItems(Deadlines::kinds());
    comboRodzaj->lineEdit()->setMaxLength(100);
    comboGrupa->setObjectName(QStringLiteral("comboGrupa"));
    // The empty choice must stay first: setGroup() falls back to index 0 when findText() returns
    // -1.
    comboGrupa->addItem(QString());
    for (Deadlines::Group group : Deadlines::groups())
        comboGrupa->addItem(Deadlines::groupName(group));
    pickerData->setObjectName(QStringLiteral("pickerData"));
    pickerWazne->setObjectName(QStringLiteral("pickerWazne"));
    labelPodstawa->setObjectName(QStringLiteral("labelPodstawa"));
    labelPodstawa->setWordWrap(true);
    labelPodstawa->setStyleSheet(QStringLiteral("color: #505050"));
    editNumer->setObjectName(QStringLiteral("editNumer"));
    editUwagi->setObjectName(QStringLiteral("editUwagi"));

    auto *grid = new QGridLayout(body());
    grid->addWidget(addLabel(QStringLiteral("Rodzaj"), comboRodzaj), 0, 0);
    grid->addWidget(addLabel(QStringLiteral("Grupa stanowisk"), comboGrupa), 0, 1);
    grid->addWidget(comboRodzaj, 1, 0);
    grid->addWidget(comboGrupa, 1, 1);
    grid->addWidget(addLabel(QStringLiteral("Data wykonania"), pickerData), 2, 0);
    grid->addWidget(addLabel(QStringLiteral("Ważne do"), pickerWazne), 2, 1);
    grid->addWidget(pickerData, 3, 0);
    grid->addWidget(pickerWazne, 3, 1);
    grid->addWidget(labelPodstawa, 4, 0, 1, 2);
    grid->addWidget(addLabel(QStringLiteral("Numer dokumentu"), editNumer), 5, 0);
    grid->addWidget(editNumer, 6, 0);
    grid->addWidget(addLabel(QStringLiteral("Uwagi"), editUwagi), 7, 0, 1, 2);
    grid->addWidget(editUwagi, 8, 0, 1, 2);
    grid->setRowStretch(9, 1);

    editNumer->bind(dm->dbad, QStringLiteral("NUMER"));
    editUwagi->bind(dm->dbad, QStringLiteral("UWAGI"));

    // Connected after the lists are filled, so filling them calls no propose(). The signal also
    // fires while a kind is being typed, not just when one is picked.
    connect(comboRodzaj, &QComboBox::currentTextChanged, this, [this] { propose(); });
    connect(comboGrupa, &QComboBox::currentTextChanged, this, [this] { propose(); });
    connect(pickerData, &DbDatePicker::dateTimeChanged, this, [this] { propose(); });
}

// Keeps the named group with the latest date; on equal dates the later row wins. Rows A
// 2023-05-10, no group 2024-01-01 and B 2023-05-10 give B. The result is empty when no row names a
// group or the column is missing.
QString Tdodbad::employeeGroup() const {
    Dataset *entries = dm->qbad;
    const int group = entries->fieldIndex(QStringLiteral("GRUPA"));
    const int done = entries->fieldIndex(QStringLiteral("DATA"));
    QString result;
    QDate latest;
    for (int row = 0; group >= 0 && row < entries->recordCount(); ++row) {
        const QString name = entries->value(row, group).toString();
        const QDate day = dateOf(entries->value(row, done));
        // The first named group is taken even without a date; after that an undated row loses to a
        // dated one.
        if (!name.isEmpty() && (result.isEmpty() || day >= latest)) {
            result = name;
            latest = day;
        }
    }
    return result;
}

// Works from what the controls show, not from the entry's stored fields; the hiring date comes
// from the current employee.
Deadlines::Proposal Tdodbad::proposal() const {
    const QDate hired = dateOf(dm->qprac->fieldValue(QStringLiteral("DATAZAT")));
    return Deadlines::propose(comboRodzaj->currentText(), pickerData->date(),
                              Deadlines::groupFromName(comboGrupa->currentText()), hired);
}

void Tdodbad::showBasis(const QString &basis) {
    labelPodstawa->setText(basis);
    pickerWazne->setToolTip(basis);
}

// A new proposal fills "Ważne do" while it is empty or holds the last proposal as it was; a
// date the user chose or the entry was stored with stays. A kind without a proposal takes back
// an earlier one the user left as it was.
void Tdodbad::propose() {
    // begin() sets the controls one by one, and a proposal made halfway would mix the values of
    // two entries.
    if (m_filling)
        return;
    const Deadlines::Proposal next = proposal();
    // With 2026-03-05 proposed and still shown, a new proposal of 2027-03-05 replaces it. If the
    // user has changed it to 2026-01-31, that date stays and just the basis is updated. An emptied
    // picker counts as free and is filled again.
    const bool untouched =
        m_proposed.isValid() && !pickerWazne->isEmpty() && pickerWazne->date() == m_proposed;
    if (!untouched && !pickerWazne->isEmpty()) {
        m_proposed = QDate();
        showBasis(next.basis);
        return;
    }
    if (next.validUntil.isValid())
        pickerWazne->setDateTime(next.validUntil.startOfDay(Qt::UTC));
    else if (untouched)
        pickerWazne->clear();
    // Without a proposal this becomes an invalid date, so the next call finds nothing of its own
    // to replace.
    m_proposed = next.validUntil;
    showBasis(next.basis);
}

// A group that is not among the choices shows as none.
void Tdodbad::setGroup(const QString &name) {
    comboGrupa->setCurrentIndex(std::max(0, comboGrupa->findText(name)));
}

void Tdodbad::begin(bool adding) {
    Dataset *entries = dm->qbad;
    // Read before the transaction starts, so a failure here leaves none open.
    const QString group = employeeGroup();
    Connection *connection = entries->connection();
    connection->startTransaction();
    try {
        if (adding)
            entries->insert();
        else
            entries->edit();
    } catch (...) {
        // The dialog is not shown yet, so neither of its buttons could end the transaction.
        connection->rollback();
        throw;
    }
    m_filling = true;
    // With no proposal remembered, a stored expiry date counts as the user's own and survives
    // later changes of kind, group or date.
    m_proposed = QDate();
    if (adding) {
        comboRodzaj->setCurrentIndex(0);
        setGroup(group);
        pickerData->setDateTime(Clock::currentDate().startOfDay(Qt::UTC));
        pickerWazne->clear();
    } else {
        comboRodzaj->setCurrentText(entries->fieldValue(QStringLiteral("RODZAJ")).toString());
        const QString stored = entries->fieldValue(QStringLiteral("GRUPA")).toString();
        // An entry stored without a group offers the employee's latest one, and "Ok" then writes
        // it.
        setGroup(stored.isEmpty() ? group : stored);
        pickerData->setValue(entries->fieldValue(QStringLiteral("DATA")));
        pickerWazne->setValue(entries->fieldValue(QStringLiteral("WAZNEDO")));
    }
    // The signals were ignored during the filling, so the first proposal or basis has to be asked
    // for explicitly.
    m_filling = false;
    // A stored entry keeps its validity; only the basis is shown.
    if (adding)
        propose();
    else
        showBasis(proposal().basis);
    exec();
}

void Tdodbad::addEntry() {
    if (dm->qprac->recordCount() < 1) {
        showMessage(QStringLiteral("Wybierz pracownika"));
        return;
    }
    begin(true);
}

void Tdodbad::editEntry() {
    if (dm->qbad->recordCount() < 1)
        return;
    begin(false);
}

// The checks come before the first setFieldValue(), so a refused "Ok" writes none of these fields
// and leaves the transaction open for another try or for "Anuluj".
void Tdodbad::btnOkClick() {
    const QString kind = comboRodzaj->currentText().trimmed();
    if (kind.isEmpty())
        throw DbError(QStringLiteral("Wpisz rodzaj badania, szkolenia lub uprawnień."));
    if (pickerData->isEmpty())
        throw DbError(QStringLiteral("Wpisz datę wykonania."));
    // Equal dates pass: an entry done on 2024-03-05 may be valid until that day, but not until
    // 2024-03-04.
    if (!pickerWazne->isEmpty() && pickerWazne->date() < pickerData->date())
        throw DbError(QStringLiteral("Data ważności jest wcześniejsza niż data wykonania."));
    Dataset *entries = dm->qbad;
    entries->setFieldValue(QStringLiteral("RODZAJ"), kind);
    const QString group = comboGrupa->currentText();
    entries->setFieldValue(QStringLiteral("GRUPA"), group.isEmpty() ? QVariant() : group);
    entries->setFieldValue(QStringLiteral("DATA"), QVariant(pickerData->date()));
    entries->setFieldValue(QStringLiteral("WAZNEDO"),
                           pickerWazne->isEmpty() ? QVariant() : QVariant(pickerWazne->date()));
    postAndClose(entries);
}

void Tdodbad::btnAnulujClick() {
    cancelAndClose(dm->qbad);
}
