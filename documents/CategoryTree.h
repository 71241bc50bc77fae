#pragma once

#include <QByteArray>
#include <QString>

class QTreeWidget;

// Empties `tree` and builds it from the category tree file `fileName`: one node a line, every
// leading TAB or SPACE one level deeper. A file without a byte-order mark is read as
// Windows-1250. Throws DbError with "Cannot open file ..." when the file cannot be read and
// with "Invalid level (...) for item ..." at a line more than one level deeper than the node
// before it; the nodes placed before that line stay in the tree.
void loadCategoryTree(QTreeWidget *tree, const QString &fileName);

// The same from the file's bytes, for callers that already hold them.
void loadCategoryTreeFromBytes(QTreeWidget *tree, const QByteArray &bytes);
