#pragma once

#include "diary/DiaryEvent.h"

#include <QObject>

#include <functional>
#include <memory>

class CommandBar;
class DataSource;
class Dataset;
class DiaryReader;
class MonthView;
class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class Tdodterm;

// The diary page: a month with who is away and what falls due, the chosen day's list, the next
// 30 days, a per-employee summary of the year, and the firm's own entries with their commands.
// It reads the staff file one month at a time when it is shown or moved, never at start-up.
class DiaryPage : public QObject {
    Q_OBJECT
public:
    explicit DiaryPage(QWidget *page, QObject *parent = nullptr);
    ~DiaryPage() override;

    // Creates the own entries' dataset and dialog over the data module, once it exists.
    void bindData();

    // Reads the month shown, the next 30 days and the year's summary again (throws DbError).
    void refresh();
    void showMonth(const QDate &first);
    QDate month() const;
    QDate selectedDate() const;

    // Where "Eksport CSV" writes, and the print preview "Drukuj" shows, from which the user
    // chooses the printer and prints by calling `paint`; tests replace them.
    using Painter = std::function<void(QPrinter *printer)>;
    std::function<QString(const QString &suggested)> chooseCsvFile;
    std::function<void(QPrinter *printer, const Painter &paint)> showPrintPreview;
    // The period "Eksport do kalendarza (.ics)" writes, proposed as `from` and `to` and changed
    // in place (false: the user gave up), and the file it writes to; tests replace them.
    std::function<bool(QDate &from, QDate &to)> choosePeriod;
    std::function<QString(const QString &suggested)> chooseIcsFile;

    // The commands; each throws on failure.
    void btnDodajClick();
    void btnEdytujClick();
    void btnUsunClick();
    void btnDrukujClick();
    void btnEksportClick();
    void btnKalendarzClick();

    MonthView *monthView;
    QLabel *labelMiesiac;
    QLabel *labelUwaga;
    QLabel *labelLegenda;
    QListWidget *listDzien;
    QListWidget *listTerminy;
    QSpinBox *spinRok;
    QTableWidget *tableRok;
    QPushButton *btnDodaj;
    QPushButton *btnEdytuj;
    QPushButton *btnUsun;
    QPushButton *btnDrukuj;
    QPushButton *btnEksport;
    QPushButton *btnKalendarz;

    Dataset *qterm = nullptr;
    DataSource *dterm = nullptr;
    Tdodterm *dodterm = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // On a screen too short for the whole page, the month fills the first screen whole and
    // the year's summary follows below it; on a tall one the page keeps its proportions.
    void fitMonthToScreen();
    void readMonth();
    void readUpcoming();
    void readYear();
    void showDay();
    // Makes the selected own entry current in `qterm`; false when no own entry is selected.
    bool locateSelectedEntry();
    bool requireOwnEntries();

    CommandBar *m_bar;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_monthArea = nullptr;
    std::unique_ptr<DiaryReader> m_reader;
    DiaryEvents m_monthEvents;
};
