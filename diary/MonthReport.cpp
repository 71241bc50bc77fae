#include "diary/MonthReport.h"

#include "rules/Holidays.h"
#include "rules/PolishOrder.h"
#include "ui/CsvField.h"

#include <QLocale>

#include <algorithm>

namespace {

const QString kDay = QStringLiteral("dd.MM.yyyy");

} // namespace

MonthReport::MonthReport(const QDate &first, const DiaryEvents &events)
    : m_first(first.addDays(1 - first.day()))
    , m_last(m_first.addMonths(1).addDays(-1))
    , m_events(events) {
    for (const DiaryEvent &event : events) {
        if (!event.isAbsence() && event.kind != DiaryEvent::Kind::Lateness)
            continue;
        const QDate from = std::max(event.from, m_first);
        const QDate to = std::min(event.to, m_last);
        if (to < from)
            continue;
        const QString countNote = event.countNote();
        const QString note = countNote.isEmpty() || event.text.isEmpty()
                                 ? event.text + countNote
                                 : event.text + QStringLiteral("; ") + countNote;
        m_rows.append(
            {event.person, event.kind, from, to, event.countedDays(m_first, m_last), note});
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) {
        const int order = PolishOrder::compare(a.person, b.person);
        return order != 0 ? order < 0 : a.from < b.from;
    });
}

QByteArray MonthReport::csv() const {
    QString text = QStringLiteral("Pracownik;Rodzaj;Od;Do;Dni;Uwagi\r\n");
    for (const Row &row : m_rows)
        text += QStringList{csvField(row.person),      csvField(DiaryEvent::kindName(row.kind)),
                            row.from.toString(kDay),   row.to.toString(kDay),
                            QString::number(row.days), csvField(row.note)}
                    .join(QLatin1Char(';')) +
                QStringLiteral("\r\n");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString MonthReport::html() const {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QString page = QStringLiteral("<html><body style=\"font-family: sans-serif\">");
    page += QStringLiteral("<h2>Terminarz – %1 %2</h2>")
                .arg(polish.standaloneMonthName(m_first.month()), QString::number(m_first.year()));
    page += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                           "width=\"100%\"><tr>");
    // Seven columns of one width, whatever the days hold.
    for (int day = 1; day <= 7; ++day)
        page += QStringLiteral("<th width=\"14%\">%1</th>")
                    .arg(polish.dayName(day, QLocale::ShortFormat));
    page += QStringLiteral("</tr><tr>");
    for (int blank = 1; blank < m_first.dayOfWeek(); ++blank)
        page += QStringLiteral("<td width=\"14%\"></td>");
    for (QDate day = m_first; day <= m_last; day = day.addDays(1)) {
        // The kinds of what the day holds; the firm's own entries with their time and text,
        // which no other list of the report shows.
        QStringList marks;
        for (const DiaryEvent &event : m_events) {
            const QString mark = event.kind == DiaryEvent::Kind::Own
                                     ? event.describe()
                                     : DiaryEvent::kindName(event.kind);
            if (event.covers(day) && !marks.contains(mark))
                marks.append(mark);
        }
        const bool free = !Holidays::isWorkingDay(day);
        page +=
            QStringLiteral(
                "<td width=\"14%\" valign=\"top\"%1><b>%2</b><br/><small>%3</small></td>")
                .arg(free ? QStringLiteral(" bgcolor=\"#f2dede\"") : QString(),
                     QString::number(day.day()), marks.join(QStringLiteral(", ")).toHtmlEscaped());
        if (day.dayOfWeek() == 7 && day != m_last)
            page += QStringLiteral("</tr><tr>");
    }
    page += QStringLiteral("</tr></table>");

    page += QStringLiteral("<h3>Nieobecności i spóźnienia</h3>");
    if (m_rows.isEmpty()) {
        page += QStringLiteral("<p>Brak wpisów w tym miesiącu.</p>");
    } else {
        page += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                               "width=\"100%\"><tr><th>Pracownik</th><th>Rodzaj</th><th>Od</th>"
                               "<th>Do</th><th>Dni</th><th>Uwagi</th></tr>");
        for (const Row &row : m_rows)
            page += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                                   "<td>%6</td></tr>")
                        .arg(row.person.toHtmlEscaped(), DiaryEvent::kindName(row.kind),
                             row.from.toString(kDay), row.to.toString(kDay),
                             QString::number(row.days), row.note.toHtmlEscaped());
        page += QStringLiteral("</table>");
    }
    return page + QStringLiteral("</body></html>");
}
