#pragma once

#include <QListWidget>

// Lists the names of the files of one folder (no sub-folders), sorted by name without regard to
// case, one selectable at a time. Hidden files are listed too, and so are names not in UTF-8, with
// their undecodable bytes shown as \xNN: whatever lies in the folder can be seen and removed. The
// list is read when it is pointed at a folder and when refresh() is called, never on its own.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    // Points the list at `path` and reads it; a folder that cannot be read throws a message that
    // names it, and leaves the list empty on that folder.
    void setDirectory(const QString &path);
    // Points the list at `path` without reading it, for a folder not made yet: the list is
    // empty until it is read.
    void setDirectoryUnread(const QString &path);
    QString directory() const { return m_directory; }
    void refresh();
    // A name that the list leaves out (a file of the program's own in the folder).
    void setIgnoredName(const QString &name) { m_ignored = name; }

    // How the list shows a file name given as the bytes on disk.
    static QString shownName(const QByteArray &name);

    // The selected file's name, and its path in the folder; empty with nothing selected.
    QString selectedFileName() const;
    QString selectedFilePath() const;
    // The selected file's name as the bytes on disk; empty with nothing selected.
    QByteArray selectedEncodedName() const;
    // Takes the selected entry off the list (the file on disk is not touched).
    void removeSelected();

private:
    QString m_directory;
    QString m_ignored;
};
