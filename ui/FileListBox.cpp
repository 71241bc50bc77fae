#include "ui/FileListBox.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

FileListBox::FileListBox(QWidget *parent)
    : QListWidget(parent)
    , m_directory(QDir::currentPath()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    const QFileInfo folder(m_directory);
    if (folder.isDir() && folder.isReadable())
        refresh();
}

void FileListBox::setDirectory(const QString &path) {
    m_directory = path;
    refresh();
}

void FileListBox::setDirectoryUnread(const QString &path) {
    m_directory = path;
    clear();
}

void FileListBox::refresh() {
    clear();
    const QFileInfo folder(m_directory);
    if (!folder.isDir())
        throw std::runtime_error("I/O error 3");
    if (!folder.isReadable())
        throw std::runtime_error("I/O error 5");
    // Read with the iterator rather than QDir::entryList, which builds a QFileInfo per name.
    QStringList names;
    for (QDirIterator entries(m_directory, QDir::Files); entries.hasNext();) {
        entries.next();
        names.append(entries.fileName());
    }
    // One sort key per name, so that each comparison of the sort is a plain byte comparison.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, int>> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (int i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names[i]), i);
    std::sort(keys.begin(), keys.end(), [&names](const auto &a, const auto &b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : names[a.second] < names[b.second];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto &key : keys)
        sorted.append(names[key.second]);
    addItems(sorted);
}

QString FileListBox::selectedFileName() const {
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QString FileListBox::selectedFilePath() const {
    const QString name = selectedFileName();
    return name.isEmpty() ? QString() : QDir(m_directory).filePath(name);
}

void FileListBox::removeSelected() {
    const QList<QListWidgetItem *> selected = selectedItems();
    if (!selected.isEmpty())
        delete takeItem(row(selected.first()));
}
