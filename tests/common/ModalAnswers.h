#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <functional>

// What a modal window that a command opened said.
struct Seen {
    QString title;
    QString text;
};

// Runs `answer` on the modal window once the command under test has shown it.
inline void whenModal(std::function<void(QWidget *)> answer) {
    QTimer::singleShot(0, qApp, [answer] {
        QWidget *modal = qApp->activeModalWidget();
        if (!modal) {
            qWarning("no modal window");
            return;
        }
        answer(modal);
    });
}

// Answers the next message box with `button` and records what it said.
inline void answerMessage(Seen *seen, QMessageBox::StandardButton button = QMessageBox::Ok) {
    whenModal([seen, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            qWarning("not a message box: %s", qPrintable(modal->objectName()));
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        box->button(button)->click();
    });
}
