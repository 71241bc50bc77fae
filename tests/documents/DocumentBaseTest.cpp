// Checks the staged document bases as the program will meet them: every row of the three
// document tables names a file that is really there, every source document is listed, every
// category a user can click lists at least one document, and every document is RTF.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

const QString stageDir = QStringLiteral(STAGE_DIR);
const QString sourceDir = QStringLiteral(DOCS_SOURCE_DIR);

struct Row {
    QString nazwa;
    QString patch;
};

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

Database openBase(const QString &base) {
    const QByteArray path = QFile::encodeName(stageDir + QStringLiteral("/db/") + base);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    Database handle(db, &sqlite3_close);
    if (rc != SQLITE_OK)
        qFatal("cannot open %s: %s", path.constData(), sqlite3_errmsg(db));
    return handle;
}

QList<Row> readRows(sqlite3 *db) {
    QList<Row> rows;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT nazwa, patch FROM dokumenty", -1, &stmt, nullptr) !=
        SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto text = [&](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
        };
        rows.append({text(0), text(1)});
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The category query the program runs: the text is bound, never spliced into the statement,
// and matched by SQLite's own LOWER and LIKE, which fold the letters A to Z only.
int countCategory(sqlite3 *db, const QString &text) {
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(
            db, "SELECT COUNT(*) FROM dokumenty WHERE LOWER(patch) LIKE '%' || ?1 || '%'", -1,
            &stmt, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return count;
}

struct TreeLine {
    int level;
    QString caption;
};

// Reads a tree file the way the program does for our files: UTF-8 after its mark, one node a
// line, every leading TAB or SPACE one level.
QList<TreeLine> readTree(const QString &fileName, QString *problem) {
    QFile file(stageDir + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return {};
    }
    QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        *problem = QStringLiteral("no UTF-8 byte-order mark");
        return {};
    }
    bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        *problem = QStringLiteral("not valid UTF-8");
        return {};
    }
    QList<TreeLine> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString line = raw[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == raw.size() - 1 && line.isEmpty())
            break; // the line end at the very end of the file adds no line
        int level = 0;
        while (level < line.size() &&
               (line[level] == QLatin1Char('\t') || line[level] == QLatin1Char(' ')))
            ++level;
        lines.append({level, line.mid(level)});
    }
    return lines;
}

} // namespace

class DocumentBaseTest : public QObject {
    Q_OBJECT

private slots:
    void rowsNameStagedFiles_data();
    void rowsNameStagedFiles();
    void everySourceIsListed_data();
    void everySourceIsListed();
    void treeFilesAreWellFormed_data();
    void treeFilesAreWellFormed();
    void everyCategoryListsDocuments_data();
    void everyCategoryListsDocuments();
    void documentsAreRtf();
};

void DocumentBaseTest::rowsNameStagedFiles_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("root");
    QTest::newRow("main base") << QStringLiteral("varnel.db") << QStringLiteral("druki");
    QTest::newRow("instruction base") << QStringLiteral("kompdinst.db") << QStringLiteral("dane");
    // The second base has no list and no root of its own; its rows name documents of the
    // main base, so they resolve below druki.
    QTest::newRow("second base") << QStringLiteral("brenvik.db") << QStringLiteral("druki");
}

void DocumentBaseTest::rowsNameStagedFiles() {
    QFETCH(QString, base);
    QFETCH(QString, root);
    const Database db = openBase(base);
    const QList<Row> rows = readRows(db.get());
    QVERIFY2(!rows.isEmpty(), qPrintable(base + QStringLiteral(" lists no document")));
    for (const Row &row : rows) {
        const QString where = row.patch + row.nazwa;
        // The program joins root, patch and nazwa as they stand, so patch must end in "\".
        QVERIFY2(row.patch.isEmpty() || row.patch.endsWith(QLatin1Char('\\')), qPrintable(where));
        QVERIFY2(!row.patch.contains(QLatin1Char('/')), qPrintable(where));
        QVERIFY2(row.nazwa.endsWith(QStringLiteral(".rtf")), qPrintable(where));
        QString relative = row.patch + row.nazwa;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = stageDir + QLatin1Char('/') + root + QLatin1Char('/') + relative;
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(QStringLiteral("missing ") + path));
    }
}

void DocumentBaseTest::everySourceIsListed_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("root");
    QTest::newRow("druki") << QStringLiteral("varnel.db") << QStringLiteral("druki");
    QTest::newRow("dane") << QStringLiteral("kompdinst.db") << QStringLiteral("dane");
}

void DocumentBaseTest::everySourceIsListed() {
    QFETCH(QString, base);
    QFETCH(QString, root);
    const Database db = openBase(base);
    QSet<QString> listed;
    for (const Row &row : readRows(db.get()))
        listed.insert(row.patch + row.nazwa);
    const QDir rootDir(sourceDir + QLatin1Char('/') + root);
    QDirIterator it(rootDir.path(), {QStringLiteral("*.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int sources = 0;
    while (it.hasNext()) {
        QString relative = rootDir.relativeFilePath(it.next());
        relative.chop(4);
        relative += QStringLiteral(".rtf");
        relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QVERIFY2(listed.contains(relative), qPrintable(relative + QStringLiteral(" has no row")));
        ++sources;
    }
    QCOMPARE(listed.size(), sources);
}

void DocumentBaseTest::treeFilesAreWellFormed_data() {
    QTest::addColumn<QString>("fileName");
    QTest::newRow("tree.txt") << QStringLiteral("tree.txt");
    QTest::newRow("treekompdinst.txt") << QStringLiteral("treekompdinst.txt");
}

void DocumentBaseTest::treeFilesAreWellFormed() {
    QFETCH(QString, fileName);
    QString problem;
    const QList<TreeLine> lines = readTree(fileName, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first().level, 0);
    int depth = 0;
    for (const TreeLine &line : lines) {
        // A line more than one level deeper than the node before it stops the loading.
        QVERIFY2(line.level <= depth + 1, qPrintable(line.caption));
        QVERIFY2(!line.caption.trimmed().isEmpty(), "empty caption");
        QCOMPARE(line.caption, line.caption.trimmed());
        depth = line.level;
    }
}

void DocumentBaseTest::everyCategoryListsDocuments_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("text");
    const struct {
        const char *file;
        const char *base;
    } trees[] = {{"tree.txt", "varnel.db"}, {"treekompdinst.txt", "kompdinst.db"}};
    for (const auto &tree : trees) {
        QString problem;
        for (const TreeLine &line : readTree(QString::fromLatin1(tree.file), &problem))
            QTest::addRow("%s: %s", tree.file, qPrintable(line.caption))
                << QString::fromLatin1(tree.base) << line.caption;
    }
    // The fixed category commands of the instruction base.
    for (const char *text :
         {"Państwowa Inspekcja Pracy", "BHP", "szkolenia", "Instrukcje BHP i PPOŻ"})
        QTest::addRow("command: %s", text)
            << QStringLiteral("kompdinst.db") << QString::fromUtf8(text);
}

void DocumentBaseTest::everyCategoryListsDocuments() {
    QFETCH(QString, base);
    QFETCH(QString, text);
    const Database db = openBase(base);
    QVERIFY2(countCategory(db.get(), text) > 0,
             qPrintable(text + QStringLiteral(" lists nothing")));
}

void DocumentBaseTest::documentsAreRtf() {
    int documents = 0;
    for (const char *root : {"druki", "dane"}) {
        QDirIterator it(stageDir + QLatin1Char('/') + QLatin1String(root),
                        {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QByteArray bytes = file.readAll();
            QVERIFY2(bytes.startsWith("{\\rtf1"), qPrintable(file.fileName()));
            // Everything beyond ASCII is escaped, so no reader has to guess an encoding.
            for (char c : bytes)
                QVERIFY2(static_cast<unsigned char>(c) < 0x80, qPrintable(file.fileName()));
            ++documents;
        }
    }
    QVERIFY(documents > 0);
}

QTEST_GUILESS_MAIN(DocumentBaseTest)
#include "DocumentBaseTest.moc"
