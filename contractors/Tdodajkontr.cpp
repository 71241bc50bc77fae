#include "contractors/Tdodajkontr.h"

Tdodajkontr *dodajkontr = nullptr;

Tdodajkontr::Tdodajkontr(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dodajkontr"));
}
