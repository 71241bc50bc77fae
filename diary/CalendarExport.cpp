#include "diary/CalendarExport.h"

namespace CalendarExport {

namespace {

QString day(const QDate &date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// A content line folded after at most 75 octets, never inside a UTF-8 sequence; each further
// line begins with a space.
QByteArray folded(const QString &line) {
    const QByteArray bytes = line.toUtf8();
    QByteArray result;
    int start = 0;
    int limit = 75;
    while (bytes.size() - start > limit) {
        int end = start + limit;
        while (end > start && (uchar(bytes[end]) & 0xC0) == 0x80)
            --end;
        result += bytes.mid(start, end - start) + "\r\n ";
        start = end;
        limit = 74; // the leading space counts
    }
    return result + bytes.mid(start) + "\r\n";
}

QString summaryOf(const DiaryEvent &event) {
    switch (event.kind) {
    case DiaryEvent::Kind::SickLeave:
        return QStringLiteral("L4: ") + event.person;
    case DiaryEvent::Kind::Leave:
        return QStringLiteral("Urlop: ") + event.person;
    case DiaryEvent::Kind::ContractEnd:
        return QStringLiteral("Koniec umowy: ") + event.person;
    default:
        return event.person + QStringLiteral(" – ") + event.text;
    }
}

} // namespace

bool exported(const DiaryEvent &event) {
    switch (event.kind) {
    case DiaryEvent::Kind::SickLeave:
    case DiaryEvent::Kind::Leave:
    case DiaryEvent::Kind::ContractEnd:
    case DiaryEvent::Kind::Deadline:
        return !event.key.isEmpty() && event.from.isValid() && !event.reversed;
    default:
        return false;
    }
}

QString escapeText(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u';' || c == u',')
            result += u'\\' + QString(c);
        else if (c == u'\n')
            result += QStringLiteral("\\n");
        else if (c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7f))
            result += c;
        else if (c != u'\r')
            result += u' '; // no other control character may stand in a text value
    }
    return result;
}

QByteArray ics(const DiaryEvents &events, const QDateTime &stamp) {
    QByteArray file = folded(QStringLiteral("BEGIN:VCALENDAR"));
    file += folded(QStringLiteral("VERSION:2.0"));
    file += folded(QStringLiteral("PRODID:-//Kompendor//Terminarz//PL"));
    file += folded(QStringLiteral("CALSCALE:GREGORIAN"));
    file += folded(QStringLiteral("METHOD:PUBLISH"));
    const QString stampText =
        stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss")) + QStringLiteral("Z");
    for (const DiaryEvent &event : events) {
        if (!exported(event))
            continue;
        file += folded(QStringLiteral("BEGIN:VEVENT"));
        file +=
            folded(QStringLiteral("UID:") + escapeText(event.key) + QStringLiteral("@kompendor"));
        file += folded(QStringLiteral("DTSTAMP:") + stampText);
        file += folded(QStringLiteral("DTSTART;VALUE=DATE:") + day(event.from));
        // The end of an all-day event is the day after its last; after the year 9999, which no
        // date of the format can name, its length in days says the same.
        const QDate end = event.to.addDays(1);
        file += folded(end.year() <= 9999
                           ? QStringLiteral("DTEND;VALUE=DATE:") + day(end)
                           : QStringLiteral("DURATION:P%1D").arg(event.from.daysTo(end)));
        file += folded(QStringLiteral("SUMMARY:") + escapeText(summaryOf(event)));
        DiaryEvent lasting = event;
        lasting.status.clear();
        file += folded(QStringLiteral("DESCRIPTION:") + escapeText(lasting.describe()));
        file += folded(QStringLiteral("TRANSP:TRANSPARENT"));
        file += folded(QStringLiteral("END:VEVENT"));
    }
    file += folded(QStringLiteral("END:VCALENDAR"));
    return file;
}

} // namespace CalendarExport
