#include "ui/Command.h"

#include "data/DbError.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace Command {

QString withFullStop(const QString &message) {
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showError(const QString &message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    withFullStop(message), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool run(const std::function<void()> &work) {
    try {
        work();
        return true;
    } catch (const DbError &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace Command
