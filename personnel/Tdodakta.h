#pragma once

#include <QDialog>

// The personnel-file dialog, bound to the current personnel file.
class Tdodakta : public QDialog {
    Q_OBJECT
public:
    explicit Tdodakta(QWidget *parent = nullptr);
};

extern Tdodakta *dodakta;
