#include "ContractorFixture.h"

#include "tests/common/AsAnotherUser.h"

#include "contractors/ContractorFolder.h"
#include "data/DbError.h"
#include "ui/DbEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <cerrno>
#include <cstdio>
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
    void shareNotMountedIsNotMade();
    void panelFollowsTheCurrentContractor();
    void addShowsTheFileAtOnce();
    void copyErrors_data();
    void copyErrors();
    void nameCannotLeaveTheFolder_data();
    void nameCannotLeaveTheFolder();
    void deleteGoesToTheTrash();
    void trashIsMadeWhereMissing();
    void noTrashAsksBeforeDeleting_data();
    void noTrashAsksBeforeDeleting();
    void failedDeletionKeepsTheEntry();
    void folderNotTheContractorsIsRefused_data();
    void folderNotTheContractorsIsRefused();
    void renamedContractorKeepsItsFolder();
    void newContractorSkipsFoldersInUse();
    void linkedFileIsNotDeleted();
    void hiddenAndUndecodableNamesCanBeRemoved();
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

// A shared contractors' folder that is missing is a share not mounted: neither a click nor "Dodaj"
// makes it on this computer, where the others would never see the documents; mounted, it works.
void DocumentFolderTest::shareNotMountedIsNotMade() {
    Contractors c;
    c.contractors->setSharedFolder(true);
    const QString share = c.programFolder() + QStringLiteral("/rodo");
    bool chosen = false;
    c.panel->setFileChooser([this, &chosen](QWidget *) {
        chosen = true;
        return source(QStringLiteral("src/Umowa RODO.pdf"));
    });
    const QString expected =
        QStringLiteral("Folder dokumentów kontrahentów %1 jest niedostępny: nie istnieje albo "
                       "udział sieciowy nie jest podłączony. Podłącz udział (lub popraw wpis "
                       "rodo= w sekcji [dane] pliku kompendor.ini) i spróbuj ponownie.")
            .arg(share);
    Seen clicked;
    answerMessage(&clicked);
    c.click(1);
    QCOMPARE(clicked.text, expected);
    Seen added;
    answerMessage(&added);
    c.panel->btnDodajRodo->click();
    QCOMPARE(added.text, expected);
    QVERIFY(!chosen);
    QVERIFY(!QFileInfo::exists(share));

    QVERIFY(QDir().mkpath(share));
    c.click(1);
    QVERIFY(QFileInfo(c.folderOf(1)).isDir());
    c.panel->btnDodajRodo->click();
    QCOMPARE(names(c.list), QStringList{QStringLiteral("Umowa RODO.pdf")});
}

// A folder the system refuses for its length is reported where it is made, and the list no
// longer shows the files of the folder before.
void DocumentFolderTest::folderPathTooLong() {
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/umowa.pdf"));
    c.click(1);
    QCOMPARE(c.list->count(), 1);
    const QString folder = ContractorFolder::path(
        c.programFolder() + u'/' + QString(300, u'x') + QStringLiteral("/rodo"), 1);
    QString message;
    try {
        c.panel->showFolder(folder, true, QStringLiteral("Beta sp. z o.o."));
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
    // A file that opens but cannot be read: the system's text, with the file and the folder.
    QTest::newRow("copy fails")
        << QStringLiteral("/proc/self/mem")
        << QStringLiteral("Nie udało się skopiować pliku /proc/self/mem do folderu %1: %2. "
                          "Sprawdź, czy plik da się odczytać, czy masz prawo zapisu w folderze i "
                          "czy na dysku jest wolne miejsce.")
               .arg(QStringLiteral("%1"), QString::fromLocal8Bit(std::strerror(EIO)));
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
    QCOMPARE(error.text,
             message.contains(QStringLiteral("%1")) ? message.arg(c.folderOf(1)) : message);
    QCOMPARE(error.title, QApplication::applicationDisplayName());
    QCOMPARE(QDir(c.folderOf(1)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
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
        runAsNobody("failedDeletionKeepsTheEntry");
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
    QCOMPARE(error.text, QStringLiteral("Nie udało się usunąć pliku „umowa.pdf”: %1. Sprawdź, czy "
                                        "masz prawo zapisu w folderze %2 i czy plik nie jest "
                                        "otwarty w innym programie.")
                             .arg(QString::fromLocal8Bit(std::strerror(EACCES)), c.folderOf(1)));
    QCOMPARE(names(c.list), QStringList{QStringLiteral("umowa.pdf")});
    QVERIFY(QFileInfo::exists(c.folderOf(1) + QStringLiteral("/umowa.pdf")));
}

// With no data folder of the user's yet, the trash is made there, with its parents; nothing
// lands in the working folder.
void DocumentFolderTest::trashIsMadeWhereMissing() {
    const QString dataHome = m_outside.filePath(QStringLiteral("nowy/dom/share"));
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    const QString before = QDir::currentPath();
    QTemporaryDir working;
    QDir::setCurrent(working.path());
    {
        Contractors c;
        c.click(1);
        writeFile(c.folderOf(1) + QStringLiteral("/a.pdf"));
        c.click(1);
        c.list->setCurrentRow(0);
        c.panel->btnUsunRodo->click();
        QCOMPARE(c.list->count(), 0);
        QVERIFY(!QFileInfo::exists(c.folderOf(1) + QStringLiteral("/a.pdf")));
    }
    QDir::setCurrent(before);
    qputenv("XDG_DATA_HOME", m_outside.filePath(QStringLiteral("home/share")).toUtf8());
    QVERIFY(QFileInfo::exists(dataHome + QStringLiteral("/Trash/files/a.pdf")));
    QVERIFY(QFileInfo::exists(dataHome + QStringLiteral("/Trash/info/a.pdf.trashinfo")));
    QCOMPARE(QDir(working.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

// Where no trash can be made, "Usuń" says so and deletes for good only when told to.
void DocumentFolderTest::noTrashAsksBeforeDeleting_data() {
    QTest::addColumn<bool>("agree");
    QTest::newRow("keep") << false;
    QTest::newRow("delete for good") << true;
}

void DocumentFolderTest::noTrashAsksBeforeDeleting() {
    QFETCH(bool, agree);
    // A data folder below a file: no folder can be made there.
    const QString blocked = m_outside.filePath(QStringLiteral("zablokowany"));
    writeFile(blocked);
    qputenv("XDG_DATA_HOME", (blocked + QStringLiteral("/share")).toUtf8());
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/a.pdf"));
    c.click(1);
    c.list->setCurrentRow(0);
    Seen question;
    answerMessage(&question, agree ? QMessageBox::Yes : QMessageBox::No);
    c.panel->btnUsunRodo->click();
    qputenv("XDG_DATA_HOME", m_outside.filePath(QStringLiteral("home/share")).toUtf8());
    QCOMPARE(question.text,
             QStringLiteral("Nie można przenieść pliku „a.pdf” do kosza: nie można założyć kosza w "
                            "folderze %1/share/Trash.\n\nUsunąć go na stałe? Tego nie da się "
                            "cofnąć.")
                 .arg(blocked));
    QCOMPARE(QFileInfo::exists(c.folderOf(1) + QStringLiteral("/a.pdf")), !agree);
    QCOMPARE(c.list->count(), agree ? 0 : 1);
}

// The list shows a folder only when it is the contractor's own: not a link out of the contractor
// folders, not a file, not one made for another firm. One message names the folder; the list
// stays empty and "Dodaj" writes nothing there.
void DocumentFolderTest::folderNotTheContractorsIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("link out of the folders")
        << "link"
        << "Folder dokumentów kontrahenta %1 prowadzi poza folder %2 (do %3). Program z niego nie "
           "korzysta: usuń to dowiązanie, a program założy zwykły folder.";
    QTest::newRow("a file in its place")
        << "file"
        << "%1 jest plikiem, a nie folderem dokumentów kontrahenta. Zmień nazwę tego pliku albo "
           "przenieś go w inne miejsce; program założy folder przy następnym kliknięciu "
           "kontrahenta.";
    QTest::newRow("made for another firm")
        << "other"
        << "Folder %1 założono dla kontrahenta „Delta”, nie dla „Beta sp. z o.o.”. Program go nie "
           "pokazuje. Przenieś jego pliki w inne miejsce i usuń folder; program założy wtedy nowy, "
           "pusty folder.";
}

void DocumentFolderTest::folderNotTheContractorsIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Contractors c;
    const QString elsewhere = m_outside.filePath(QStringLiteral("inna-firma-") + kind);
    QDir().mkpath(elsewhere);
    writeFile(elsewhere + QStringLiteral("/cudzy.pdf"));
    QDir(c.programFolder()).mkpath(QStringLiteral("rodo"));
    if (kind == QStringLiteral("link")) {
        QVERIFY(QFile::link(elsewhere, c.folderOf(1)));
    } else if (kind == QStringLiteral("file")) {
        writeFile(c.folderOf(1));
    } else {
        QDir().mkpath(c.folderOf(1));
        writeFile(c.folderOf(1) + QStringLiteral("/cudzy.pdf"));
        writeFile(c.folderOf(1) + QStringLiteral("/.kontrahent"),
                  "nazwa=Delta\nutworzono=2026-01-02T10:00:00\n");
    }
    c.panel->setFileChooser(
        [this](QWidget *) { return source(QStringLiteral("src/Umowa RODO.pdf")); });
    const QString expected = message.arg(c.folderOf(1), c.programFolder() + QStringLiteral("/rodo"),
                                         QFileInfo(elsewhere).canonicalFilePath());
    Seen shown;
    answerMessage(&shown);
    c.click(1);
    QCOMPARE(shown.text, expected);
    QCOMPARE(c.list->count(), 0);
    Seen refused;
    answerMessage(&refused);
    c.panel->btnDodajRodo->click();
    QCOMPARE(refused.text, expected);
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("cudzy.pdf")});
    QVERIFY(!QFileInfo::exists(c.folderOf(1) + QStringLiteral("/Umowa RODO.pdf")));
}

// A folder made for a contractor stays its own when the contractor is renamed.
void DocumentFolderTest::renamedContractorKeepsItsFolder() {
    Contractors c;
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/umowa.pdf"));
    whenModal([](QWidget *) {
        dodajkontr->editNazwa->selectAll();
        typeText(dodajkontr->editNazwa, QStringLiteral("Beta Nowa sp. z o.o."));
        dodajkontr->btnOk->click();
    });
    c.contractors->btnEdytujKontr->click();
    c.click(1);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(names(c.list), QStringList{QStringLiteral("umowa.pdf")});
}

// A folder already there under a new contractor's key belongs to an earlier contractor (an older
// copy of the file was restored): never shown as the new one's, even when it bears no mark.
void DocumentFolderTest::newContractorSkipsFoldersInUse() {
    Contractors c;
    QDir(c.programFolder()).mkpath(QStringLiteral("rodo/4"));
    writeFile(c.folderOf(4) + QStringLiteral("/cudza umowa.pdf"));
    whenModal([](QWidget *) {
        typeText(dodajkontr->editNazwa, QStringLiteral("Omega"));
        dodajkontr->btnOk->click();
    });
    c.contractors->btnDodajKontr->click();
    QCOMPARE(c.currentId(), 4);
    QCOMPARE(c.list->count(), 0);
    Seen shown;
    answerMessage(&shown);
    c.click(4);
    QCOMPARE(shown.text,
             QStringLiteral("Folder %1 istniał, zanim dodano kontrahenta „Omega”: założono go dla "
                            "wcześniejszego kontrahenta z tym samym numerem. Program go nie "
                            "pokazuje. Przenieś jego pliki w inne miejsce i usuń folder; program "
                            "założy wtedy nowy, pusty folder.")
                 .arg(c.folderOf(4)));
    QCOMPARE(c.list->count(), 0);
    QVERIFY(QFileInfo::exists(c.folderOf(4) + QStringLiteral("/cudza umowa.pdf")));

    // Once the old folder is moved away, the contractor gets a folder of its own.
    QVERIFY(QDir(c.folderOf(4)).removeRecursively());
    c.click(4);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(QFileInfo(c.folderOf(4)).isDir());
}

// A link in the folder to a file elsewhere is listed but never deleted through.
void DocumentFolderTest::linkedFileIsNotDeleted() {
    Contractors c;
    c.click(1);
    const QString target = m_outside.filePath(QStringLiteral("tajny.pdf"));
    writeFile(target);
    QVERIFY(QFile::link(target, c.folderOf(1) + QStringLiteral("/link.pdf")));
    c.click(1);
    c.list->setCurrentRow(0);
    Seen refused;
    answerMessage(&refused);
    c.panel->btnUsunRodo->click();
    QCOMPARE(refused.text, QStringLiteral("Plik %1/link.pdf jest dowiązaniem do %2 poza folderem "
                                          "kontrahenta; program go nie usuwa. Usuń to dowiązanie "
                                          "w menedżerze plików.")
                               .arg(c.folderOf(1), target));
    QVERIFY(QFileInfo::exists(target));
    QVERIFY(QFileInfo(c.folderOf(1) + QStringLiteral("/link.pdf")).isSymLink());
    QCOMPARE(names(c.list), QStringList{QStringLiteral("link.pdf")});
}

// Hidden files and names that are not UTF-8 are listed (undecodable bytes as \xNN), so they can
// be removed; the folder's own mark is not.
void DocumentFolderTest::hiddenAndUndecodableNamesCanBeRemoved() {
    Contractors c;
    c.click(1);
    const QByteArray folder = QFile::encodeName(c.folderOf(1));
    writeFile(c.folderOf(1) + QStringLiteral("/.ukryty.pdf"));
    const QByteArray latin2 = folder + "/umowa \xb3\xf3"
                                       "d\xbf.pdf";
    FILE *raw = std::fopen(latin2.constData(), "w");
    QVERIFY(raw);
    std::fclose(raw);
    c.click(1);
    QCOMPARE(names(c.list), (QStringList{QStringLiteral(".ukryty.pdf"),
                                         QStringLiteral("umowa \\xB3\\xF3d\\xBF.pdf")}));
    for (int i = 0; i < 2; ++i) {
        c.list->setCurrentRow(0);
        c.panel->btnUsunRodo->click();
        QVERIFY(!QApplication::activeModalWidget());
    }
    QCOMPARE(c.list->count(), 0);
    QCOMPARE(QDir(c.folderOf(1)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral(".kontrahent")});
    QVERIFY(QFileInfo::exists(
        m_outside.filePath(QStringLiteral("home/share/Trash/files/umowa \\xB3\\xF3d\\xBF.pdf"))));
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
    panel.showFolder(c.folderOf(1), true, QStringLiteral("Beta sp. z o.o."));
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
