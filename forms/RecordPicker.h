#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

// A modal list to choose one record from (a person or a contractor a form is filled for): a
// box that narrows the list to the captions holding what is typed, the list, "Ok" and "Anuluj".
// A double click or Enter on a row chooses it.
class RecordPicker : public QDialog {
    Q_OBJECT
public:
    RecordPicker(const QString &title, const QStringList &captions, QWidget *parent = nullptr);

    QLineEdit *editSzukaj;
    QListWidget *listWybor;
    QPushButton *btnOk;
    QPushButton *btnAnuluj;

    // The index in the captions of the chosen row, -1 when none is.
    int chosen() const;
    // Shows the picker; the index chosen, or -1 when it was cancelled.
    static int choose(const QString &title, const QStringList &captions, QWidget *parent);

private:
    void narrow(const QString &text);
};
