#pragma once

#include "ui/DatasetModel.h"

#include <QObject>

#include <functional>

class CommandBar;
class DataSource;
class DbGrid;
class QHBoxLayout;
class QPushButton;
class QWidget;
class UndoBar;

// The frame of a record list page: a command bar 64 pixels high across the top and below it a
// read-only grid (Tahoma, 13-pixel cells, 11-pixel titles) filling the page, with room for a
// panel at its right edge, and along the bottom the bar that offers to undo a delete. Ctrl+Delete
// in the grid deletes at once, without a question. A subsystem's page derives from it and adds
// its buttons, columns and panel.
class ListPage : public QObject {
    Q_OBJECT
public:
    ListPage(QWidget *page, const QString &gridName, const QString &gridCaption,
             const QList<DbColumn> &columns, QObject *parent = nullptr);

    CommandBar *commandBar() const { return m_bar; }
    DbGrid *grid() const { return m_grid; }
    UndoBar *undoBar() const { return m_undoBar; }

    // Binds the grid; the page's constructor does so when the data module already exists.
    void bindGrid(DataSource *source);

protected:
    QPushButton *addButton(const QString &name, const QString &caption,
                           const std::function<void()> &command);
    // Places `panel` at the right edge of the grid.
    void addSidePanel(QWidget *panel);

private:
    CommandBar *m_bar;
    DbGrid *m_grid;
    UndoBar *m_undoBar;
    QHBoxLayout *m_content;
};
