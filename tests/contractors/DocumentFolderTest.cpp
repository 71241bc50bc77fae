#include "ContractorFixture.h"

#include "contractors/ContractorFolder.h"
#include "data/DbError.h"
#include "ui/DbEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace fixture;

// The contractor's document folder: the panel following the current contractor, copying a file
// in with its errors, and deleting to the trash.
class DocumentFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsOnNoFolder();
    void clickMakesTheFolder();
    void folderPathTooLong();
    void panelFollowsTheCurrentContractor();
    void addShowsTheFileAtOnce();
    void copyErrors_data();
    void copyErrors();
    void nameCannotLeaveTheFolder_data();
    void nameCannotLeaveTheFolder();
    void deleteGoesToTheTrash();
    void failedDeletionKeepsTheEntry();
    void addStartsInTheDocumentsFolder_data();
    void addStartsInTheDocumentsFolder();
    void doubleClickOpensTheFile();

private:
    // Files to copy from, and a home whose trash the deletions go to.
    QTemporaryDir m_outside;
    QString source(const QString &name) const {
        return name.startsWith(u'/') ? name : m_outside.filePath(name);
    }
};

void DocumentFolderTest::initTestCase() {
    QDir(m_outside.path()).mkpath(QStringLiteral("home/share"));
    QDir(m_outside.path()).mkpath(QStringLiteral("src/sub"));
    qputenv("HOME", m_outside.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_HOME", m_outside.filePath(QStringLiteral("home/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_outside.filePath(QStringLiteral("home/config")).toUtf8());
    writeFile(source(QStringLiteral("src/Umowa RODO.pdf")), "umowa");
    // The desktop's opener stands in as a script that records what it was asked to open.
    QDir(m_outside.path()).mkpath(QStringLiteral("bin"));
    const QString opener = source(QStringLiteral("bin/xdg-open"));
    writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", source(QStringLiteral("bin")).toLocal8Bit() + ':' + qgetenv("PATH"));
}

// Before any contractor is current the panel lists nothing, not the working folder.
void DocumentFolderTest::startsOnNoFolder() {
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_outside.filePath(QStringLiteral("src")));
    DocumentFolderPanel panel;
    QDir::setCurrent(before);
    QCOMPARE(panel.folder(), QString());
    QCOMPARE(panel.FileListBox1->count(), 0);
    panel.FileListBox1->setCurrentRow(0);
    panel.btnUsunRodo->click();
    QVERIFY(QFile::exists(source(QStringLiteral("src/Umowa RODO.pdf"))));
}

void DocumentFolderTest::clickMakesTheFolder() {
    Contractors c;
    QVERIFY(!QFileInfo::exists(c.programFolder() + QStringLiteral("/rodo")));
    c.click(2);
    QCOMPARE(c.currentId(), 2);
    QVERIFY(QFileInfo(c.folderOf(2)).isDir());
    QCOMPARE(c.panel->folder(), c.folderOf(2));
    QCOMPARE(c.list->count(), 0);
    // A click reads the folder again, so it shows what came by other means.
    writeFile(c.folderOf(2) + QStringLiteral("/faktura.pdf"));
    QCOMPARE(c.list->count(), 0);
    c.click(2);
    QCOMPARE(names(c.list), QStringList{QStringLiteral("faktura.pdf")});
}

// A folder the system refuses for its length is reported where it is made, and the list no
// longer shows the files of the folder before.
void DocumentFolderTest::folderPathTooLong() {
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/umowa.pdf"));
    c.click(1);
    QCOMPARE(c.list->count(), 1);
    const QString folder = ContractorFolder::path(c.programFolder() + u'/' + QString(300, u'x'), 1);
    QString message;
    try {
        c.panel->showFolder(folder, true);
    } catch (const DbError &error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("The specified path is too long"));
    QCOMPARE(c.list->count(), 0);
    c.panel->btnUsunRodo->click();
    QVERIFY(QFile::exists(c.folderOf(1) + QStringLiteral("/umowa.pdf")));
}

// The list shows the current contractor's folder however the contractor changes; a folder
// not made yet shows empty and is made only by a click or "Dodaj".
void DocumentFolderTest::panelFollowsTheCurrentContractor() {
    Contractors c;
    QDir(c.programFolder()).mkpath(QStringLiteral("rodo/3"));
    QDir(c.programFolder()).mkpath(QStringLiteral("rodo/1"));
    writeFile(c.folderOf(3) + QStringLiteral("/alfa.pdf"));
    writeFile(c.folderOf(1) + QStringLiteral("/beta.pdf"));
    c.panel->setFileChooser(
        [this](QWidget *) { return source(QStringLiteral("src/Umowa RODO.pdf")); });

    // Alfa (3), the first row, is current; the keyboard moves on from it.
    DbGrid *grid = c.contractors->DBGrid6;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(c.currentId(), 1);
    QCOMPARE(names(c.list), QStringList{QStringLiteral("beta.pdf")});
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(c.currentId(), 2);
    QCOMPARE(c.panel->folder(), c.folderOf(2));
    QCOMPARE(c.list->count(), 0);
    QVERIFY(!QFileInfo::exists(c.folderOf(2)));

    // "Usuń" in the panel acts on the folder shown, which is the current contractor's.
    QTest::keyClick(grid, Qt::Key_Up);
    c.list->setCurrentRow(0);
    c.panel->btnUsunRodo->click();
    QVERIFY(!QFileInfo::exists(c.folderOf(1) + QStringLiteral("/beta.pdf")));
    QVERIFY(QFileInfo::exists(c.folderOf(3) + QStringLiteral("/alfa.pdf")));

    // A move by code, then a deletion, which leaves the next contractor current.
    c.select(3);
    QCOMPARE(names(c.list), QStringList{QStringLiteral("alfa.pdf")});
    c.contractors->btnUsunKontr->click();
    QCOMPARE(c.currentId(), 1);
    QCOMPARE(c.panel->folder(), c.folderOf(1));

    // While a new contractor is being added there is no folder; once stored, its own.
    QString folderDuringDialog = QStringLiteral("unset");
    whenModal([&](QWidget *) {
        folderDuringDialog = c.panel->folder();
        typeText(dodajkontr->editNazwa, QStringLiteral("Omega"));
        dodajkontr->btnOk->click();
    });
    c.contractors->btnDodajKontr->click();
    QCOMPARE(folderDuringDialog, QString());
    QCOMPARE(c.currentId(), 4);
    QCOMPARE(c.panel->folder(), c.folderOf(4));
    QVERIFY(!QFileInfo::exists(c.folderOf(4)));
    c.panel->btnDodajRodo->click();
    QVERIFY(QFileInfo::exists(c.folderOf(4) + QStringLiteral("/Umowa RODO.pdf")));

    // "Anuluj" on a new one goes back to the contractor before it.
    whenModal([&](QWidget *) { dodajkontr->btnAnuluj->click(); });
    c.contractors->btnDodajKontr->click();
    QCOMPARE(c.panel->folder(), c.folderOf(4));
    QCOMPARE(names(c.list), QStringList{QStringLiteral("Umowa RODO.pdf")});
}

void DocumentFolderTest::addShowsTheFileAtOnce() {
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/zz.txt"));
    c.panel->setFileChooser([](QWidget *) { return QString(); });
    c.panel->btnDodajRodo->click();
    QCOMPARE(c.list->count(), 0);

    c.panel->setFileChooser(
        [this](QWidget *) { return source(QStringLiteral("src/Umowa RODO.pdf")); });
    c.panel->btnDodajRodo->click();
    QCOMPARE(names(c.list),
             (QStringList{QStringLiteral("Umowa RODO.pdf"), QStringLiteral("zz.txt")}));
    QCOMPARE(c.list->selectedFileName(), QStringLiteral("Umowa RODO.pdf"));
    QFile copy(c.folderOf(1) + QStringLiteral("/Umowa RODO.pdf"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("umowa"));
    QCOMPARE(QFileInfo(copy).lastModified(),
             QFileInfo(source(QStringLiteral("src/Umowa RODO.pdf"))).lastModified());
    QVERIFY(QFile::exists(source(QStringLiteral("src/Umowa RODO.pdf"))));
}

// Each failure names its cause and leaves the folder and the list as they were.
void DocumentFolderTest::copyErrors_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("message");
    QTest::newRow("name taken") << QStringLiteral("src/Umowa RODO.pdf")
                                << QStringLiteral("The specified file already exists.");
    QTest::newRow("gone") << QStringLiteral("src/usunięty.pdf")
                          << QStringLiteral("The specified file was not found.");
    QTest::newRow("too long") << QStringLiteral("src/") + QString(300, u'x')
                              << QStringLiteral("The specified path is too long.");
    QTest::newRow("not a file") << QStringLiteral("src/sub")
                                << QStringLiteral("The specified file was not found.");
    // A file that opens but cannot be read.
    QTest::newRow("copy fails") << QStringLiteral("/proc/self/mem")
                                << QString::fromLocal8Bit(std::strerror(EIO)) + u'.';
}

void DocumentFolderTest::copyErrors() {
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/Umowa RODO.pdf"), "ta sama nazwa");
    c.click(1);
    c.panel->setFileChooser([&](QWidget *) { return source(chosen); });
    Seen error;
    answerMessage(&error);
    c.panel->btnDodajRodo->click();
    QCOMPARE(error.text, message);
    QCOMPARE(error.title, QApplication::applicationDisplayName());
    QCOMPARE(QDir(c.folderOf(1)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Umowa RODO.pdf")});
    QFile kept(c.folderOf(1) + QStringLiteral("/Umowa RODO.pdf"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("ta sama nazwa"));
    QCOMPARE(names(c.list), QStringList{QStringLiteral("Umowa RODO.pdf")});
}

// Whatever path is chosen, a file lands only in the contractor's folder, under a plain name.
void DocumentFolderTest::nameCannotLeaveTheFolder_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("inFolder");
    QTest::newRow("through a parent") << QStringLiteral("src/sub/../Umowa RODO.pdf") << QString()
                                      << QStringList{QStringLiteral("Umowa RODO.pdf")};
    QTest::newRow("the parent itself")
        << QStringLiteral("src/sub/..") << QStringLiteral("The specified file was not found.")
        << QStringList{};
    QTest::newRow("a link out of the folder")
        << QStringLiteral("src/Umowa RODO.pdf")
        << QStringLiteral("The specified file already exists.") << QStringList{};
}

void DocumentFolderTest::nameCannotLeaveTheFolder() {
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    QFETCH(QStringList, inFolder);
    Contractors c;
    c.click(1);
    const QString outside = m_outside.filePath(QStringLiteral("stolen.pdf"));
    const bool linked = message.contains(QStringLiteral("exists"));
    if (linked)
        QVERIFY(QFile::link(outside, c.folderOf(1) + QStringLiteral("/Umowa RODO.pdf")));
    c.panel->setFileChooser([&](QWidget *) { return source(chosen); });
    Seen error;
    if (!message.isEmpty())
        answerMessage(&error);
    c.panel->btnDodajRodo->click();
    QCOMPARE(error.text, message);
    QVERIFY(!QFileInfo::exists(outside));
    QVERIFY(!QFileInfo::exists(c.programFolder() + QStringLiteral("/rodo/Umowa RODO.pdf")));
    QVERIFY(!QFileInfo::exists(c.programFolder() + QStringLiteral("/rodo/sub")));
    QCOMPARE(QDir(c.folderOf(1)).entryList(QDir::Files), inFolder);
}

void DocumentFolderTest::deleteGoesToTheTrash() {
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/a.pdf"));
    writeFile(c.folderOf(1) + QStringLiteral("/b.pdf"));
    c.click(1);
    c.panel->btnUsunRodo->click();
    QCOMPARE(c.list->count(), 2);

    c.list->setCurrentRow(1);
    c.panel->btnUsunRodo->click();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(names(c.list), QStringList{QStringLiteral("a.pdf")});
    QVERIFY(!QFileInfo::exists(c.folderOf(1) + QStringLiteral("/b.pdf")));
    QVERIFY(QFileInfo::exists(m_outside.filePath(QStringLiteral("home/share/Trash/files/b.pdf"))));
}

// A file that cannot be deleted keeps its entry, and the message names it. Root may delete
// anywhere, so as root the case runs again as the user nobody.
void DocumentFolderTest::failedDeletionKeepsTheEntry() {
    if (::geteuid() == 0) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("-platform"), QStringLiteral("offscreen"),
                     QStringLiteral("failedDeletionKeepsTheEntry")});
        if (!child.waitForStarted())
            QSKIP("running as root and setpriv is missing, so no user lacks the right to delete");
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        if (child.exitCode() == 126 || child.exitCode() == 127)
            QSKIP(qPrintable(QStringLiteral("running as root and nobody cannot run the test: ") +
                             QString::fromLocal8Bit(output)));
        QVERIFY2(child.exitCode() == 0, output.constData());
        return;
    }
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/umowa.pdf"));
    c.click(1);
    QVERIFY(QFile::setPermissions(c.folderOf(1), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    c.list->setCurrentRow(0);
    Seen error;
    answerMessage(&error);
    c.panel->btnUsunRodo->click();
    QFile::setPermissions(c.folderOf(1),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(error.text, QStringLiteral("Nie udało się usunąć pliku „umowa.pdf”: %1.")
                             .arg(QString::fromLocal8Bit(std::strerror(EACCES))));
    QCOMPARE(names(c.list), QStringList{QStringLiteral("umowa.pdf")});
    QVERIFY(QFileInfo::exists(c.folderOf(1) + QStringLiteral("/umowa.pdf")));
}

// "Dodaj" looks for the file to copy in where the user keeps documents, not in the program's
// folder or wherever the program was started.
void DocumentFolderTest::addStartsInTheDocumentsFolder_data() {
    QTest::addColumn<bool>("hasDocuments");
    QTest::newRow("Documents folder") << true;
    QTest::newRow("no Documents folder: home") << false;
}

void DocumentFolderTest::addStartsInTheDocumentsFolder() {
    QFETCH(bool, hasDocuments);
    const QString documents = source(QStringLiteral("home/Documents"));
    if (hasDocuments)
        QDir().mkpath(documents);
    else
        QDir(documents).removeRecursively();
    Contractors c;
    c.click(1);
    DocumentFolderPanel panel;
    panel.showFolder(c.folderOf(1), true);
    QString shown;
    ModalWatch::instance().expect(ModalWatch::Kind::Dialog, [&shown](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    panel.btnDodajRodo->click();
    QCOMPARE(shown, hasDocuments ? documents : source(QStringLiteral("home")));
    QCOMPARE(QDir(c.folderOf(1)).entryList(QDir::Files), QStringList());
}

// A double click on a file of the list hands it to the desktop's opener.
void DocumentFolderTest::doubleClickOpensTheFile() {
    Contractors c;
    c.click(2);
    writeFile(c.folderOf(2) + QStringLiteral("/umowa.pdf"));
    c.click(2);
    QCOMPARE(c.list->count(), 1);
    const QString log = source(QStringLiteral("bin/xdg-open.log"));
    QFile::remove(log);
    QListWidgetItem *item = c.list->item(0);
    const QPoint centre = c.list->visualItemRect(item).center();
    QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(c.list->viewport(), Qt::LeftButton, {}, centre);
    const auto opened = [&log] {
        QFile written(log);
        return written.open(QIODevice::ReadOnly)
                   ? QUrl(QString::fromUtf8(written.readAll().trimmed())).toLocalFile()
                   : QString();
    };
    QTRY_COMPARE(opened(), c.folderOf(2) + QStringLiteral("/umowa.pdf"));
}

QTEST_MAIN(DocumentFolderTest)
#include "DocumentFolderTest.moc"
