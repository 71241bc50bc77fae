#pragma once

#include "data/Field.h"

#include <QVariant>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// One stored row in a single allocation: an end offset per value (the top bit marks NULL, the
// next one a kept file value) followed by the values, texts as UTF-8, numbers, dates and times
// as eight bytes. Keeps a million-row table close to the size of its text.
//
// A value read from the file that its column's kind would not write back the same (a REAL that
// its text rounds, an integer in a text column, an empty TEXT, a date with a time of day) also
// keeps the file's own value behind its own, so that an unchanged column is written back as it
// was read.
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
    void add(const QVariant &value);
    // A value as the file holds it, with its text as SQLite's text accessor gives it.
    void addRead(const StoredValue &stored, std::string_view text);
    // A whole number the file holds in a whole-number column.
    void addInteger(std::int64_t stored);
    // Keeps `stored` as the file's value of the value added last.
    void keepStored(const StoredValue &stored);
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
// Whether the file's value of `column` is kept beside the row's own.
bool keepsStored(const char *row, int column);
// The value the file holds for `column`: the kept one, else the row's value as its kind
// writes it.
StoredValue stored(const char *row, const std::vector<Field> &fields, int column);

} // namespace PackedRow
