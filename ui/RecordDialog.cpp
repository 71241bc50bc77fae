#include "ui/RecordDialog.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "ui/Command.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

RecordDialog::RecordDialog(const QString &name, const QString &title, QSize clientSize,
                           bool resizable, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , btnOk(new QPushButton(QStringLiteral("Ok"), this))
    , btnAnuluj(new QPushButton(QStringLiteral("Anuluj"), this))
    , m_body(new QWidget(this)) {
    setObjectName(name);
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    if (resizable)
        resize(clientSize);
    else
        setFixedSize(clientSize);

    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnAnuluj->setObjectName(QStringLiteral("btnAnuluj"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addStretch();
    for (QPushButton *button : {btnOk, btnAnuluj}) {
        button->setAccessibleName(button->text());
        button->setFixedSize(100, 34);
        button->setAutoDefault(false);
        barLayout->addWidget(button);
    }
    connect(btnOk, &QPushButton::clicked, this, [this] { Command::run([this] { btnOkClick(); }); });
    connect(btnAnuluj, &QPushButton::clicked, this,
            [this] { Command::run([this] { btnAnulujClick(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_body, 1);
    layout->addWidget(bar);
}

void RecordDialog::reject() {}

void RecordDialog::showEvent(QShowEvent *event) {
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

QLabel *RecordDialog::addLabel(const QString &text, QWidget *control) {
    auto *label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    control->setAccessibleName(text);
    return label;
}

void RecordDialog::openNew(Dataset *dataset) {
    beginAndRun(dataset, &Dataset::insert);
}

void RecordDialog::openCurrent(Dataset *dataset) {
    if (dataset->recordCount() < 1)
        return;
    beginAndRun(dataset, &Dataset::edit);
}

void RecordDialog::beginAndRun(Dataset *dataset, void (Dataset::*begin)()) {
    Connection *connection = dataset->connection();
    connection->startTransaction();
    try {
        (dataset->*begin)();
    } catch (...) {
        connection->rollback();
        throw;
    }
    exec();
}

void RecordDialog::postAndClose(Dataset *dataset) {
    dataset->post();
    dataset->connection()->commit();
    accept();
}

void RecordDialog::cancelAndClose(Dataset *dataset) {
    dataset->cancel();
    dataset->connection()->rollback();
    done(Rejected);
}
