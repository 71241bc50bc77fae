#pragma once

#include <QDialog>

class Dataset;
class QLabel;
class QPushButton;
class QScreen;
class QScrollArea;

// The frame every record dialog shares: a modal form created once and reused, centred on the
// screen, with no close box and a bar along the bottom holding "Ok" and "Anuluj". Only those
// two buttons end it, because ending without one of them would leave the record pending: Esc
// does nothing, and a close box that a window manager draws anyway acts as "Anuluj". On a
// screen smaller than the dialog, the dialog shrinks to the screen and its body scrolls above
// the buttons. Each button runs its handler through the command wrapper, so a failure is shown
// and the dialog stays open.
// Each showing starts on the first field of the body; Tab goes through the body's controls in
// the order the dialog made them (which is to follow its layout), then "Ok" and "Anuluj".
// There is no default button: Enter in a field does nothing, Enter on a button presses it.
// The accessible name follows the title.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    RecordDialog(const QString &name, const QString &title, QSize clientSize, bool resizable,
                 QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    QPushButton *btnOk;
    QPushButton *btnAnuluj;

    // The "Ok" and "Anuluj" commands; they throw on failure.
    virtual void btnOkClick() = 0;
    virtual void btnAnulujClick() = 0;

    void reject() override;

    // The commands that open the dialog on `dataset`: a transaction bracket begun on its
    // connection, a new record (openNew) or the current one (openCurrent, which does nothing on
    // an empty list), then the dialog run modally. A record that cannot be begun closes the
    // bracket again before the failure goes on.
    void openNew(Dataset *dataset);
    void openCurrent(Dataset *dataset);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // A label placed as the buddy of `control`, which takes its text as accessible name.
    static QLabel *addLabel(const QString &text, QWidget *control);

    // "Ok" of a plain record dialog: post, commit, close. A failed post throws before the
    // commit, so the dialog stays open with the record pending.
    void postAndClose(Dataset *dataset);
    // "Anuluj" of a plain record dialog: cancel, roll back, close.
    void cancelAndClose(Dataset *dataset);

private:
    void beginAndRun(Dataset *dataset, void (Dataset::*begin)());
    void putButtonsLast();
    QWidget *firstField() const;
    void fitToScreen(const QScreen *screen);

    QWidget *m_body;
    QScrollArea *m_scroll;
    QSize m_designSize;
    bool m_resizable;
};
