#pragma once

#include "data/Field.h"

#include <QVariant>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// One stored row in a single allocation: an end offset per value (the top bit marks NULL)
// followed by the values, texts as UTF-8, numbers, dates and times as eight bytes.
// Keeps a million-row table close to the size of its text.
namespace PackedRow {

struct Free {
    void operator()(char *row) const;
};
using Ptr = std::unique_ptr<char, Free>;

// Collects the values of one row, then packs them.
class Builder {
public:
    explicit Builder(const std::vector<Field> &fields);

    void addNull();
    void addText(std::string_view utf8);
    void add(const QVariant &value);
    Ptr finish();

private:
    void addNumber(std::int64_t number);

    const std::vector<Field> &m_fields;
    std::vector<std::uint32_t> m_ends;
    std::string m_data;
};

Ptr pack(const std::vector<Field> &fields, const std::vector<QVariant> &values);

// `columns` is the number of values in the row (the dataset's field count).
bool isNull(const char *row, int column);
std::string_view bytes(const char *row, int columns, int column);
QVariant value(const char *row, const std::vector<Field> &fields, int column);
std::vector<QVariant> values(const char *row, const std::vector<Field> &fields);

} // namespace PackedRow
