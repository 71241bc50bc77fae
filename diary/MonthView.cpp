#include "diary/MonthView.h"

#include "rules/Holidays.h"

#include <QHeaderView>
#include <QLocale>

#include <algorithm>
#include <array>

namespace {

constexpr qsizetype kHoverLines = 12;

} // namespace

MonthView::MonthView(QWidget *parent)
    : QTableWidget(6, 7, parent) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QStringList days;
    for (int day = 1; day <= 7; ++day)
        days.append(polish.dayName(day, QLocale::ShortFormat));
    setHorizontalHeaderLabels(days);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setMinimumSectionSize(weekHeight());
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setWordWrap(true);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        const QDate date = dateAt(row, column);
        if (!date.isValid() || date == m_selected)
            return;
        m_selected = date;
        emit dateSelected(date);
    });
}

QDate MonthView::dateAt(int row, int column) const {
    if (row < 0 || column < 0 || !m_gridStart.isValid())
        return {};
    return m_gridStart.addDays(row * 7 + column);
}

void MonthView::setMonth(const QDate &first, const DiaryEvents &events, const QDate &today) {
    m_first = first.addDays(1 - first.day());
    m_gridStart = m_first.addDays(1 - m_first.dayOfWeek());
    const QBrush freeDay(QColor(0xf2, 0xde, 0xde));
    const QBrush otherMonth(QColor(0x99, 0x99, 0x99));
    // Each event is put on the days of the grid it covers, so building the grid takes one pass.
    std::array<QList<const DiaryEvent *>, 42> perDay;
    const QDate gridEnd = m_gridStart.addDays(41);
    for (const DiaryEvent &event : events) {
        const QDate last = std::min(event.to, gridEnd);
        for (QDate day = std::max(event.from, m_gridStart); day <= last; day = day.addDays(1))
            perDay[static_cast<std::size_t>(m_gridStart.daysTo(day))].append(&event);
    }
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QSignalBlocker quiet(this);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QDate day = dateAt(row, column);
            QStringList marks;
            QStringList lines;
            const auto &onDay = perDay[static_cast<std::size_t>(row * 7 + column)];
            for (const DiaryEvent *event : onDay) {
                QString mark = QStringLiteral("•");
                if (event->kind == DiaryEvent::Kind::SickLeave)
                    mark = QStringLiteral("L4");
                else if (event->kind == DiaryEvent::Kind::Leave)
                    mark = QStringLiteral("U");
                else if (event->kind == DiaryEvent::Kind::Lateness)
                    mark = QStringLiteral("S");
                else if (event->kind == DiaryEvent::Kind::Deadline)
                    mark = QStringLiteral("B");
                if (!marks.contains(mark))
                    marks.append(mark);
                // The hover text stays readable: the first lines, then how many more.
                if (lines.size() < kHoverLines)
                    lines.append(event->describe(day));
            }
            if (onDay.size() > kHoverLines)
                lines.append(QStringLiteral("… i %1 więcej").arg(onDay.size() - kHoverLines));
            // The grid of December 9999 reaches into a year the holiday list does not cover.
            const QString holiday =
                Holidays::coversYear(day.year()) ? Holidays::nameOf(day) : QString();
            if (!holiday.isEmpty())
                lines.prepend(holiday);
            auto *item = new QTableWidgetItem(
                QString::number(day.day()) +
                (marks.isEmpty() ? QString() : QLatin1Char('\n') + marks.join(QLatin1Char(' '))));
            item->setTextAlignment(Qt::AlignTop | Qt::AlignLeft);
            item->setToolTip(lines.join(QLatin1Char('\n')));
            item->setData(
                Qt::AccessibleTextRole,
                QLocale(QLocale::Polish, QLocale::Poland).toString(day, QLocale::LongFormat) +
                    (lines.isEmpty() ? QString()
                                     : QStringLiteral(": ") + lines.join(QStringLiteral("; "))));
            if (day.dayOfWeek() > 5 || !holiday.isEmpty())
                item->setBackground(freeDay);
            if (day.month() != m_first.month())
                item->setForeground(otherMonth);
            if (day == today) {
                QFont bold = font();
                bold.setBold(true);
                bold.setUnderline(true);
                item->setFont(bold);
            }
            setItem(row, column, item);
        }
    }
    if (!m_selected.isValid() || m_selected.month() != m_first.month() ||
        m_selected.year() != m_first.year())
        m_selected =
            (today.month() == m_first.month() && today.year() == m_first.year()) ? today : m_first;
    const int offset = static_cast<int>(m_gridStart.daysTo(m_selected));
    setCurrentCell(offset / 7, offset % 7);
}

int MonthView::weekHeight() const {
    return 2 * fontMetrics().lineSpacing() + 8;
}

QSize MonthView::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    const int day = fontMetrics().horizontalAdvance(QStringLiteral("L4 U S B •")) + 12;
    return {7 * day + frame, horizontalHeader()->sizeHint().height() + 6 * weekHeight() + frame};
}

void MonthView::selectDate(const QDate &date) {
    if (!m_gridStart.isValid())
        return;
    const qint64 offset = m_gridStart.daysTo(date);
    if (offset < 0 || offset >= 42)
        return;
    setCurrentCell(static_cast<int>(offset / 7), static_cast<int>(offset % 7));
}
