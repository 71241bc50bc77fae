#include "data/PackedRow.h"

#include <QDateTime>

#include <cstdlib>
#include <cstring>

namespace PackedRow {

namespace {

constexpr std::uint32_t kNull = 0x80000000u;
constexpr std::uint32_t kKept = 0x40000000u;
constexpr std::uint32_t kOffset = 0x3fffffffu;
// A kept file value follows the row's own one, then its storage class in one byte and the
// length of the row's own value in four.
constexpr size_t kKeptTrailer = 1 + sizeof(std::uint32_t);

const std::uint32_t *ends(const char *row) {
    return reinterpret_cast<const std::uint32_t *>(row);
}

std::int64_t number(std::string_view data) {
    std::int64_t value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

// Everything a value takes in the row, a kept file value included.
std::string_view segment(const char *row, int columns, int column) {
    const std::uint32_t *e = ends(row);
    const std::uint32_t begin = column == 0 ? 0 : (e[column - 1] & kOffset);
    const std::uint32_t end = e[column] & kOffset;
    return {row + columns * sizeof(std::uint32_t) + begin, end - begin};
}

std::uint32_t ownLength(std::string_view segment) {
    std::uint32_t length = 0;
    std::memcpy(&length, segment.data() + segment.size() - sizeof length, sizeof length);
    return length;
}

StoredValue kept(std::string_view segment) {
    const std::uint32_t own = ownLength(segment);
    const auto type = static_cast<StoredValue::Type>(segment[segment.size() - kKeptTrailer]);
    const std::string_view data = segment.substr(own, segment.size() - kKeptTrailer - own);
    StoredValue value;
    value.type = type;
    switch (type) {
    case StoredValue::Type::Null:
        break;
    case StoredValue::Type::Integer:
        value.integer = number(data);
        break;
    case StoredValue::Type::Real:
        std::memcpy(&value.real, data.data(), sizeof value.real);
        break;
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        value.bytes = QByteArray(data.data(), static_cast<qsizetype>(data.size()));
        break;
    }
    return value;
}

} // namespace

void Free::operator()(char *row) const {
    std::free(row);
}

Builder::Builder(const std::vector<Field> &fields)
    : m_fields(fields) {
    m_ends.reserve(fields.size());
}

void Builder::addNull() {
    m_ends.push_back(static_cast<std::uint32_t>(m_data.size()) | kNull);
}

void Builder::addRead(const StoredValue &stored, std::string_view text) {
    if (stored.type == StoredValue::Type::Null) {
        addNull();
        return;
    }
    const Field &field = m_fields[m_ends.size()];
    if (field.isText() || field.kind == FieldKind::Bytes || field.kind == FieldKind::Blob) {
        m_data.append(text);
        m_ends.push_back(static_cast<std::uint32_t>(m_data.size()));
        // The kind writes these bytes back as they are, except an empty one as NULL.
        const bool same = field.isText() ? stored.type == StoredValue::Type::Text &&
                                               !(field.kind == FieldKind::Memo && text.empty())
                                         : stored.type == StoredValue::Type::Blob &&
                                               !(field.kind == FieldKind::Blob && text.empty());
        if (!same)
            keepStored(stored);
        return;
    }
    const QVariant converted = field.fromText(text);
    add(converted);
    // A date or time read from a text in its own layout is written back as that text.
    const bool same =
        field.isTemporal() && stored.type == StoredValue::Type::Text && converted.isValid()
            ? field.isStoredLayout(text)
            : field.toStored(converted) == stored;
    if (!same)
        keepStored(stored);
}

void Builder::addInteger(std::int64_t stored) {
    const QVariant value = m_fields[m_ends.size()].fromInteger(stored);
    add(value);
    if (value.toLongLong() != stored)
        keepStored(StoredValue::number(static_cast<qint64>(stored)));
}

void Builder::keepStored(const StoredValue &stored) {
    std::uint32_t &end = m_ends.back();
    const std::uint32_t begin = m_ends.size() > 1 ? (m_ends[m_ends.size() - 2] & kOffset) : 0;
    const std::uint32_t own = (end & kOffset) - begin;
    switch (stored.type) {
    case StoredValue::Type::Null:
        break;
    case StoredValue::Type::Integer:
        m_data.append(reinterpret_cast<const char *>(&stored.integer), sizeof stored.integer);
        break;
    case StoredValue::Type::Real:
        m_data.append(reinterpret_cast<const char *>(&stored.real), sizeof stored.real);
        break;
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        m_data.append(stored.bytes.constData(), static_cast<size_t>(stored.bytes.size()));
        break;
    }
    m_data.push_back(static_cast<char>(stored.type));
    m_data.append(reinterpret_cast<const char *>(&own), sizeof own);
    end = (end & kNull) | kKept | static_cast<std::uint32_t>(m_data.size());
}

void Builder::addNumber(std::int64_t value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    m_data.append(raw, sizeof raw);
    m_ends.push_back(static_cast<std::uint32_t>(m_data.size()));
}

void Builder::add(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        addNull();
        return;
    }
    const Field &field = m_fields[m_ends.size()];
    switch (field.kind) {
    case FieldKind::Boolean:
        addNumber(value.toBool() ? 1 : 0);
        break;
    case FieldKind::Int16:
    case FieldKind::Int32:
    case FieldKind::Int64:
        addNumber(value.toLongLong());
        break;
    case FieldKind::Real: {
        const double real = value.toDouble();
        std::int64_t bits = 0;
        std::memcpy(&bits, &real, sizeof bits);
        addNumber(bits);
        break;
    }
    case FieldKind::Date:
        addNumber(value.toDate().toJulianDay());
        break;
    case FieldKind::Time:
        addNumber(value.toTime().msecsSinceStartOfDay());
        break;
    case FieldKind::DateTime:
        addNumber(value.toDateTime().toMSecsSinceEpoch());
        break;
    case FieldKind::Text:
    case FieldKind::Memo: {
        const QByteArray utf8 = value.toString().toUtf8();
        m_data.append(utf8.constData(), static_cast<size_t>(utf8.size()));
        m_ends.push_back(static_cast<std::uint32_t>(m_data.size()));
        break;
    }
    case FieldKind::Bytes:
    case FieldKind::Blob: {
        const QByteArray raw = value.toByteArray();
        m_data.append(raw.constData(), static_cast<size_t>(raw.size()));
        m_ends.push_back(static_cast<std::uint32_t>(m_data.size()));
        break;
    }
    }
}

Ptr Builder::finish() {
    const size_t head = m_ends.size() * sizeof(std::uint32_t);
    char *row = static_cast<char *>(std::malloc(head + m_data.size() + 1));
    if (!row)
        throw std::bad_alloc();
    std::memcpy(row, m_ends.data(), head);
    std::memcpy(row + head, m_data.data(), m_data.size());
    m_ends.clear();
    m_data.clear();
    return Ptr(row);
}

Ptr pack(const std::vector<Field> &fields, const std::vector<QVariant> &values) {
    Builder builder(fields);
    for (const QVariant &value : values)
        builder.add(value);
    return builder.finish();
}

bool isNull(const char *row, int column) {
    return ends(row)[column] & kNull;
}

bool keepsStored(const char *row, int column) {
    return ends(row)[column] & kKept;
}

std::string_view bytes(const char *row, int columns, int column) {
    const std::string_view all = segment(row, columns, column);
    return keepsStored(row, column) ? all.substr(0, ownLength(all)) : all;
}

QVariant value(const char *row, const std::vector<Field> &fields, int column) {
    if (isNull(row, column))
        return {};
    const int columns = static_cast<int>(fields.size());
    const std::string_view data = bytes(row, columns, column);
    const Field &field = fields[column];
    switch (field.kind) {
    case FieldKind::Boolean:
        return number(data) != 0;
    case FieldKind::Int16:
    case FieldKind::Int32:
        return static_cast<int>(number(data));
    case FieldKind::Int64:
        return static_cast<qlonglong>(number(data));
    case FieldKind::Real: {
        const std::int64_t bits = number(data);
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        return real;
    }
    case FieldKind::Date:
        return QDate::fromJulianDay(number(data));
    case FieldKind::Time:
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(number(data)));
    case FieldKind::DateTime:
        return QDateTime::fromMSecsSinceEpoch(number(data), Qt::UTC);
    case FieldKind::Text:
    case FieldKind::Memo:
        return QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size()));
    case FieldKind::Bytes:
    case FieldKind::Blob:
        return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
    }
    return {};
}

std::vector<QVariant> values(const char *row, const std::vector<Field> &fields) {
    std::vector<QVariant> result;
    result.reserve(fields.size());
    for (int i = 0; i < static_cast<int>(fields.size()); ++i)
        result.push_back(value(row, fields, i));
    return result;
}

StoredValue stored(const char *row, const std::vector<Field> &fields, int column) {
    const int columns = static_cast<int>(fields.size());
    if (keepsStored(row, column))
        return kept(segment(row, columns, column));
    if (isNull(row, column))
        return {};
    const Field &field = fields[static_cast<size_t>(column)];
    if (field.isText() || field.kind == FieldKind::Bytes || field.kind == FieldKind::Blob) {
        const std::string_view data = bytes(row, columns, column);
        QByteArray raw(data.data(), static_cast<qsizetype>(data.size()));
        if (raw.isEmpty() && (field.kind == FieldKind::Memo || field.kind == FieldKind::Blob))
            return {};
        return field.isText() ? StoredValue::text(std::move(raw))
                              : StoredValue::blob(std::move(raw));
    }
    return field.toStored(value(row, fields, column));
}

} // namespace PackedRow
