#pragma once

#include "tests/common/TypeText.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// Types `text` into the current cell of `grid`: the first key opens the in-place editor.
inline void typeIntoCell(DbGrid *grid, const QString &text) {
    // Keys reach the grid's editor through the focus of its window, which must be active.
    QApplication::setActiveWindow(grid->window());
    QTest::keyClick(grid, text.at(0).toLatin1());
    // A closed editor lingers until the event loop deletes it: the open one has the focus.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor && grid->isAncestorOf(editor));
    typeText(editor, text.mid(1));
}
