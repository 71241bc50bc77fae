#pragma once

#include <QDialog>

// The contractor dialog, bound to the current contractor.
class Tdodajkontr : public QDialog {
    Q_OBJECT
public:
    explicit Tdodajkontr(QWidget *parent = nullptr);
};

extern Tdodajkontr *dodajkontr;
