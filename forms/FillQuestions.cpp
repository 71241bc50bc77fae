#include "forms/FillQuestions.h"

#include "forms/DialogButtons.h"
#include "ui/DbDatePicker.h"
#include "ui/ShowMessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString sentenceCase(const QString &caption) {
    return caption.isEmpty() ? caption : caption.left(1).toUpper() + caption.mid(1);
}

} // namespace

FillQuestions::FillQuestions(const QList<const FormFields::Field *> &fields,
                             const FormFields::Rows &rows, const QDate &today, QWidget *parent)
    : QDialog(parent)
    , btnOk(new QPushButton(QStringLiteral("Ok"), this))
    , btnAnuluj(new QPushButton(QStringLiteral("Anuluj"), this))
    , m_fields(fields) {
    setObjectName(QStringLiteral("pytania"));
    const QString title = QStringLiteral("Dane do dokumentu");
    setWindowTitle(title);
    setAccessibleName(title);

    // Room for the introduction on three lines at most and for a whole date in each picker.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    auto *intro = new QLabel(QStringLiteral("Tych dat nie ma w kartotece. Sprawdź proponowane, "
                                            "popraw je lub usuń, by zostawić kropki."),
                             this);
    intro->setWordWrap(true);
    auto *grid = new QGridLayout;
    for (const FormFields::Field *field : fields) {
        auto *picker = new DbDatePicker(this);
        picker->setObjectName(QStringLiteral("picker") + QString(field->name).remove(u'.'));
        picker->setMinimumWidth(
            picker->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) * 2);
        const QDate proposed = FormFields::proposal(*field, rows, today);
        if (proposed.isValid())
            picker->setDateTime(proposed.startOfDay(Qt::UTC));
        else
            picker->clear();
        const QString caption = sentenceCase(field->caption);
        auto *label = new QLabel(caption, this);
        label->setBuddy(picker);
        picker->setAccessibleName(caption);
        const int row = int(pickers.size());
        grid->addWidget(label, row, 0);
        grid->addWidget(picker, row, 1);
        pickers << picker;
    }
    QHBoxLayout *buttons = okAnulujBar(btnOk, btnAnuluj);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &FillQuestions::okClick);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

QDate FillQuestions::answer(const QString &name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->name == name)
            return pickers[i]->isEmpty() ? QDate() : pickers[i]->date();
    return {};
}

void FillQuestions::okClick() {
    struct Period {
        const char *from;
        const char *to;
        const char16_t *refusal;
    };
    static const Period periods[] = {
        {"Umowa.Od", "Umowa.Do", u"Koniec umowy jest wcześniejszy niż jej początek."},
        {"Umowa.ProbnyOd", "Umowa.ProbnyDo",
         u"Koniec okresu próbnego jest wcześniejszy niż jego początek."},
        {"Choroba.Od", "Choroba.Do",
         u"Koniec niezdolności do pracy jest wcześniejszy niż jej początek."},
    };
    for (const Period &period : periods) {
        const QDate from = answer(QLatin1String(period.from));
        const QDate to = answer(QLatin1String(period.to));
        if (from.isValid() && to.isValid() && to < from) {
            showMessage(QString::fromUtf16(period.refusal));
            return;
        }
    }
    // A trial period lasts at most 3 months (art. 25 § 2 KP).
    const QDate trialStart = answer(QStringLiteral("Umowa.ProbnyOd"));
    const QDate trialEnd = answer(QStringLiteral("Umowa.ProbnyDo"));
    if (trialStart.isValid() && trialEnd.isValid() &&
        trialEnd > trialStart.addMonths(3).addDays(-1)) {
        showMessage(QStringLiteral("Okres próbny nie może przekraczać 3 miesięcy (art. 25 § 2 "
                                   "Kodeksu pracy)."));
        return;
    }
    accept();
}

bool FillQuestions::ask(const QStringList &names, FormFields::Rows &rows, const QDate &today,
                        QWidget *parent) {
    QList<const FormFields::Field *> asked;
    for (const QString &name : names)
        if (const FormFields::Field *field = FormFields::find(name);
            field && field->record == FormFields::Record::Asked)
            asked << field;
    if (asked.isEmpty())
        return true;
    FillQuestions dialog(asked, rows, today, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QVariantHash &answers = rows[FormFields::kAnswers];
    for (int i = 0; i < asked.size(); ++i)
        answers.insert(FormFields::answerColumn(*asked[i]),
                       dialog.pickers[i]->isEmpty() ? QVariant()
                                                    : QVariant(dialog.pickers[i]->date()));
    return true;
}
