#include "personnel/Tdodakta.h"

Tdodakta *dodakta = nullptr;

Tdodakta::Tdodakta(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dodakta"));
}
