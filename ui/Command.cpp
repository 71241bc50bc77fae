#include "ui/Command.h"

#include "data/DbError.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <exception>
#include <vector>

namespace Command {

namespace {

QString &applicationTitle() {
    static QString title;
    return title;
}

struct Watcher {
    QPointer<QObject> context;
    std::function<void()> started;
};

std::vector<Watcher> &watchers() {
    static std::vector<Watcher> list;
    return list;
}

int depth = 0;

void announceStart() {
    auto &list = watchers();
    std::erase_if(list, [](const Watcher &watcher) { return watcher.context.isNull(); });
    // A copy: a watcher may add or end others.
    const std::vector<Watcher> now = list;
    for (const Watcher &watcher : now)
        if (watcher.context)
            watcher.started();
}

bool runGuarded(const std::function<void()> &work) {
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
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
    if (depth == 0)
        announceStart();
    return runGuarded(work);
}

bool runAside(const std::function<void()> &work) {
    return runGuarded(work);
}

void watchStarts(QObject *context, std::function<void()> started) {
    watchers().push_back({context, std::move(started)});
}

} // namespace Command
