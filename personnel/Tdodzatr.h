#pragma once

#include <QDialog>

// The employment-history dialog, nested in the personnel-file dialog.
class Tdodzatr : public QDialog {
    Q_OBJECT
public:
    explicit Tdodzatr(QWidget *parent = nullptr);
};

extern Tdodzatr *dodzatr;
