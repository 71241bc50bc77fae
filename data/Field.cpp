#include "data/Field.h"

#include "data/DbError.h"

#include <QDateTime>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

const QDate kZeroDate(1899, 12, 30);

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads `count` digits at `pos`; false when any is missing.
bool digits(std::string_view text, size_t pos, size_t count, int &out) {
    if (pos + count > text.size())
        return false;
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!isDigit(text[i]))
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

bool parseWhole(std::string_view text, qint64 &out) {
    if (text.empty())
        return false;
    size_t start = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        start = 1;
    }
    if (start == text.size())
        return false;
    quint64 value = 0;
    const char *first = text.data() + start;
    const char *last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last)
        return false;
    // The magnitude of the smallest number is one above the largest, so it is not negated.
    constexpr quint64 largest = std::numeric_limits<qint64>::max();
    if (value > largest + (negative ? 1 : 0))
        return false;
    if (negative)
        out =
            value == largest + 1 ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(value);
    else
        out = static_cast<qint64>(value);
    return true;
}

bool parseReal(std::string_view text, double &out) {
    bool ok = false;
    out = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())).toDouble(&ok);
    return ok;
}

// Whether a whole number fits a column of `kind`.
bool fits(qint64 value, FieldKind kind) {
    switch (kind) {
    case FieldKind::Int16:
        return value >= std::numeric_limits<qint16>::min() &&
               value <= std::numeric_limits<qint16>::max();
    case FieldKind::Int32:
        return value >= std::numeric_limits<qint32>::min() &&
               value <= std::numeric_limits<qint32>::max();
    default:
        return true;
    }
}

// A whole number assigned as a number of any type; false when it has a fraction or is out of
// the 64-bit range, which Qt's own conversion would round or turn into another number.
bool wholeNumber(const QVariant &value, qint64 &out) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        // 2^63 is exact as a double; the range is [-2^63, 2^63).
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(real) || std::trunc(real) != real || real < -limit || real >= limit)
            return false;
        out = static_cast<qint64>(real);
        return true;
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong number = value.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return false;
        out = static_cast<qint64>(number);
        return true;
    }
    default: {
        bool ok = false;
        out = value.toLongLong(&ok);
        return ok;
    }
    }
}

// Stored values of a 16- or 32-bit column are cut to its width as they are read.
QVariant narrow(qint64 value, FieldKind kind) {
    switch (kind) {
    case FieldKind::Int16:
        return QVariant(static_cast<int>(static_cast<qint16>(value)));
    case FieldKind::Int32:
        return QVariant(static_cast<int>(static_cast<qint32>(value)));
    default:
        return QVariant(static_cast<qlonglong>(value));
    }
}

QDateTime utc(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}

// Year, month, day and an optional time, each a run of digits, with "-", "/" or "\" between
// the parts of the date, ":" between those of the time and one space between the two.
QDateTime readLooseDateTime(std::string_view text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d+)[-/\\](\d+)[-/\\](\d+)(?: (\d+):(\d+)(?::(\d+)(?:\.(\d{1,3}))?)?)?$)"));
    const auto match = pattern.match(QString::fromLatin1(text.data(), qsizetype(text.size())));
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (match.hasCaptured(4)) {
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt(), match.captured(7).leftJustified(3, u'0').toInt());
        if (!time.isValid())
            return {};
    }
    return utc(date, time);
}

QTime readLooseTime(std::string_view text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d+):(\d+)(?::(\d+)(?:\.(\d{1,3}))?)?$)"));
    const auto match = pattern.match(QString::fromLatin1(text.data(), qsizetype(text.size())));
    if (!match.hasMatch())
        return {};
    return QTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).leftJustified(3, u'0').toInt());
}

// A number counts the days since 30 December 1899, its fraction being the time of day.
QDateTime readDayNumber(std::string_view text) {
    double days = 0;
    if (!parseReal(text, days) || !std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    const double whole = std::floor(days);
    const qint64 msecs = std::llround((days - whole) * 86400000.0);
    return utc(kZeroDate.addDays(static_cast<qint64>(whole)), QTime(0, 0)).addMSecs(msecs);
}

// The text of a date, time or date-and-time value in the layouts YYYY-MM-DD, HH:MM:SS and both
// with a space between.
class StampText {
public:
    // False for a year outside 0 to 9999, which four digits cannot hold.
    bool write(const QVariant &value, FieldKind kind) {
        m_size = 0;
        QDate date;
        QTime time;
        if (kind == FieldKind::Date) {
            date = value.toDate();
        } else if (kind == FieldKind::Time) {
            time = value.toTime();
        } else {
            const QDateTime stamp = value.toDateTime();
            date = stamp.date();
            time = stamp.time();
        }
        if (kind != FieldKind::Time) {
            int year = 0, month = 0, day = 0;
            date.getDate(&year, &month, &day);
            if (year < 0 || year > 9999)
                return false;
            digits(year, 4);
            m_text[m_size++] = '-';
            digits(month, 2);
            m_text[m_size++] = '-';
            digits(day, 2);
        }
        if (kind == FieldKind::DateTime)
            m_text[m_size++] = ' ';
        if (kind != FieldKind::Date) {
            digits(time.hour(), 2);
            m_text[m_size++] = ':';
            digits(time.minute(), 2);
            m_text[m_size++] = ':';
            digits(time.second(), 2);
        }
        return true;
    }
    std::string_view view() const { return {m_text, static_cast<size_t>(m_size)}; }

private:
    void digits(int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            m_text[m_size + i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        m_size += width;
    }

    char m_text[20];
    int m_size = 0;
};

QString text(const QVariant &value) {
    return value.toString();
}

[[noreturn]] void invalid(const QString &what, const QVariant &value, const QString &field) {
    throw DbError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                      .arg(text(value), what, field));
}

} // namespace

QDateTime readDateTime(std::string_view text, FieldKind kind) {
    QDateTime result;
    int year = 0, month = 0, day = 0;
    if (digits(text, 0, 4, year) && text.size() >= 10 && text[4] == '-' &&
        digits(text, 5, 2, month) && text[7] == '-' && digits(text, 8, 2, day)) {
        const QDate date(year, month, day);
        if (date.isValid()) {
            QTime time(0, 0);
            int h = 0, m = 0, s = 0;
            if (text.size() >= 19 && digits(text, 11, 2, h) && text[13] == ':' &&
                digits(text, 14, 2, m) && text[16] == ':' && digits(text, 17, 2, s)) {
                int ms = 0;
                if (text.size() > 20 && text[19] == '.') {
                    size_t n = 0;
                    while (20 + n < text.size() && n < 3 && isDigit(text[20 + n]))
                        ++n;
                    int frac = 0;
                    digits(text, 20, n, frac);
                    ms = n == 1 ? frac * 100 : n == 2 ? frac * 10 : frac;
                }
                time = QTime(h, m, s, ms);
            }
            if (time.isValid())
                result = utc(date, time);
        }
    }
    if (!result.isValid() && kind == FieldKind::Time) {
        const QTime time = readLooseTime(text);
        if (time.isValid())
            result = utc(kZeroDate, time);
    }
    if (!result.isValid())
        result = readLooseDateTime(text);
    if (!result.isValid())
        result = readDayNumber(text);
    if (!result.isValid() || result == utc(kZeroDate, QTime(0, 0)))
        return {};
    return result;
}

QDate readDate(std::string_view text) {
    if (text.empty())
        return {};
    int year = 0, month = 0, day = 0;
    if (text.size() == 10 && digits(text, 0, 4, year) && text[4] == '-' &&
        digits(text, 5, 2, month) && text[7] == '-' && digits(text, 8, 2, day)) {
        const QDate date(year, month, day);
        return date == kZeroDate ? QDate() : date;
    }
    return readDateTime(text, FieldKind::Date).date();
}

Field Field::fromDeclaredType(const QString &name, const QString &declaredType) {
    Field field;
    field.name = name;
    QString type = declaredType.trimmed().toUpper();
    int size = 0;
    static const QRegularExpression sized(
        QStringLiteral(R"(^(.*?)\s*\(\s*(\d+)\s*(?:,\s*\d+\s*)?\)$)"));
    if (const auto match = sized.match(type); match.hasMatch()) {
        type = match.captured(1);
        size = match.captured(2).toInt();
    }
    const auto is = [&](const char *name) { return type == QLatin1String(name); };
    const auto starts = [&](const char *prefix) { return type.startsWith(QLatin1String(prefix)); };
    auto &kind = field.kind;
    if (starts("BOOL"))
        kind = FieldKind::Boolean;
    else if (is("TINYINT") || is("SMALLINT"))
        kind = FieldKind::Int16;
    else if (is("MEDIUMINT"))
        kind = FieldKind::Int32;
    else if (is("INTEGER"))
        kind = FieldKind::Int64;
    else if (starts("INT"))
        kind = FieldKind::Int32;
    else if (is("BIGINT"))
        kind = FieldKind::Int64;
    else if (starts("REAL") || starts("FLOAT") || starts("DOUB") || is("NUMERIC") ||
             is("DECIMAL") || is("NUMBER") || is("MONEY"))
        kind = FieldKind::Real;
    else if (starts("CHAR") || is("VARCHAR"))
        kind = FieldKind::Text;
    else if (is("BINARY") || is("VARBINARY"))
        kind = FieldKind::Bytes;
    else if (is("DATE"))
        kind = FieldKind::Date;
    else if (is("TIME"))
        kind = FieldKind::Time;
    else if (is("TIMESTAMP") || is("DATETIME"))
        kind = FieldKind::DateTime;
    else if (type.contains(QLatin1String("BLOB")))
        kind = FieldKind::Blob;
    else if (type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        kind = FieldKind::Memo;
    else
        kind = FieldKind::Text;

    if (size > 0 && kind == FieldKind::Int32 && (is("MEDIUMINT") || starts("INT")))
        kind = size <= 4 ? FieldKind::Int16 : size >= 10 ? FieldKind::Int64 : FieldKind::Int32;
    if (kind == FieldKind::Text)
        field.size = size > 0 ? size : 255;
    else if (kind == FieldKind::Bytes)
        field.size = size;
    return field;
}

bool Field::isInteger() const {
    return kind == FieldKind::Int16 || kind == FieldKind::Int32 || kind == FieldKind::Int64;
}

bool Field::isTemporal() const {
    return kind == FieldKind::Date || kind == FieldKind::Time || kind == FieldKind::DateTime;
}

QVariant Field::fromText(std::string_view text) const {
    switch (kind) {
    case FieldKind::Int16:
    case FieldKind::Int32:
    case FieldKind::Int64: {
        qint64 value = 0;
        if (!parseWhole(text, value))
            value = 0;
        return narrow(value, kind);
    }
    case FieldKind::Real: {
        double value = 0;
        if (!parseReal(text, value))
            value = 0;
        return value;
    }
    case FieldKind::Boolean: {
        const QByteArray upper =
            QByteArray(text.data(), static_cast<qsizetype>(text.size())).toUpper();
        qint64 number = 0;
        return upper == "Y" || upper == "YES" || upper == "T" || upper == "TRUE" ||
               (parseWhole(text, number) && number != 0);
    }
    case FieldKind::Text:
    case FieldKind::Memo:
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    case FieldKind::Bytes:
    case FieldKind::Blob:
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    case FieldKind::Date: {
        const QDate date = readDate(text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case FieldKind::Time:
    case FieldKind::DateTime: {
        const QDateTime value = readDateTime(text, kind);
        if (!value.isValid())
            return {};
        if (kind == FieldKind::Time)
            return value.time();
        return value;
    }
    }
    return {};
}

QVariant Field::fromInteger(qint64 value) const {
    return narrow(value, kind);
}

QVariant Field::convert(const QVariant &value) const {
    if (!value.isValid() || value.isNull())
        return {};
    const bool isString = value.typeId() == QMetaType::QString;
    const QString trimmed = isString ? value.toString().trimmed() : QString();
    if (isString && trimmed.isEmpty() && kind != FieldKind::Text && kind != FieldKind::Memo)
        return {};
    switch (kind) {
    case FieldKind::Int16:
    case FieldKind::Int32:
    case FieldKind::Int64: {
        bool ok = false;
        qint64 number = 0;
        if (isString)
            number = trimmed.toLongLong(&ok);
        else
            ok = wholeNumber(value, number);
        if (!ok || !fits(number, kind))
            invalid(QStringLiteral("integer"), value, name);
        return narrow(number, kind);
    }
    case FieldKind::Real: {
        bool ok = false;
        const double number =
            isString ? QString(trimmed).replace(u',', u'.').toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            invalid(QStringLiteral("floating point"), value, name);
        return number;
    }
    case FieldKind::Boolean: {
        if (!isString)
            return value.toBool();
        const QString upper = trimmed.toUpper();
        static const QStringList yes = {QStringLiteral("Y"), QStringLiteral("YES"),
                                        QStringLiteral("T"), QStringLiteral("TRUE"),
                                        QStringLiteral("1")};
        static const QStringList no = {QStringLiteral("N"), QStringLiteral("NO"),
                                       QStringLiteral("F"), QStringLiteral("FALSE"),
                                       QStringLiteral("0")};
        if (yes.contains(upper))
            return true;
        if (no.contains(upper))
            return false;
        invalid(QStringLiteral("boolean"), value, name);
    }
    case FieldKind::Text:
    case FieldKind::Memo:
        return value.toString();
    case FieldKind::Bytes:
    case FieldKind::Blob:
        return value.toByteArray();
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
        QDateTime stamp;
        switch (value.typeId()) {
        case QMetaType::QDate:
            stamp = utc(value.toDate(), QTime(0, 0));
            break;
        case QMetaType::QTime:
            stamp = utc(kZeroDate, value.toTime());
            break;
        case QMetaType::QDateTime: {
            const QDateTime given = value.toDateTime();
            stamp = utc(given.date(), given.time());
            break;
        }
        default: {
            const QDate polish = QDate::fromString(trimmed, QStringLiteral("d.M.yyyy"));
            if (polish.isValid())
                stamp = utc(polish, QTime(0, 0));
            else
                stamp = readDateTime(trimmed.toStdString(), kind);
        }
        }
        if (!stamp.isValid()) {
            invalid(kind == FieldKind::Date   ? QStringLiteral("date")
                    : kind == FieldKind::Time ? QStringLiteral("time")
                                              : QStringLiteral("date and time"),
                    value, name);
        }
        if (kind == FieldKind::Date)
            return stamp.date();
        if (kind == FieldKind::Time)
            return stamp.time();
        return stamp;
    }
    }
    return {};
}

StoredValue Field::toStored(const QVariant &value) const {
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Boolean:
        return StoredValue::text(value.toBool() ? QByteArrayLiteral("Y") : QByteArrayLiteral("N"));
    case FieldKind::Int16:
    case FieldKind::Int32:
    case FieldKind::Int64:
        return StoredValue::number(static_cast<qint64>(value.toLongLong()));
    case FieldKind::Real:
        return StoredValue::number(value.toDouble());
    case FieldKind::Text:
        return StoredValue::text(value.toString().toUtf8());
    case FieldKind::Memo: {
        const QString text = value.toString();
        return text.isEmpty() ? StoredValue() : StoredValue::text(text.toUtf8());
    }
    case FieldKind::Bytes:
        return StoredValue::blob(value.toByteArray());
    case FieldKind::Blob: {
        const QByteArray bytes = value.toByteArray();
        return bytes.isEmpty() ? StoredValue() : StoredValue::blob(bytes);
    }
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
        StampText stamp;
        if (stamp.write(value, kind))
            return StoredValue::text(
                QByteArray(stamp.view().data(), static_cast<qsizetype>(stamp.view().size())));
        const QString layout = kind == FieldKind::Date ? QStringLiteral("yyyy-MM-dd")
                                                       : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        return StoredValue::text(value.toDateTime().toString(layout).toUtf8());
    }
    }
    return {};
}

bool Field::isStoredLayout(std::string_view text) const {
    const auto layout = [&text](const char *pattern) {
        const std::string_view expected(pattern);
        if (text.size() != expected.size())
            return false;
        for (size_t i = 0; i < text.size(); ++i)
            if (expected[i] == 'd' ? !isDigit(text[i]) : text[i] != expected[i])
                return false;
        return true;
    };
    switch (kind) {
    case FieldKind::Date:
        return layout("dddd-dd-dd");
    case FieldKind::Time:
        return layout("dd:dd:dd");
    case FieldKind::DateTime:
        return layout("dddd-dd-dd dd:dd:dd");
    default:
        return false;
    }
}
