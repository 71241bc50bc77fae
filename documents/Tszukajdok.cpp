#include "documents/Tszukajdok.h"

#include "ui/Command.h"
#include "ui/Fonts.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

Tszukajdok *szukajdok = nullptr;

Tszukajdok::Tszukajdok(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("szukajdok"));
    setWindowTitle(QStringLiteral("Wyszukiwarka dokumentów"));
    setFixedSize(536, 185);
    QFont dialogFont = font();
    if (hasFontFamily(QStringLiteral("Tahoma")))
        dialogFont.setFamily(QStringLiteral("Tahoma"));
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    Label1 = new QLabel(QStringLiteral("Wpisz szukana frazę"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(64, 40);
    Label1->adjustSize();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(64, 64, 409, 21);
    Edit1->setAccessibleName(Label1->text());
    Label1->setBuddy(Edit1);

    AdvGlowButton2 = new QPushButton(QIcon(QStringLiteral(":/documents/icons/szukaj.svg")),
                                     QStringLiteral("Szukaj"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton2->setAccessibleName(AdvGlowButton2->text());
    AdvGlowButton2->setGeometry(200, 110, 129, 51);
    AdvGlowButton2->setIconSize(QSize(32, 32));
    AdvGlowButton2->setAutoDefault(false);
    AdvGlowButton2->setDefault(false);
    connect(AdvGlowButton2, &QPushButton::clicked, this,
            [this] { Command::run([this] { AdvGlowButton2Click(); }); });

    setTabOrder(Edit1, AdvGlowButton2);
}

void Tszukajdok::AdvGlowButton2Click() {
    accept();
}

void Tszukajdok::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Tszukajdok::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
    if (const QScreen *where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}
