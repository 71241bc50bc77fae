#include "ui/RecordUndo.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "tests/common/DatabaseFiles.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/RawSql.h"
#include "ui/UndoBar.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Firms listed by name (Alfa 1, Beta 2, Gamma 3) with values that no column kind writes back
// the same: a rounded REAL, a time of day in a date, a number in a text column, text in a
// number column, an empty text, bytes. Entries belong to a firm through IDF.
const char *script = R"sql(
CREATE TABLE firmy (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAZWA VARCHAR(50), KWOTA REAL,
  DATA DATE, KOD VARCHAR(6), UWAGI TEXT, DANE BLOB, ILE INTEGER);
CREATE TABLE wpisy (IDW INTEGER PRIMARY KEY AUTOINCREMENT, IDF INTEGER, OPIS VARCHAR(50));
INSERT INTO firmy VALUES
  (1, 'Alfa', 0.1 + 0.2, '2024-03-05 10:15:00', 12345, '', x'00ff', '7'),
  (2, 'Beta', NULL, NULL, NULL, NULL, NULL, NULL),
  (3, 'Gamma', -0.0, 45356.25, 'ąę', 'wiersz 1
wiersz 2', x'', 9007199254740993);
INSERT INTO wpisy (IDF, OPIS) VALUES (1, 'a'), (1, 'b'), (2, 'c');
)sql";

} // namespace

// Deleting a record so that "Cofnij" puts it back exactly, found by its key.
class RecordUndoTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void undoWritesBackTheSameBytes_data();
    void undoWritesBackTheSameBytes();
    void undoFindsTheRecordAfterTheListWasReadAgain();
    void belongingRowsComeBackAllOrNone();
    void lockedFileWritesNothing();
    void pendingEntryIsKeptThroughTheUndo();
    void newRecordIsOnlyDropped();

private:
    void remove(int id, bool withEntries = false);
    int currentId() const { return firms->fieldValue(QStringLiteral("ID")).toInt(); }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QWidget> m_page;
    UndoBar *bar = nullptr;
    Dataset *firms = nullptr;
    Dataset *entries = nullptr;
};

void RecordUndoTest::init() {
    m_path = m_dir.filePath(QStringLiteral("firmy.db"));
    dbfiles::make(m_path, QString::fromUtf8(script));
    m_connection = std::make_unique<Connection>(QStringLiteral("Zkompd"));
    m_connection->setDatabase(m_path);
    firms = new Dataset(QStringLiteral("qfirmy"), m_connection.get(), m_connection.get());
    firms->setSql(QStringLiteral("select * from firmy order by nazwa"));
    auto *source = new DataSource(QStringLiteral("dfirmy"), firms, m_connection.get());
    entries = new Dataset(QStringLiteral("qwpisy"), m_connection.get(), m_connection.get());
    entries->setSql(QStringLiteral("select * from wpisy order by opis"));
    entries->setMaster(source, {QStringLiteral("ID")}, {QStringLiteral("IDF")});
    firms->open();
    entries->open();
    m_page = std::make_unique<QWidget>();
    bar = new UndoBar(m_page.get());
    m_page->show();
}

void RecordUndoTest::cleanup() {
    m_page.reset();
    m_connection.reset();
}

void RecordUndoTest::remove(int id, bool withEntries) {
    for (int row = 0; row < firms->recordCount(); ++row)
        if (firms->value(row, 0).toInt() == id)
            firms->moveTo(row);
    QCOMPARE(currentId(), id);
    RecordUndo::removeCurrent(bar, firms, firms->fieldValue(QStringLiteral("NAZWA")).toString(),
                              withEntries ? std::vector<Dataset *>{entries}
                                          : std::vector<Dataset *>{});
}

void RecordUndoTest::undoWritesBackTheSameBytes_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("values no kind keeps") << 1 << QStringLiteral("Alfa");
    QTest::newRow("nulls") << 2 << QStringLiteral("Beta");
    QTest::newRow("last row, large number") << 3 << QStringLiteral("Gamma");
}

void RecordUndoTest::undoWritesBackTheSameBytes() {
    QFETCH(int, id);
    QFETCH(QString, name);
    const auto before = dbfiles::dump(m_path);
    remove(id);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->labelUsunieto->text(), QStringLiteral("Usunięto: ") + name);
    QCOMPARE(dbfiles::integer(m_path,
                              QStringLiteral("SELECT count(*) FROM firmy WHERE ID = %1").arg(id)),
             0);
    QCOMPARE(firms->recordCount(), 2);
    bar->btnCofnij->click();
    QVERIFY(!bar->isVisible());
    QCOMPARE(dbfiles::dump(m_path), before);
    QCOMPARE(firms->recordCount(), 3);
    QCOMPARE(currentId(), id);
}

// Another program adds a firm that sorts first and the list is read again: the firm comes back
// by its key, and it is the one made current.
void RecordUndoTest::undoFindsTheRecordAfterTheListWasReadAgain() {
    const QStringList beta =
        sqlRows(m_path, QStringLiteral("SELECT * FROM firmy WHERE ID = 2"), QStringLiteral("-"));
    remove(2);
    QVERIFY(sqlExec(m_path, QStringLiteral("INSERT INTO firmy (ID, NAZWA) VALUES (7, 'Aaa')")));
    firms->reopen(firms->sql());
    firms->moveTo(2);
    QCOMPARE(currentId(), 3);
    bar->btnCofnij->click();
    QCOMPARE(
        sqlRows(m_path, QStringLiteral("SELECT * FROM firmy WHERE ID = 2"), QStringLiteral("-")),
        beta);
    QCOMPARE(firms->recordCount(), 4);
    QCOMPARE(currentId(), 2);
    QCOMPARE(firms->currentRow(), 2);
}

// The entries of a firm come back with it where they were deleted meanwhile; a failure on the
// way writes none of them, not even the firm, and the offer stays for another try.
void RecordUndoTest::belongingRowsComeBackAllOrNone() {
    const auto before = dbfiles::dump(m_path);
    remove(1, true);
    QVERIFY(sqlExec(m_path, QStringLiteral("DELETE FROM wpisy WHERE IDF = 1")));
    QVERIFY(sqlExec(m_path, QStringLiteral("CREATE TRIGGER nie BEFORE INSERT ON wpisy WHEN "
                                           "new.OPIS = 'b' BEGIN SELECT RAISE(ABORT, 'zajęte'); "
                                           "END")));
    const auto broken = dbfiles::dump(m_path);
    Seen seen;
    answerMessage(&seen);
    bar->btnCofnij->click();
    QCOMPARE(
        seen.text,
        QStringLiteral("Nie udało się przywrócić „Alfa”: SQL Error: constraint failed: zajęte."));
    QCOMPARE(dbfiles::dump(m_path), broken);
    QVERIFY(bar->isOffering());

    QVERIFY(sqlExec(m_path, QStringLiteral("DROP TRIGGER nie")));
    bar->btnCofnij->click();
    QCOMPARE(dbfiles::dump(m_path), before);
    QCOMPARE(currentId(), 1);
    QCOMPARE(entries->recordCount(), 2);
}

void RecordUndoTest::lockedFileWritesNothing() {
    remove(3);
    const auto deleted = dbfiles::dump(m_path);
    {
        FileLock lock(m_path);
        Seen seen;
        answerMessage(&seen);
        bar->btnCofnij->click();
        QVERIFY(seen.text.startsWith(QStringLiteral("Nie udało się przywrócić „Gamma”: ")));
        QVERIFY(seen.text.contains(QStringLiteral("locked")));
    }
    QCOMPARE(dbfiles::dump(m_path), deleted);
    QCOMPARE(firms->recordCount(), 2);
    bar->btnCofnij->click();
    QCOMPARE(currentId(), 3);
    QCOMPARE(firms->recordCount(), 3);
}

// Reading the firms again must not drop an entry typed into a grid and not yet posted.
void RecordUndoTest::pendingEntryIsKeptThroughTheUndo() {
    remove(2);
    firms->first();
    QCOMPARE(currentId(), 1);
    entries->edit();
    entries->setFieldValue(QStringLiteral("OPIS"), QStringLiteral("zmienione"));
    bar->btnCofnij->click();
    QCOMPARE(sqlRows(m_path, QStringLiteral("SELECT OPIS FROM wpisy ORDER BY IDW"), {}),
             (QStringList{QStringLiteral("zmienione"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(currentId(), 2);
}

void RecordUndoTest::newRecordIsOnlyDropped() {
    const auto before = dbfiles::dump(m_path);
    firms->insert();
    RecordUndo::removeCurrent(bar, firms, QStringLiteral("nowa"));
    QCOMPARE(firms->state(), Dataset::State::Browsing);
    QCOMPARE(firms->recordCount(), 3);
    QVERIFY(!bar->isVisible());
    QCOMPARE(dbfiles::dump(m_path), before);
}

QTEST_MAIN(RecordUndoTest)
#include "RecordUndoTest.moc"
