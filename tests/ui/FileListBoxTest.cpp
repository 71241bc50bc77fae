#include "UiFixture.h"

#include "data/DbError.h"
#include "ui/FileListBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class FileListBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinPolishLocale(); }

    void listsFilesSortedWithoutCase();
    void readsOnlyWhenPointed();
    void missingFolderFails();
    void selectionAndRemoval();
    void startsOnTheWorkingFolder();

private:
    static void touch(const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    static QStringList names(const FileListBox &list) {
        QStringList result;
        for (int row = 0; row < list.count(); ++row)
            result << list.item(row)->text();
        return result;
    }
};

void FileListBoxTest::listsFilesSortedWithoutCase() {
    QTemporaryDir dir;
    for (const char *name : {"umowa.pdf", "Zgoda.docx", "ankieta.odt", "Łódź.txt", "Bilans.xls",
                             ".ukryty", "b.txt", ".znacznik"})
        touch(dir.filePath(QString::fromUtf8(name)));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("podfolder")));
    FileListBox list;
    // Hidden files are listed, all but the one name left out.
    list.setIgnoredName(QStringLiteral(".znacznik"));
    list.setDirectory(dir.path());
    QCOMPARE(list.directory(), dir.path());
    QCOMPARE(names(list), (QStringList{QStringLiteral(".ukryty"), QStringLiteral("ankieta.odt"),
                                       QStringLiteral("b.txt"), QStringLiteral("Bilans.xls"),
                                       QStringLiteral("Łódź.txt"), QStringLiteral("umowa.pdf"),
                                       QStringLiteral("Zgoda.docx")}));
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
}

void FileListBoxTest::readsOnlyWhenPointed() {
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a.txt")));
    FileListBox list;
    list.setDirectory(dir.path());
    touch(dir.filePath(QStringLiteral("b.txt")));
    QCOMPARE(list.count(), 1);
    list.setDirectory(dir.path());
    QCOMPARE(list.count(), 2);
    QFile::remove(dir.filePath(QStringLiteral("a.txt")));
    list.refresh();
    QCOMPARE(names(list), QStringList{QStringLiteral("b.txt")});
}

void FileListBoxTest::missingFolderFails() {
    QTemporaryDir dir;
    FileListBox list;
    const QString missing = dir.filePath(QStringLiteral("rodo/7"));
    QString message;
    try {
        list.setDirectory(missing);
    } catch (const DbError &error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("Nie ma folderu %1 albo nie jest to folder. Sprawdź, czy masz "
                                     "prawo zapisu w folderze %2, i spróbuj jeszcze raz.")
                          .arg(missing, dir.filePath(QStringLiteral("rodo"))));
    QCOMPARE(list.directory(), missing);
    QCOMPARE(list.count(), 0);
}

void FileListBoxTest::selectionAndRemoval() {
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a.txt")));
    touch(dir.filePath(QStringLiteral("b.txt")));
    FileListBox list;
    list.setDirectory(dir.path());
    QCOMPARE(list.selectedFileName(), QString());
    QCOMPARE(list.selectedFilePath(), QString());
    list.removeSelected();
    QCOMPARE(list.count(), 2);

    list.item(1)->setSelected(true);
    QCOMPARE(list.selectedFileName(), QStringLiteral("b.txt"));
    QCOMPARE(list.selectedFilePath(), dir.filePath(QStringLiteral("b.txt")));
    list.removeSelected();
    QCOMPARE(names(list), QStringList{QStringLiteral("a.txt")});
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("b.txt"))));
}

void FileListBoxTest::startsOnTheWorkingFolder() {
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("tree.txt")));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    FileListBox list;
    QDir::setCurrent(before);
    QCOMPARE(QDir(list.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    QCOMPARE(names(list), QStringList{QStringLiteral("tree.txt")});
}

QTEST_MAIN(FileListBoxTest)
#include "FileListBoxTest.moc"
