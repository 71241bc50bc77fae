#pragma once

#include <QListWidget>

// Lists the names of the files of one folder (no sub-folders, no hidden or system files), sorted
// by name without regard to case, one selectable at a time. The list is read when it is pointed
// at a folder and when refresh() is called, never on its own.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    // Points the list at `path` and reads it; a folder that cannot be read throws an
    // input/output error and leaves the list empty on that folder.
    void setDirectory(const QString &path);
    // Points the list at `path` without reading it, for a folder not made yet: the list is
    // empty until it is read.
    void setDirectoryUnread(const QString &path);
    QString directory() const { return m_directory; }
    void refresh();

    // The selected file's name, and its path in the folder; empty with nothing selected.
    QString selectedFileName() const;
    QString selectedFilePath() const;
    // Takes the selected entry off the list (the file on disk is not touched).
    void removeSelected();

private:
    QString m_directory;
};
