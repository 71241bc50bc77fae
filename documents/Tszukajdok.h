#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The search dialog: one text box for a part of a document's name and the button that closes
// the dialog. It has no close box, and neither Enter nor Esc closes it.
class Tszukajdok : public QDialog {
    Q_OBJECT
public:
    explicit Tszukajdok(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *AdvGlowButton2;

    void AdvGlowButton2Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

extern Tszukajdok *szukajdok;
