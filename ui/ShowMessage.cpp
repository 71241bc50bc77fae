#include "ui/ShowMessage.h"

#include <QApplication>
#include <QMessageBox>

void showMessage(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
