/*
 * Lists the documents of one contractor's folder and lets the user open, add and delete them. The
 * panel's state is the folder, its owner and the message of a refusal; showFolder sets all three
 * and both commands work from them. Each command checks the folder again before it changes
 * anything on disk, since the folder may have changed since it was shown. Adding runs from that
 * check through making the folder, choosing and copying to a fresh listing. Deleting tries the
 * trash first and emits fileTrashed only when the file can still be brought back.
 */
#include "contractors/DocumentFolderPanel.h"

#include "contractors/ContractorFolder.h"
#include "contractors/Trash.h"
#include "data/DbError.h"
#include "documents/DocumentOpener.h"
#include "ui/Command.h"
#include "ui/CommandBar.h"
#include "ui/FileDialog.h"
#include "ui/FileListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString chooseWithQtDialog(QWidget *parent) {
    return FileDialog::openFileName(parent, QString(), DocumentFolderPanel::startFolder());
}

} // namespace

// A chooser is set from the start because btnDodajRodoClick calls m_chooseFile without testing it,
// and calling an empty std::function throws std::bad_function_call.
DocumentFolderPanel::DocumentFolderPanel(QWidget *parent)
    : QWidget(parent)
    , PageControlRodo(new QTabWidget(this))
    , TabSheetRodo(new QWidget(PageControlRodo))
    , FileListBox1(new FileListBox(TabSheetRodo))
    , m_chooseFile(chooseWithQtDialog)
    , m_opener(new DocumentOpener(this)) {
    setObjectName(QStringLiteral("PanelRodo"));
    setAccessibleName(QStringLiteral("Dokumenty RODO"));
    setFixedWidth(385);

    PageControlRodo->setObjectName(QStringLiteral("PageControlRodo"));
    PageControlRodo->setAccessibleName(QStringLiteral("Dokumenty kontrahenta"));
    TabSheetRodo->setObjectName(QStringLiteral("TabSheetRodo"));
    TabSheetRodo->setAccessibleName(QStringLiteral("Dokumenty RODO"));
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setAccessibleName(QStringLiteral("Dokumenty RODO"));
    // Nothing is listed, not even the working folder the list starts on, until a contractor is
    // current: "Usuń" must never reach files outside the contractor folders.
    FileListBox1->setDirectoryUnread(QString());
    // With the mark out of the list, "Usuń" cannot be pointed at it. A folder that lost its mark
    // would be marked again for whichever contractor opens it next.
    FileListBox1->setIgnoredName(QLatin1String(ContractorFolder::MarkerName));
    auto *tabLayout = new QVBoxLayout(TabSheetRodo);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(FileListBox1);
    PageControlRodo->addTab(TabSheetRodo, QStringLiteral("Dokumenty RODO"));
    // A double click or Enter on a file opens it as a document of the bases is opened.
    connect(FileListBox1, &QListWidget::itemActivated, this, [this] {
        Command::run([this] {
            const QString path = FileListBox1->selectedFilePath();
            if (!path.isEmpty())
                m_opener->open(path);
        });
    });

    auto *bar = new CommandBar(64, this);
    bar->setObjectName(QStringLiteral("PanelRodoBar"));
    btnDodajRodo = bar->addButton(QStringLiteral("btnDodajRodo"), QStringLiteral("Dodaj"),
                                  [this] { btnDodajRodoClick(); });
    bar->addStretch();
    btnUsunRodo = bar->addButton(QStringLiteral("btnUsunRodo"), QStringLiteral("Usuń"),
                                 [this] { btnUsunRodoClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControlRodo, 1);
    layout->addWidget(bar);
}

QString DocumentFolderPanel::startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation can name a folder that does not exist, so its presence is tested before the
    // dialog is sent there.
    return QDir(documents).exists() ? documents : QDir::homePath();
}

void DocumentFolderPanel::showFolder(const QString &folder, bool create, const QString &owner) {
    // Off the previous folder first, so that a failure below leaves none of its files listed.
    m_folder = folder;
    m_owner = owner;
    // A refusal belongs to one folder; left over from the previous one, it would block the
    // commands on this one.
    m_refusal.clear();
    FileListBox1->setDirectoryUnread(folder);
    if (folder.isEmpty())
        return;
    try {
        ContractorFolder::checkOwner(folder, owner);
    } catch (const DbError &error) {
        // The message is kept for checkUsable, and the exception still goes on to the caller.
        // m_folder keeps the refused path too, so followCurrent, which compares it with the
        // current folder, does not try the same folder again at every signal.
        m_refusal = error.message();
        throw;
    }
    // Runs only after checkOwner has passed, so a refused folder is neither made nor read. Without
    // `create`, a folder that is not there skips the reading below and stays an empty list.
    if (create)
        makeFolder(folder);
    // A folder that could not be made fails to read, which reports it.
    if (create || QFileInfo(folder).isDir())
        FileListBox1->setDirectory(folder);
}

// A stored refusal is thrown without another look at the disk, so a folder put right meanwhile
// stays refused until showFolder runs for it again. Callers make sure first that a folder is
// shown: one tests m_folder, the other needs a selected file.
void DocumentFolderPanel::checkUsable() const {
    if (!m_refusal.isEmpty())
        throw DbError(m_refusal);
    ContractorFolder::checkOwner(m_folder, m_owner);
}

void DocumentFolderPanel::makeFolder(const QString &folder) const {
    // The parent of the contractor's folder: `/srv/rodo/12` gives `/srv/rodo`. It must be tested
    // before create, which would make the missing parent as well.
    const QString shared = QFileInfo(folder).absolutePath();
    if (m_onShare && !QFileInfo(shared).isDir()) {
        throw DbError(QStringLiteral("Folder dokumentów kontrahentów %1 jest niedostępny: nie "
                                     "istnieje albo udział sieciowy nie jest podłączony. "
                                     "Podłącz udział (lub popraw wpis rodo= w sekcji [dane] "
                                     "pliku kompendor.ini) i spróbuj ponownie.")
                          .arg(QDir::toNativeSeparators(shared)));
    }
    // The mark is written with m_owner, so showFolder stores the owner before it calls this.
    ContractorFolder::create(folder, m_owner);
}

void DocumentFolderPanel::btnDodajRodoClick() {
    // A copy, so that the file goes into the folder of the click even if showFolder changes
    // m_folder while the file dialog is open.
    const QString folder = m_folder;
    if (folder.isEmpty())
        return;
    checkUsable();
    // Done before the dialog, so that an unreachable share is reported before the user picks a
    // file. Cancelling the dialog leaves the folder made.
    makeFolder(folder);
    const QString source = m_chooseFile(this);
    if (source.isEmpty())
        return;
    const QString name = ContractorFolder::copyInto(source, folder);
    // The list must be read again before the new name can be found in it. `create` is false
    // because makeFolder has already run.
    showFolder(folder, false, m_owner);
    const QList<QListWidgetItem *> added = FileListBox1->findItems(name, Qt::MatchExactly);
    if (!added.isEmpty())
        FileListBox1->setCurrentItem(added.first());
}

void DocumentFolderPanel::btnUsunRodoClick() {
    // The name is taken as bytes because one that is not valid UTF-8 would not survive the
    // conversion to QString.
    const QByteArray name = FileListBox1->selectedEncodedName();
    if (name.isEmpty())
        return;
    checkUsable();
    // This may rename the file on disk, so it waits for the ownership check. The path it returns
    // is used for every later step, including the one the undo restores to.
    const QString path = ContractorFolder::usablePath(m_folder, name);
    ContractorFolder::checkFileInside(path);
    // A folder the user may not change: no trash can help, the deletion says why.
    QString inTrash;
    if (!QFileInfo(m_folder).isWritable()) {
        ContractorFolder::deleteFile(path);
    } else {
        try {
            inTrash = Trash::moveToTrash(path);
        } catch (const DbError &error) {
            // "No" is the default button, so a hasty Enter deletes nothing. Any answer but "Yes"
            // leaves both the file and its row.
            const QMessageBox::StandardButton answer = QMessageBox::question(
                this, Command::title(),
                error.message() + QStringLiteral("\n\nUsunąć go na stałe? Tego nie da się cofnąć."),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
            ContractorFolder::deleteFile(path);
        }
    }
    // Reached only once the file has left the folder, because each failure above throws or
    // returns. inTrash is still empty after a deletion for good, and then no undo is offered.
    FileListBox1->removeSelected();
    if (!inTrash.isEmpty())
        emit fileTrashed(path, inTrash);
}
