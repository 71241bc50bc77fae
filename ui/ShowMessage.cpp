#include "ui/ShowMessage.h"

#include "ui/Command.h"

#include <QApplication>
#include <QMessageBox>

void showMessage(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, Command::title(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
