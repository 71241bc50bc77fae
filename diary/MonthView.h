#pragma once

#include "diary/DiaryEvent.h"

#include <QTableWidget>

// A month as a grid of weeks, Monday first, with Polish day names. Weekends and public holidays
// are tinted, today is framed in bold, and each day shows at a glance who is away or was late:
// "L4", "U" (leave) and "S" (lateness), with the other events as "•". A holiday's name shows on
// hover. Selecting a day reports it. However small the screen or large the scale, a day keeps
// room for its number and its marks on two lines; the page around it scrolls instead.
class MonthView : public QTableWidget {
    Q_OBJECT
public:
    explicit MonthView(QWidget *parent = nullptr);

    void setMonth(const QDate &first, const DiaryEvents &events, const QDate &today);
    QDate month() const { return m_first; }
    QDate selectedDate() const { return m_selected; }
    // Selects a day of the month shown.
    void selectDate(const QDate &date);

    // The height of one week's row that shows a day's two lines whole.
    int weekHeight() const;
    QSize minimumSizeHint() const override;

signals:
    void dateSelected(const QDate &date);

private:
    QDate dateAt(int row, int column) const;

    QDate m_first;
    QDate m_gridStart;
    QDate m_selected;
};
