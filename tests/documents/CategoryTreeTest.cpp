#include "documents/CategoryTree.h"
#include "data/DbError.h"
#include "documents/CategoryTreeWidget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// The tree written one node a line, a child indented by two spaces under its parent, so that a
// test row can state the whole shape of the tree.
QString dumpItem(const QTreeWidgetItem *item, int depth) {
    QString text = QString(depth * 2, u' ') + u'[' + item->text(0) + QStringLiteral("]\n");
    for (int i = 0; i < item->childCount(); ++i)
        text += dumpItem(item->child(i), depth + 1);
    return text;
}

QString dump(const QTreeWidget &tree) {
    QString text;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        text += dumpItem(tree.topLevelItem(i), 0);
    return text;
}

QByteArray utf16(const QString &text, bool bigEndian) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

} // namespace

class CategoryTreeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }

    void reading_data();
    void reading();
    void levelError_data();
    void levelError();
    void loadingReplacesTheTree();
    void captionsAreEditable();
    void fileIsReadFromItsPath();
    void missingFile();
    void unreadableFile();
    void connectingLines();
};

void CategoryTreeTest::reading_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tree");

    const QString example = QStringLiteral("[A]\n  [A1]\n    [A1a]\n  [A2]\n[B]\n");
    QTest::newRow("tabs give levels") << QByteArray("A\n\tA1\n\t\tA1a\n\tA2\nB") << example;
    QTest::newRow("one tab and one space are two levels")
        << QByteArray("A\n\tA1\n \tA1a\n\tA2\nB") << example;
    QTest::newRow("a space is a level") << QByteArray("A\n A1\n  A1a\n A2\nB") << example;
    QTest::newRow("a shallower line closes as many levels as needed")
        << QByteArray("A\n\tA1\n\t\tA1a\nB") << QStringLiteral("[A]\n  [A1]\n    [A1a]\n[B]\n");
    QTest::newRow("an indented first line is a top-level node")
        << QByteArray("\t\tA\n\tA1\n\tA2") << QStringLiteral("[A]\n  [A1]\n  [A2]\n");

    QTest::newRow("CR LF") << QByteArray("A\r\n\tA1\r\nB\r\n")
                           << QStringLiteral("[A]\n  [A1]\n[B]\n");
    QTest::newRow("lone CR") << QByteArray("A\r\tA1\rB") << QStringLiteral("[A]\n  [A1]\n[B]\n");
    QTest::newRow("LF CR is two line ends")
        << QByteArray("A\n\rB") << QStringLiteral("[A]\n[]\n[B]\n");
    QTest::newRow("two line ends at the end give an empty node")
        << QByteArray("A\n\n") << QStringLiteral("[A]\n[]\n");
    QTest::newRow("an empty line is a top-level node")
        << QByteArray("A\n\tA1\n\n\tB1") << QStringLiteral("[A]\n  [A1]\n[]\n  [B1]\n");
    QTest::newRow("a line of blanks only is a node at its level")
        << QByteArray("A\n\tA1\n\t \nB") << QStringLiteral("[A]\n  [A1]\n    []\n[B]\n");
    QTest::newRow("NUL ends the text")
        << QByteArray("A\nB\0\nC", 7) << QStringLiteral("[A]\n[B]\n");
    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("only a UTF-8 mark") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("captions keep trailing blanks and inner tabs")
        << QByteArray("Akta \t\n\tKadry  ") << QStringLiteral("[Akta \t]\n  [Kadry  ]\n");

    const QString polish = QStringLiteral("Szkolenia okresowe\n\tPracownicy biurowi – żółć\n"
                                          "Państwowa Inspekcja Pracy\n");
    const QString polishTree =
        QStringLiteral("[Szkolenia okresowe]\n  [Pracownicy biurowi – żółć]\n"
                       "[Państwowa Inspekcja Pracy]\n");
    QTest::newRow("Windows-1250 without a mark")
        << QByteArray("Szkolenia okresowe\n\tPracownicy biurowi \x96 \xBF\xF3\xB3\xE6\n"
                      "Pa\xF1stwowa Inspekcja Pracy\n")
        << polishTree;
    QTest::newRow("UTF-8 with a mark")
        << QByteArray("\xEF\xBB\xBF") + polish.toUtf8() << polishTree;
    QTest::newRow("UTF-8 without a mark is read as Windows-1250")
        << QByteArray("\xC5\xBC") << QStringLiteral("[ĹĽ]\n");
    QTest::newRow("UTF-16 little-endian")
        << QByteArray("\xFF\xFE") + utf16(polish, false) << polishTree;
    QTest::newRow("UTF-16 big-endian")
        << QByteArray("\xFE\xFF") + utf16(polish, true) << polishTree;
    QTest::newRow("UTF-16 NUL ends the text")
        << QByteArray("\xFF\xFE") + utf16(QStringLiteral("A\nB"), false) + QByteArray("\0\0C\0", 4)
        << QStringLiteral("[A]\n[B]\n");
    QTest::newRow("the UTF-8 mark is tested before the UTF-16 marks")
        << QByteArray("\xEF\xBB\xBF\xFF\xFE") << QStringLiteral("[\uFFFD\uFFFD]\n");
}

void CategoryTreeTest::reading() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tree);
    QTreeWidget widget;
    try {
        loadCategoryTreeFromBytes(&widget, bytes);
    } catch (const DbError &error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(dump(widget), tree);
}

void CategoryTreeTest::levelError_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kept");

    QTest::newRow("two levels deeper")
        << QByteArray("A\n\tA1\n\t\t\tA1a\n\tA2")
        << QStringLiteral("Invalid level (3) for item \"A1a\"") << QStringLiteral("[A]\n  [A1]\n");
    QTest::newRow("two spaces per level fail at the first indented line")
        << QByteArray("A\n  A1\n    A1a") << QStringLiteral("Invalid level (2) for item \"A1\"")
        << QStringLiteral("[A]\n");
    QTest::newRow("an indented first line has depth 0")
        << QByteArray("\t\tA\n\t\tA1") << QStringLiteral("Invalid level (2) for item \"A1\"")
        << QStringLiteral("[A]\n");
    QTest::newRow("caption in Polish, placeholders in the caption kept")
        << QByteArray("Kadry\n\t\t\xAF\xF3\xB3w %1 %s")
        << QStringLiteral("Invalid level (2) for item \"Żółw %1 %s\"")
        << QStringLiteral("[Kadry]\n");
}

void CategoryTreeTest::levelError() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    QTreeWidget widget;
    try {
        loadCategoryTreeFromBytes(&widget, bytes);
        QFAIL("the level error was not raised");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(dump(widget), kept);
}

void CategoryTreeTest::loadingReplacesTheTree() {
    QTreeWidget widget;
    loadCategoryTreeFromBytes(&widget, QByteArray("Stary\n\tWęzeł"));
    loadCategoryTreeFromBytes(&widget, QByteArray("Nowy"));
    QCOMPARE(dump(widget), QStringLiteral("[Nowy]\n"));
}

void CategoryTreeTest::captionsAreEditable() {
    QTreeWidget widget;
    loadCategoryTreeFromBytes(&widget, QByteArray("A\n\tA1"));
    QVERIFY(widget.topLevelItem(0)->flags() & Qt::ItemIsEditable);
    QVERIFY(widget.topLevelItem(0)->child(0)->flags() & Qt::ItemIsEditable);
}

void CategoryTreeTest::fileIsReadFromItsPath() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("tree.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Kadry\r\n\tUmowy\r\n");
    file.close();
    QTreeWidget widget;
    loadCategoryTree(&widget, file.fileName());
    QCOMPARE(dump(widget), QStringLiteral("[Kadry]\n  [Umowy]\n"));
}

void CategoryTreeTest::missingFile() {
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    QTreeWidget widget;
    loadCategoryTreeFromBytes(&widget, QByteArray("Stary"));
    QString message;
    try {
        loadCategoryTree(&widget, QStringLiteral("treekompdinst.txt"));
    } catch (const DbError &error) {
        message = error.message();
    }
    QDir::setCurrent(previous);
    const QString path = QDir(folder.path()).absoluteFilePath(QStringLiteral("treekompdinst.txt"));
    QCOMPARE(message,
             QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path));
    QCOMPARE(widget.topLevelItemCount(), 0);
}

void CategoryTreeTest::unreadableFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("treekompdinst.txt"));
    QVERIFY(QDir().mkdir(path));
    QTreeWidget widget;
    QString message;
    try {
        loadCategoryTree(&widget, path);
    } catch (const DbError &error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(path)),
             qPrintable(message));
    QVERIFY(message.size() > path.size() + 21);
}

// Lines join each node to its parent and to its next sibling; a node with children has a box.
void CategoryTreeTest::connectingLines() {
    CategoryTreeWidget tree;
    loadCategoryTreeFromBytes(&tree, QByteArray("A\n\tA1\n\tA2\nB\n"));
    tree.expandAll();
    tree.resize(300, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QImage image = tree.viewport()->grab().toImage();
    const QColor background = tree.palette().color(QPalette::Base);
    // Dotted lines: one pixel of the nine around the point is enough.
    const auto drawn = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (image.pixelColor(x + dx, y + dy) != background)
                    return true;
            }
        }
        return false;
    };
    const int step = tree.indentation();
    QTreeWidgetItem *a = tree.topLevelItem(0);
    const QRect a1 = tree.visualItemRect(a->child(0));
    const QRect a2 = tree.visualItemRect(a->child(1));
    const QRect b = tree.visualItemRect(tree.topLevelItem(1));

    QVERIFY(!drawn(step / 2, 1));                      // nothing above the first node
    QVERIFY(drawn(step / 2, a1.center().y()));         // A's line down to B, past A1
    QVERIFY(drawn(step + step / 2, a1.bottom() - 1));  // A1's line on to A2
    QVERIFY(drawn(2 * step - 3, a2.center().y()));     // A2's connector
    QVERIFY(!drawn(step + step / 2, a2.bottom() - 2)); // A2 is A's last child
    QVERIFY(!drawn(step / 2, b.bottom() - 2));         // B is the last node

    // A's box: a minus while open, a plus once closed.
    const int middle = tree.visualItemRect(a).center().y();
    QVERIFY(drawn(step / 2 - 4, middle));
    QCOMPARE(image.pixelColor(step / 2, middle - 1), background);
    tree.collapseItem(a);
    QTRY_VERIFY(tree.viewport()->grab().toImage().pixelColor(step / 2, middle - 1) != background);
}

QTEST_MAIN(CategoryTreeTest)
#include "CategoryTreeTest.moc"
