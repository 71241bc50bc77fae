#pragma once

#include "data/StoredValue.h"

#include <QString>
#include <QVariant>

#include <vector>

class Dataset;

// Rows of a dataset's table as the file holds them, every column with its storage class and its
// bytes, read just before the rows are deleted so that they can be written back exactly, keys
// included. The rows are found by the table's whole-number key, never by their place in a list,
// so a list read again in the meantime changes nothing.
class RowSnapshot {
public:
    RowSnapshot() = default;

    // The current row of `dataset`; empty when no stored row is current or its table has no
    // whole-number key.
    static RowSnapshot ofCurrent(Dataset *dataset);
    // The rows of `dataset`'s table whose `column` holds the whole number `value`.
    static RowSnapshot ofRows(Dataset *dataset, const QString &column, qint64 value);

    bool isEmpty() const { return m_rows.empty(); }
    Dataset *dataset() const { return m_dataset; }
    // Index of the key column among the dataset's fields, and the key of a row.
    int keyField() const { return m_keyField; }
    qint64 key(int row) const;
    // A value of a row, per field of the dataset, as the file held it.
    const StoredValue &value(int row, int field) const;

    // Writes back, in one transaction, the rows of `snapshots` whose keys the file no longer
    // holds; rows still there are left as they are, so nothing is written twice. A failure
    // writes none of them and throws DbError. All the snapshots are on one connection.
    static void restore(const std::vector<const RowSnapshot *> &snapshots);

private:
    static RowSnapshot read(Dataset *dataset, const QString &column, qint64 value);

    Dataset *m_dataset = nullptr;
    int m_keyField = -1;
    std::vector<std::vector<StoredValue>> m_rows;
};
