#include "ui/Command.h"

#include "data/DbError.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace Command {

namespace {

QString &applicationTitle() {
    static QString title;
    return title;
}

} // namespace

void setTitle(const QString &title) {
    applicationTitle() = title;
}

QString title() {
    const QString &title = applicationTitle();
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

QString withFullStop(const QString &message) {
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showError(const QString &message) {
    QMessageBox box(QMessageBox::Critical, title(), withFullStop(message), QMessageBox::Ok,
                    QApplication::activeWindow());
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
