#pragma once

#include "data/Field.h"
#include "data/PackedRow.h"

#include <QStringList>
#include <QVariant>

#include <string>
#include <unordered_map>
#include <vector>

class Dataset;

// Which rows of a detail dataset belong to its master's current record. A row's link columns
// are compared with the master's key columns by the kind of the link column; the stored rows are
// kept grouped by link value, so following the master costs in proportion to the master's rows,
// not the table's.
class LinkFilter {
public:
    using Row = char *;

    LinkFilter(const std::vector<Field> &fields, std::vector<int> linkFields, const Dataset *master,
               QStringList masterFields);

    const std::vector<int> &linkFields() const { return m_linkFields; }
    bool passes(const char *row) const;
    // The stored rows of the master's current key in store order, or null when the rows must be
    // checked one by one (several link columns, or a real number).
    const std::vector<Row> *rowsOfMaster(const std::vector<PackedRow::Ptr> &store);
    // The store changed: the groups are rebuilt when next asked for.
    void invalidate() { m_indexValid = false; }

private:
    enum class KeyKind { Number, Text, Real };

    KeyKind keyKind(int pair) const;
    qint64 numberKey(const QVariant &value, int pair) const;
    static std::string textKey(const QVariant &value);
    QVariant masterValue(int pair) const;
    void buildIndex(const std::vector<PackedRow::Ptr> &store);

    const std::vector<Field> &m_fields;
    std::vector<int> m_linkFields;
    const Dataset *m_master;
    QStringList m_masterFields;
    bool m_indexValid = false;
    std::unordered_map<qint64, std::vector<Row>> m_numberIndex;
    std::unordered_map<std::string, std::vector<Row>> m_textIndex;
};
