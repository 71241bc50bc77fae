#include "ui/FileListBox.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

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
    QStringList names = QDir(m_directory).entryList(QDir::Files, QDir::Unsorted);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    addItems(names);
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
