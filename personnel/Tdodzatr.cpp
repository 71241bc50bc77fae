#include "personnel/Tdodzatr.h"

Tdodzatr *dodzatr = nullptr;

Tdodzatr::Tdodzatr(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dodzatr"));
}
