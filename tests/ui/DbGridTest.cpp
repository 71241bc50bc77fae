#include "UiFixture.h"

#include "ui/DbGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class DbGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinPolishLocale(); }
    void init();
    void cleanup();

    void cursorFollowsBothWays();
    void clicksOnTitlesAndIndicatorAreNotCellClicks();
    void columnsKeepTheirWidthsOverReopen();
    void indicatorMarksTheCurrentRecordAndItsState();
    void readOnlyGridIgnoresEditKeys();
    void typingEditsAndLeavingTheRowPosts();
    void escapeDropsThePendingChange();
    void badValueKeepsTheRow();
    void insertKeyInserts();
    void downOnLastRowAppendsOnce();
    void typingIntoEmptyGridInserts();
    void ctrlDelete_data();
    void ctrlDelete();
    void ctrlDeleteWithoutRowsDoesNothing_data();
    void ctrlDeleteWithoutRowsDoesNothing();
    void postFromElsewhereTakesTheOpenCell();
    void insertByCodeAfterDeleteStaysPending_data();
    void insertByCodeAfterDeleteStaysPending();

private:
    QPoint cellCentre(int row, int column) const {
        return m_grid->visualRect(m_grid->model()->index(row, column)).center();
    }
    void clickCell(int row, int column) {
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    }
    void type(const QString &text) { typeText(text); }
    // The item delegate finishes an edit on Enter through a queued call: let it run.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    }
    QString cell(int row, int column) const {
        return m_grid->model()->index(row, column).data().toString();
    }
    QStringList descriptions() const {
        return m_db->rows(QStringLiteral("select OPIS from spoznienia order by ID"));
    }

    std::unique_ptr<UiFixture> m_db;
    std::unique_ptr<DbGrid> m_grid;
};

void DbGridTest::init() {
    m_db = std::make_unique<UiFixture>(kLatenessScript, kLatenessQuery);
    m_db->dataset->open();
    m_grid = std::make_unique<DbGrid>();
    m_grid->setObjectName(QStringLiteral("DBGrid3"));
    m_grid->setDataSource(m_db->source.get());
    m_grid->setColumns({{QStringLiteral("DATA"), QString(), 128},
                        {QStringLiteral("OPIS"), QString(), 243},
                        {QStringLiteral("MINUTY"), QStringLiteral("Minuty"), 80}});
    m_grid->resize(600, 300);
    m_grid->show();
    QApplication::setActiveWindow(m_grid.get());
    m_grid->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
}

void DbGridTest::cleanup() {
    m_grid.reset();
    m_db.reset();
}

void DbGridTest::cursorFollowsBothWays() {
    Dataset *data = m_db->dataset.get();
    QSignalSpy clicks(m_grid.get(), &DbGrid::cellClicked);
    QSignalSpy doubles(m_grid.get(), &DbGrid::doubleClicked);
    QCOMPARE(m_grid->currentIndex().row(), 0);

    data->moveTo(2);
    QCOMPARE(m_grid->currentIndex().row(), 2);
    QCOMPARE(m_grid->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(m_grid->selectionModel()->selectedRows().first().row(), 2);

    clickCell(1, 1);
    QCOMPARE(data->currentRow(), 1);
    QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(1, 1));
    QCOMPARE(clicks.count(), 1);

    // Clicking the current row again still counts: it is how a page refreshes what it shows.
    clickCell(1, 0);
    QCOMPARE(clicks.count(), 2);

    key(Qt::Key_Down);
    QCOMPARE(data->currentRow(), 2);
    key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(data->currentRow(), 0);
    QCOMPARE(clicks.count(), 2);

    // Tab past the last column and a current cell set by code move the dataset too.
    key(Qt::Key_End, Qt::ControlModifier);
    m_grid->setCurrentIndex(m_grid->model()->index(1, 2));
    key(Qt::Key_Tab);
    QTRY_COMPARE(data->currentRow(), 2);
    m_grid->setCurrentIndex(m_grid->model()->index(0, 1));
    QTRY_COMPARE(data->currentRow(), 0);
    QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(0, 1));
    QCOMPARE(clicks.count(), 2);

    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(2, 0));
    QCOMPARE(data->currentRow(), 2);
    QCOMPARE(doubles.count(), 1);

    // Anywhere else in the grid a double click is one too, and moves nothing.
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {},
                       QPoint(10, m_grid->viewport()->height() - 5));
    QTest::mouseDClick(m_grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                       QPoint(m_grid->horizontalHeader()->sectionViewportPosition(1) + 20, 5));
    QTest::mouseDClick(m_grid->verticalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(doubles.count(), 4);
    QCOMPARE(data->currentRow(), 2);

    // A click below the rows is no cell click and keeps the row selected.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                      QPoint(10, m_grid->viewport()->height() - 5));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(m_grid->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(m_grid->currentIndex().row(), 2);
}

void DbGridTest::clicksOnTitlesAndIndicatorAreNotCellClicks() {
    QSignalSpy clicks(m_grid.get(), &DbGrid::cellClicked);
    QHeaderView *titles = m_grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    QHeaderView *indicator = m_grid->verticalHeader();
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                      QPoint(indicator->width() / 2, indicator->sectionViewportPosition(2) + 3));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(m_db->dataset->currentRow(), 0);
}

void DbGridTest::columnsKeepTheirWidthsOverReopen() {
    QHeaderView *titles = m_grid->horizontalHeader();
    QCOMPARE(m_grid->columnWidth(0), 128);
    QCOMPARE(m_grid->columnWidth(1), 243);
    QCOMPARE(titles->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("DATA"));
    QCOMPARE(titles->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Minuty"));
    QCOMPARE(titles->sectionResizeMode(0), QHeaderView::Interactive);

    // Rows take the height of the cell font, also one set after the grid was made.
    QFont big = m_grid->font();
    big.setPixelSize(30);
    m_grid->setFont(big);
    QVERIFY(m_grid->rowHeight(0) >= 30);
    QCOMPARE(m_grid->rowHeight(2), m_grid->rowHeight(0));

    titles->resizeSection(1, 300);
    m_db->dataset->reopen(kLatenessQuery);
    QCOMPARE(m_grid->columnWidth(0), 128);
    QCOMPARE(m_grid->columnWidth(1), 300);
    QCOMPARE(m_grid->currentIndex().row(), 0);
}

void DbGridTest::indicatorMarksTheCurrentRecordAndItsState() {
    QHeaderView *indicator = m_grid->verticalHeader();
    QCOMPARE(indicator->objectName(), QStringLiteral("recordIndicator"));
    QVERIFY(indicator->width() > 0 && indicator->width() < 20);
    const auto mark = [indicator](int row) {
        const QRect rect(0, indicator->sectionViewportPosition(row), indicator->width(),
                         indicator->sectionSize(row));
        return indicator->viewport()->grab(rect).toImage();
    };
    Dataset *data = m_db->dataset.get();
    data->moveTo(1);
    const QImage blank = mark(0);
    const QImage browsing = mark(1);
    QVERIFY(browsing != blank);
    QCOMPARE(mark(2), blank);

    data->edit();
    const QImage editing = mark(1);
    data->cancel();
    data->insert();
    const QImage inserting = mark(1);
    QVERIFY(editing != browsing && inserting != browsing && inserting != editing);
    QCOMPARE(mark(2), blank);
    data->cancel();
    QCOMPARE(mark(1), browsing);
}

void DbGridTest::readOnlyGridIgnoresEditKeys() {
    Dataset *data = m_db->dataset.get();
    data->moveTo(2);
    type(QStringLiteral("x"));
    key(Qt::Key_Insert);
    key(Qt::Key_Down);
    QCOMPARE(data->state(), Dataset::State::Browsing);
    QCOMPARE(data->rowCount(), 3);
    QCOMPARE(data->currentRow(), 2);
}

void DbGridTest::typingEditsAndLeavingTheRowPosts() {
    Dataset *data = m_db->dataset.get();
    m_grid->setEditing(true);
    clickCell(0, 1);
    type(QStringLiteral("xyz"));
    QCOMPARE(data->state(), Dataset::State::Editing);
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QCOMPARE(descriptions().first(), QStringLiteral("korek"));

    key(Qt::Key_Down);
    QCOMPARE(data->state(), Dataset::State::Browsing);
    QCOMPARE(data->currentRow(), 1);
    QCOMPARE(cell(0, 1), QStringLiteral("xyz"));
    QCOMPARE(descriptions().first(), QStringLiteral("xyz"));

    // A click on another row posts as well, after Enter has taken the text into the record.
    type(QStringLiteral("abc"));
    key(Qt::Key_Return);
    QCOMPARE(data->state(), Dataset::State::Editing);
    QVERIFY(data->isModified());
    clickCell(2, 1);
    QCOMPARE(data->state(), Dataset::State::Browsing);
    QCOMPARE(descriptions().at(1), QStringLiteral("abc"));
}

void DbGridTest::escapeDropsThePendingChange() {
    Dataset *data = m_db->dataset.get();
    m_grid->setEditing(true);
    clickCell(0, 1);
    type(QStringLiteral("abc"));
    key(Qt::Key_Return);
    QCOMPARE(cell(0, 1), QStringLiteral("abc"));
    key(Qt::Key_Escape);
    QCOMPARE(data->state(), Dataset::State::Browsing);
    QCOMPARE(cell(0, 1), QStringLiteral("korek"));

    // In the open editor the first Esc takes back the typing, the second drops the record's
    // pending change.
    type(QStringLiteral("def"));
    key(Qt::Key_Escape);
    QCOMPARE(cell(0, 1), QStringLiteral("korek"));
    key(Qt::Key_Escape);
    QCOMPARE(data->state(), Dataset::State::Browsing);
    key(Qt::Key_Down);
    QCOMPARE(descriptions().first(), QStringLiteral("korek"));
}

void DbGridTest::badValueKeepsTheRow() {
    Dataset *data = m_db->dataset.get();
    m_grid->setEditing(true);
    clickCell(0, 2);
    type(QStringLiteral("ab"));
    BoxAnswer box(QMessageBox::Ok);
    key(Qt::Key_Down);
    QVERIFY(box.shown());
    QCOMPARE(box.text(), QStringLiteral("'ab' is not a valid integer value for field 'MINUTY'"));
    QCOMPARE(data->currentRow(), 0);
    QCOMPARE(m_grid->currentIndex().row(), 0);
    QCOMPARE(m_db->rows(QStringLiteral("select MINUTY from spoznienia where ID = 1")),
             QStringList{QStringLiteral("10")});
}

void DbGridTest::insertKeyInserts() {
    Dataset *data = m_db->dataset.get();
    m_grid->setEditing(true);
    clickCell(1, 1);
    key(Qt::Key_Insert);
    QCOMPARE(data->state(), Dataset::State::Inserting);
    QCOMPARE(m_grid->model()->rowCount(), 4);
    QCOMPARE(m_grid->currentIndex().row(), 1);
    QCOMPARE(cell(1, 1), QString());
    type(QStringLiteral("nowy"));
    key(Qt::Key_Up);
    QCOMPARE(data->state(), Dataset::State::Browsing);
    QCOMPARE(data->currentRow(), 0);
    QCOMPARE(cell(1, 1), QStringLiteral("nowy"));
    QCOMPARE(descriptions().last(), QStringLiteral("nowy"));
}

void DbGridTest::downOnLastRowAppendsOnce() {
    Dataset *data = m_db->dataset.get();
    m_grid->setEditing(true);
    clickCell(2, 1);
    key(Qt::Key_Down);
    QCOMPARE(data->state(), Dataset::State::Inserting);
    QCOMPARE(data->currentRow(), 3);
    QCOMPARE(m_grid->currentIndex().row(), 3);

    // Down on the appended record nobody changed does nothing more; leaving it drops it.
    key(Qt::Key_Down);
    QCOMPARE(m_grid->model()->rowCount(), 4);
    QCOMPARE(data->currentRow(), 3);
    key(Qt::Key_Up);
    QCOMPARE(data->state(), Dataset::State::Browsing);
    QCOMPARE(m_grid->model()->rowCount(), 3);
    QCOMPARE(data->currentRow(), 2);

    // Once changed, Down posts it and appends the next.
    key(Qt::Key_Down);
    type(QStringLiteral("kolejny"));
    key(Qt::Key_Down);
    QCOMPARE(data->state(), Dataset::State::Inserting);
    QCOMPARE(m_grid->model()->rowCount(), 5);
    QCOMPARE(data->currentRow(), 4);
    QCOMPARE(descriptions().last(), QStringLiteral("kolejny"));
}

void DbGridTest::typingIntoEmptyGridInserts() {
    Dataset *data = m_db->dataset.get();
    data->reopen(QStringLiteral("select * from spoznienia where IDPrac = 9"));
    m_grid->setEditing(true);
    m_grid->setFocus();
    type(QStringLiteral("7"));
    QCOMPARE(data->state(), Dataset::State::Inserting);
    QCOMPARE(m_grid->currentIndex().row(), 0);
    QCOMPARE(m_grid->currentIndex().column(), 0);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    QCOMPARE(data->state(), Dataset::State::Browsing);
    QCOMPARE(m_grid->model()->rowCount(), 0);
}

void DbGridTest::ctrlDelete_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("asks, OK") << false << true << int(QMessageBox::Ok) << true;
    QTest::newRow("asks, Cancel") << false << true << int(QMessageBox::Cancel) << false;
    QTest::newRow("asks nothing") << false << false << int(QMessageBox::Ok) << true;
    QTest::newRow("editing grid, OK") << true << true << int(QMessageBox::Ok) << true;
}

void DbGridTest::ctrlDelete() {
    QFETCH(bool, editing);
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    Dataset *data = m_db->dataset.get();
    m_grid->setEditing(editing);
    m_grid->setConfirmDelete(confirm);
    clickCell(1, 0);
    BoxAnswer box(static_cast<QMessageBox::StandardButton>(answer));
    key(Qt::Key_Delete, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(box.shown(), confirm);
    if (confirm)
        QCOMPARE(box.text(), QStringLiteral("Delete record?"));
    QCOMPARE(data->recordCount(), deleted ? 2 : 3);
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from spoznienia")).first(),
             deleted ? QStringLiteral("2") : QStringLiteral("3"));
    QCOMPARE(m_grid->currentIndex().row(), 1);
    QCOMPARE(cell(1, 1), deleted ? QString() : QStringLiteral("autobus"));
}

void DbGridTest::ctrlDeleteWithoutRowsDoesNothing_data() {
    QTest::addColumn<bool>("open");
    QTest::newRow("no rows") << true;
    QTest::newRow("closed") << false;
}

void DbGridTest::ctrlDeleteWithoutRowsDoesNothing() {
    QFETCH(bool, open);
    if (open)
        m_db->dataset->reopen(QStringLiteral("select * from spoznienia where IDPrac = 9"));
    else
        m_db->dataset->close();
    BoxAnswer box(QMessageBox::Cancel);
    key(Qt::Key_Delete, Qt::ControlModifier);
    QTest::qWait(50);
    QVERIFY(!box.shown());
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from spoznienia")).first(),
             QStringLiteral("3"));
}

void DbGridTest::postFromElsewhereTakesTheOpenCell() {
    Dataset *data = m_db->dataset.get();
    m_grid->setEditing(true);
    clickCell(0, 1);
    type(QStringLiteral("ręcznie"));
    data->post();
    QCOMPARE(descriptions().first(), QStringLiteral("ręcznie"));
    QCOMPARE(data->state(), Dataset::State::Browsing);
}

void DbGridTest::insertByCodeAfterDeleteStaysPending_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("appends");
    QTest::newRow("middle row, insert") << 1 << false;
    QTest::newRow("middle row, append") << 1 << true;
    QTest::newRow("first row, insert") << 0 << false;
    QTest::newRow("last row, insert") << 2 << false;
}

// Code that deletes a record and goes on to add one before the events run: the grid must not
// move the cursor afterwards, that would drop the new record.
void DbGridTest::insertByCodeAfterDeleteStaysPending() {
    QFETCH(int, row);
    QFETCH(bool, appends);
    Dataset *data = m_db->dataset.get();
    m_grid->setEditing(true);
    clickCell(row, 1);
    QCOMPARE(data->currentRow(), row);
    data->remove();
    if (appends)
        data->append();
    else
        data->insert();
    const int newRow = data->currentRow();
    QCoreApplication::processEvents();
    QCOMPARE(data->state(), Dataset::State::Inserting);
    QCOMPARE(data->currentRow(), newRow);
    QCOMPARE(m_grid->currentIndex().row(), newRow);
    QCOMPARE(data->rowCount(), 3);
}

QTEST_MAIN(DbGridTest)
#include "DbGridTest.moc"
