#pragma once

#include <QWidget>

#include <functional>

class DocumentOpener;
class FileListBox;
class QPushButton;
class QTabWidget;

// The panel at the right of the contractor page: the tab "Dokumenty RODO" with the files of the
// current contractor's document folder, and "Dodaj" (copy a file in) and "Usuń" under it. The
// page points it at the current contractor's folder whenever the contractor changes, or at none
// while no stored contractor is current; the commands act on the folder shown.
class DocumentFolderPanel : public QWidget {
    Q_OBJECT
public:
    // Asks for the file to copy in; returns its path, or an empty string when cancelled.
    using FileChooser = std::function<QString(QWidget *parent)>;

    explicit DocumentFolderPanel(QWidget *parent = nullptr);

    // Shows the files of `folder`, the folder of the contractor `owner`, making it first with
    // `create`; a folder not made yet shows as an empty list. An empty `folder` means no
    // contractor: an empty list, idle commands. A folder that is not `owner`'s own (a link out of
    // the contractor folders, one made for another contractor) throws its message and stays an
    // empty list, and the commands refuse it with the same message.
    void showFolder(const QString &folder, bool create, const QString &owner);
    QString folder() const { return m_folder; }
    // Why the folder shown is refused; empty when it is not.
    QString refusal() const { return m_refusal; }
    // The contractors' folder lies on a network share: the program makes a contractor's folder
    // in it, never the shared folder itself. Missing, the share is not mounted, and files put
    // there would stay on this computer, unseen by the others.
    void setFolderOnShare(bool onShare) { m_onShare = onShare; }

    // Qt's own file dialog unless replaced; it starts in startFolder().
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Where the files to copy in are looked for first: the user's documents folder, or the home
    // folder where there is none.
    static QString startFolder();

    QTabWidget *PageControlRodo;
    QWidget *TabSheetRodo;
    FileListBox *FileListBox1;
    QPushButton *btnDodajRodo;
    QPushButton *btnUsunRodo;

    // The commands; each throws on failure. "Usuń" moves the file to the trash; where there is
    // no trash it asks whether to delete the file for good.
    void btnDodajRodoClick();
    void btnUsunRodoClick();

signals:
    // "Usuń" moved the file at `filePath` to the desktop's trash, where it is `pathInTrash`.
    void fileTrashed(const QString &filePath, const QString &pathInTrash);

private:
    void checkUsable() const;
    void makeFolder(const QString &folder) const;

    QString m_folder;
    QString m_owner;
    QString m_refusal;
    bool m_onShare = false;
    FileChooser m_chooseFile;
    DocumentOpener *m_opener;
};
