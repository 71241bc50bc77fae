#pragma once

#include "ui/DatasetModel.h"

#include <QList>
#include <QObject>

class CommandBar;
class DbGrid;
class QPushButton;
class QTabWidget;
class QWidget;
class UndoBar;

// The staff register page: the employee list with its commands on the left, and on the right
// the tabs with the sick-leave, lateness and leave entries of the current employee. Builds its
// widgets into the given page and owns the page's commands; every button and grid event runs
// through the command wrapper. The dialogs are the global instances `dodprac`, `dodl4`,
// `dodspoz` and `dodurlop`.
class StaffRegister : public QObject {
    Q_OBJECT
public:
    explicit StaffRegister(QWidget *page, QObject *parent = nullptr);

    // Binds the four grids to the data module's data sources; the constructor does so when
    // the data module already exists.
    void bindData();

    // Employees.
    DbGrid *DBGridPrac;
    QPushButton *btnDodajPrac;
    QPushButton *btnEdytujPrac;
    QPushButton *btnUsunPrac;
    // The entry tabs.
    QTabWidget *PageControlWpisy;
    QWidget *TabSheetL4;
    QWidget *TabSheetSpoz;
    QWidget *TabSheetUrlop;
    DbGrid *DBGridL4;
    DbGrid *DBGridSpoz;
    DbGrid *DBGridUrlop;
    QPushButton *btnDodajL4;
    QPushButton *btnEdytujL4;
    QPushButton *btnUsunL4;
    QPushButton *btnDodajSpoz;
    QPushButton *btnEdytujSpoz;
    QPushButton *btnUsunSpoz;
    QPushButton *btnDodajUrlop;
    QPushButton *btnEdytujUrlop;
    QPushButton *btnUsunUrlop;
    // Along the bottom of the page: offers to undo the latest delete.
    UndoBar *undoBar;

    // The commands; each throws on failure.
    void btnDodajPracClick();
    void btnEdytujPracClick();
    void btnUsunPracClick();
    void DBGridPracDblClick();
    void btnDodajL4Click();
    void btnEdytujL4Click();
    void btnUsunL4Click();
    void btnDodajSpozClick();
    void btnEdytujSpozClick();
    void btnUsunSpozClick();
    void btnDodajUrlopClick();
    void btnEdytujUrlopClick();
    void btnUsunUrlopClick();

private:
    DbGrid *entryGrid(const QString &name, const QList<DbColumn> &columns);
    // A tab of entries: a command bar, returned in `bar`, over the grid.
    QWidget *entryTab(const QString &name, const QString &caption, DbGrid *grid, CommandBar **bar);

    // Delete the current record of a list, offering to undo it; Ctrl+Delete does the same.
    void removeEmployee();
    void removeL4();
    void removeSpoz();
    void removeUrlop();

    CommandBar *m_pracBar;
};
