#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

// Types `text` into `widget` key by key, Polish letters included (QTest::keyClicks refuses
// letters beyond ASCII).
inline void typeText(QWidget *widget, const QString &text) {
    for (const QChar character : text) {
        const int key = character.isLetterOrNumber() && character.unicode() < 128
                            ? int(character.toUpper().unicode())
                            : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}
