#include "data/LinkFilter.h"

#include "data/Dataset.h"
#include "data/DbError.h"

#include <QDateTime>

#include <cmath>

namespace {

const std::vector<LinkFilter::Row> kNoRows;

bool isNull(const QVariant &value) {
    return !value.isValid() || value.isNull();
}

} // namespace

LinkFilter::LinkFilter(const std::vector<Field> &fields, std::vector<int> linkFields,
                       const Dataset *master, QStringList masterFields)
    : m_fields(fields)
    , m_linkFields(std::move(linkFields))
    , m_master(master)
    , m_masterFields(std::move(masterFields)) {}

QVariant LinkFilter::masterValue(int pair) const {
    return m_master->fieldValue(m_master->field(m_masterFields[pair]));
}

LinkFilter::KeyKind LinkFilter::keyKind(int pair) const {
    const Field &link = m_fields[static_cast<size_t>(m_linkFields[static_cast<size_t>(pair)])];
    if (link.kind == FieldKind::Real)
        return KeyKind::Real;
    if (link.isInteger() || link.isTemporal() || link.kind == FieldKind::Boolean)
        return KeyKind::Number;
    return KeyKind::Text;
}

// Whole numbers compare as 32-bit ones unless both columns are 64-bit; dates and times exactly.
qint64 LinkFilter::numberKey(const QVariant &value, int pair) const {
    const Field &link = m_fields[static_cast<size_t>(m_linkFields[static_cast<size_t>(pair)])];
    if (isNull(value))
        return 0;
    switch (link.kind) {
    case FieldKind::Date: {
        const QVariant date = value.typeId() == QMetaType::QDate ? value : link.convert(value);
        return date.toDate().toJulianDay();
    }
    case FieldKind::Time:
        return value.toTime().msecsSinceStartOfDay();
    case FieldKind::DateTime:
        return value.toDateTime().toMSecsSinceEpoch();
    case FieldKind::Int64: {
        const Field &key =
            m_master->fields()[static_cast<size_t>(m_master->field(m_masterFields[pair]))];
        const qint64 number = value.toLongLong();
        return key.kind == FieldKind::Int64 ? number : static_cast<qint32>(number);
    }
    default:
        return static_cast<qint32>(value.toLongLong());
    }
}

std::string LinkFilter::textKey(const QVariant &value) {
    return isNull(value) ? std::string() : value.toString().toStdString();
}

bool LinkFilter::passes(const char *row) const {
    for (int pair = 0; pair < static_cast<int>(m_linkFields.size()); ++pair) {
        const QVariant mine =
            PackedRow::value(row, m_fields, m_linkFields[static_cast<size_t>(pair)]);
        const QVariant theirs = masterValue(pair);
        bool equal = false;
        try {
            switch (keyKind(pair)) {
            case KeyKind::Number:
                equal = numberKey(mine, pair) == numberKey(theirs, pair);
                break;
            case KeyKind::Real:
                equal = std::fabs(mine.toDouble() - theirs.toDouble()) < 0.00001;
                break;
            case KeyKind::Text:
                equal = textKey(mine) == textKey(theirs);
                break;
            }
        } catch (const DbError &) {
            equal = false;
        }
        if (!equal)
            return false;
    }
    return true;
}

void LinkFilter::buildIndex(const std::vector<PackedRow::Ptr> &store) {
    m_numberIndex.clear();
    m_textIndex.clear();
    const KeyKind kind = keyKind(0);
    for (const PackedRow::Ptr &stored : store) {
        const QVariant value = PackedRow::value(stored.get(), m_fields, m_linkFields[0]);
        if (kind == KeyKind::Number)
            m_numberIndex[numberKey(value, 0)].push_back(stored.get());
        else
            m_textIndex[textKey(value)].push_back(stored.get());
    }
    m_indexValid = true;
}

const std::vector<LinkFilter::Row> *
LinkFilter::rowsOfMaster(const std::vector<PackedRow::Ptr> &store) {
    if (m_linkFields.size() != 1 || keyKind(0) == KeyKind::Real)
        return nullptr;
    if (!m_indexValid)
        buildIndex(store);
    const QVariant key = masterValue(0);
    if (keyKind(0) == KeyKind::Number) {
        qint64 number = 0;
        try {
            number = numberKey(key, 0);
        } catch (const DbError &) {
            return &kNoRows;
        }
        const auto it = m_numberIndex.find(number);
        return it == m_numberIndex.end() ? &kNoRows : &it->second;
    }
    const auto it = m_textIndex.find(textKey(key));
    return it == m_textIndex.end() ? &kNoRows : &it->second;
}
