#pragma once

#include "staff/DeadlineReader.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPrinter;
class QPushButton;
class QTableWidget;

// "Zestawienie terminów": every employee's deadlines in one sortable table, filtered to those
// past their date, those within 30 days or all, printed and exported to CSV.
class DeadlineOverview : public QDialog {
    Q_OBJECT
public:
    enum class Filter { Due, Soon, All };

    DeadlineOverview(QList<DeadlineReader::Person> people, const QDate &today,
                     QWidget *parent = nullptr);

    void setFilter(Filter filter);
    // The rows the filter lets through, in the employees' Polish order, the most urgent first.
    struct Row {
        qint64 id = 0; // the employee's key
        QString person;
        QString position;
        Deadlines::Deadline deadline;
    };
    QList<Row> rows() const;
    // The rows as the table shows them, in the order the user sorted it: UTF-8 with a byte-order
    // mark, semicolons and CRLF line ends, the first line naming the columns; and as printed.
    QByteArray csv() const;
    QString html() const;

    // Where "Eksport CSV" writes and the print preview "Drukuj" shows; tests replace them.
    using Painter = std::function<void(QPrinter *printer)>;
    std::function<QString(const QString &suggested)> chooseCsvFile;
    std::function<void(QPrinter *printer, const Painter &paint)> showPrintPreview;
    // What a double-click on a row does after the overview closes: show that employee's entries.
    std::function<void(qint64 employee)> openEmployee;

    // The commands; each throws on failure.
    void btnEksportClick();
    void btnDrukujClick();

    QComboBox *comboFiltr;
    QTableWidget *tableTerminy;
    QPushButton *btnEksport;
    QPushButton *btnDrukuj;
    QPushButton *btnZamknij;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    // The cells of each row shown, top to bottom.
    QList<QStringList> shownLines() const;

    QList<DeadlineReader::Person> m_people;
    QDate m_today;
};

// How the overview names a deadline's state.
QString stateName(Deadlines::State state);
