#pragma once

#include "staff/DeadlineReader.h"
#include "ui/DatasetModel.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class CommandBar;
class Dataset;
class DbGrid;
class QPushButton;
class QTabWidget;
class QWidget;
class UndoBar;

// The staff register page: the employee list with its commands on the left, and on the right
// the tabs with the sick-leave, lateness, leave and examination entries of the current
// employee. Builds its widgets into the given page and owns the page's commands; every button
// and grid event runs through the command wrapper. The dialogs are the global instances
// `dodprac`, `dodl4`, `dodspoz`, `dodurlop` and `dodbad`. The employee list shows each
// employee's deadlines: red when something lapsed or is required, amber when something lapses
// within 30 days, with the list in the row's tooltip. Every employee's are worked out when the
// page is shown or a list is opened or read again; after a post or delete of an employee, a
// sick leave or an examination entry, only that employee's.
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
    QPushButton *btnTerminy;
    // The entry tabs.
    QTabWidget *PageControlWpisy;
    QWidget *TabSheetL4;
    QWidget *TabSheetSpoz;
    QWidget *TabSheetUrlop;
    QWidget *TabSheetBad;
    DbGrid *DBGridL4;
    DbGrid *DBGridSpoz;
    DbGrid *DBGridUrlop;
    DbGrid *DBGridBad;
    QPushButton *btnDodajL4;
    QPushButton *btnEdytujL4;
    QPushButton *btnUsunL4;
    QPushButton *btnDodajSpoz;
    QPushButton *btnEdytujSpoz;
    QPushButton *btnUsunSpoz;
    QPushButton *btnDodajUrlop;
    QPushButton *btnEdytujUrlop;
    QPushButton *btnUsunUrlop;
    QPushButton *btnDodajBad;
    QPushButton *btnEdytujBad;
    QPushButton *btnUsunBad;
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
    void btnDodajBadClick();
    void btnEdytujBadClick();
    void btnUsunBadClick();
    void btnTerminyClick();

    // Works out every employee's deadlines again and recolours the list (throws DbError).
    void refreshDeadlines();
    // The employee's deadlines as last read, the most urgent first; none when unknown.
    QList<Deadlines::Deadline> deadlinesOf(qint64 employee) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DbGrid *entryGrid(const QString &name, const QList<DbColumn> &columns);
    // A tab of entries: a command bar, returned in `bar`, over the grid.
    QWidget *entryTab(const QString &name, const QString &caption, DbGrid *grid, CommandBar **bar);

    // Delete the current record of a list, offering to undo it; Ctrl+Delete does the same.
    void removeEmployee();
    void removeL4();
    void removeSpoz();
    void removeUrlop();
    void removeBad();
    // Ask for every employee's deadlines, or one employee's, to be worked out once the event
    // loop is back; a null key asks for none.
    void deadlinesChanged();
    void employeeChanged(const QVariant &employee);
    void updateDeadlinesSoon();
    // Works out what was asked for (throws DbError).
    void updateDeadlines();
    QVariant employeeStyle(int row, int role) const;

    CommandBar *m_pracBar;
    QWidget *m_page;
    QHash<qint64, DeadlineReader::Standing> m_standings;
    QDate m_today; // the day m_standings were worked out for
    bool m_deadlinesPending = false;
    bool m_allChanged = false;
    QSet<qint64> m_changed;          // the employees to work out again
    QSet<const Dataset *> m_editing; // the lists holding a record being inserted or edited
};
