#include "ContractorFixture.h"

#include "tests/common/DatabaseFiles.h"
#include "ui/UndoBar.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using namespace fixture;

// "Usuń" on a contractor and on a file of its document folder, and "Cofnij" bringing either
// back: the row with its key and values, the file out of the trash.
class ContractorUndoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void contractorComesBack_data();
    void contractorComesBack();
    void fileComesBackFromTheTrash();
    void fileIsNotRestoredOverAnother();
    void fileIsNotRestoredThroughALink();

private:
    // A home whose trash the deletions go to.
    QTemporaryDir m_home;
    QString trash(const QString &path) const {
        return m_home.filePath(QStringLiteral("share/Trash/") + path);
    }
    void trashB(Contractors &c);
};

void ContractorUndoTest::initTestCase() {
    QDir(m_home.path()).mkpath(QStringLiteral("share"));
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("share")).toUtf8());
}

void ContractorUndoTest::contractorComesBack_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Usuń") << false;
    QTest::newRow("Ctrl+Delete, without a question") << true;
}

void ContractorUndoTest::contractorComesBack() {
    QFETCH(bool, byKey);
    Contractors c;
    c.click(1);
    const auto before = dbfiles::dump(c.file);
    if (byKey) {
        c.contractors->DBGrid6->setFocus();
        QTest::keyClick(c.contractors->DBGrid6, Qt::Key_Delete, Qt::ControlModifier);
    } else {
        c.contractors->btnUsunKontr->click();
    }
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(dm->qkontr->recordCount(), 2);
    UndoBar *bar = c.contractors->undoBar();
    QCOMPARE(bar->labelUsunieto->text(), QStringLiteral("Usunięto: Beta sp. z o.o."));
    bar->btnCofnij->click();
    QCOMPARE(dbfiles::dump(c.file), before);
    QCOMPARE(c.currentId(), 1);
    QCOMPARE(c.panel->folder(), c.folderOf(1));
}

void ContractorUndoTest::trashB(Contractors &c) {
    c.click(1);
    writeFile(c.folderOf(1) + QStringLiteral("/a.pdf"));
    writeFile(c.folderOf(1) + QStringLiteral("/b.pdf"), "treść b");
    c.click(1);
    c.list->setCurrentRow(1);
    c.panel->btnUsunRodo->click();
    QCOMPARE(names(c.list), QStringList{QStringLiteral("a.pdf")});
}

void ContractorUndoTest::fileComesBackFromTheTrash() {
    Contractors c;
    trashB(c);
    UndoBar *bar = c.contractors->undoBar();
    QCOMPARE(bar->labelUsunieto->text(), QStringLiteral("Usunięto: b.pdf"));
    QVERIFY(QFileInfo::exists(trash(QStringLiteral("info/b.pdf.trashinfo"))));
    // Another contractor's row is clicked and the first one's again: only moves.
    c.click(2);
    c.click(1);
    bar->btnCofnij->click();
    QCOMPARE(dbfiles::readText(c.folderOf(1) + QStringLiteral("/b.pdf")),
             QStringLiteral("treść b"));
    QVERIFY(!QFileInfo::exists(trash(QStringLiteral("files/b.pdf"))));
    QVERIFY(!QFileInfo::exists(trash(QStringLiteral("info/b.pdf.trashinfo"))));
    QCOMPARE(names(c.list), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    QCOMPARE(c.list->currentItem()->text(), QStringLiteral("b.pdf"));
}

// A new file of the same name came meanwhile: it stays, and so does the one in the trash.
void ContractorUndoTest::fileIsNotRestoredOverAnother() {
    Contractors c;
    trashB(c);
    writeFile(c.folderOf(1) + QStringLiteral("/b.pdf"), "nowy");
    Seen seen;
    answerMessage(&seen);
    c.contractors->undoBar()->btnCofnij->click();
    QCOMPARE(seen.text,
             QStringLiteral("Nie udało się przywrócić pliku „b.pdf”: w folderze jest już "
                            "plik o tej nazwie."));
    QCOMPARE(dbfiles::readText(c.folderOf(1) + QStringLiteral("/b.pdf")), QStringLiteral("nowy"));
    QCOMPARE(dbfiles::readText(trash(QStringLiteral("files/b.pdf"))), QStringLiteral("treść b"));
    QVERIFY(QFileInfo::exists(trash(QStringLiteral("info/b.pdf.trashinfo"))));
}

// The contractor's folder was replaced by a link meanwhile: nothing is written where it points.
void ContractorUndoTest::fileIsNotRestoredThroughALink() {
    Contractors c;
    trashB(c);
    const QString folder = c.folderOf(1);
    const QString elsewhere = folder + QStringLiteral("-gdzie-indziej");
    QVERIFY(QDir().rename(folder, elsewhere));
    QVERIFY(QFile::link(elsewhere, folder));
    Seen seen;
    answerMessage(&seen);
    c.contractors->undoBar()->btnCofnij->click();
    QVERIFY2(seen.text.contains(QStringLiteral("jest teraz dowiązaniem")), qPrintable(seen.text));
    QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/b.pdf")));
    QCOMPARE(dbfiles::readText(trash(QStringLiteral("files/b.pdf"))), QStringLiteral("treść b"));
}

QTEST_MAIN(ContractorUndoTest)
#include "ContractorUndoTest.moc"
