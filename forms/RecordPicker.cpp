#include "forms/RecordPicker.h"

#include "documents/PolishFold.h"
#include "forms/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

RecordPicker::RecordPicker(const QString &title, const QStringList &captions, QWidget *parent)
    : QDialog(parent)
    , editSzukaj(new QLineEdit(this))
    , listWybor(new QListWidget(this))
    , btnOk(new QPushButton(QStringLiteral("Ok"), this))
    , btnAnuluj(new QPushButton(QStringLiteral("Anuluj"), this)) {
    setObjectName(QStringLiteral("wybor"));
    setWindowTitle(title);
    setAccessibleName(title);
    resize(460, 420);

    auto *label = new QLabel(QStringLiteral("Szukaj"), this);
    label->setBuddy(editSzukaj);
    editSzukaj->setObjectName(QStringLiteral("editSzukaj"));
    editSzukaj->setAccessibleName(QStringLiteral("Szukaj"));
    editSzukaj->setClearButtonEnabled(true);
    listWybor->setObjectName(QStringLiteral("listWybor"));
    listWybor->setAccessibleName(title);
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QListWidgetItem(captions[i], listWybor);
        item->setData(Qt::UserRole, i);
    }
    listWybor->setCurrentRow(0);
    QHBoxLayout *buttons = okAnulujBar(btnOk, btnAnuluj);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(editSzukaj);
    layout->addWidget(listWybor, 1);
    layout->addLayout(buttons);

    connect(editSzukaj, &QLineEdit::textChanged, this, &RecordPicker::narrow);
    connect(listWybor, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(listWybor, &QListWidget::currentRowChanged, this,
            [this] { btnOk->setEnabled(chosen() >= 0); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    btnOk->setEnabled(chosen() >= 0);
}

int RecordPicker::chosen() const {
    const QListWidgetItem *item = listWybor->currentItem();
    return item && !item->isHidden() ? item->data(Qt::UserRole).toInt() : -1;
}

// Matched as the document search matches, without regard to case or Polish letters ("lukasz"
// finds "Łukasz"). The first row still shown becomes the current one, so Enter takes it.
void RecordPicker::narrow(const QString &text) {
    const QString typed = polishFold(text.trimmed());
    QListWidgetItem *first = nullptr;
    for (int row = 0; row < listWybor->count(); ++row) {
        QListWidgetItem *item = listWybor->item(row);
        const bool shown = polishFold(item->text()).contains(typed);
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    listWybor->setCurrentItem(first);
    btnOk->setEnabled(chosen() >= 0);
}

int RecordPicker::choose(const QString &title, const QStringList &captions, QWidget *parent) {
    RecordPicker picker(title, captions, parent);
    return picker.exec() == QDialog::Accepted ? picker.chosen() : -1;
}
