/*
 * Exercises a table model that presents a dataset's rows to views, on a small table of latenesses
 * opened afresh for each test. Reading goes from the dataset through the model's column list to
 * localised text; editing goes back through setData() into the dataset and, after post(), into the
 * database. Tests that change the dataset directly spy on the model's signals, since a view learns
 * of the change only through them. A model tester stays attached throughout and turns breaches of
 * Qt's model contract into test failures.
 */
#include "UiFixture.h"

#include "ui/DatasetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class DatasetModelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests; the expected texts, such as "1234,5", depend on this locale.
    void initTestCase() { pinPolishLocale(); }
    void init();
    void cleanup();

    void showsCellsOfTheRows();
    void titlesAndColumns();
    void displayText_data();
    void displayText();
    void followsInsertPostAndCancel();
    void followsDeleteAndMasterFilter();
    void reopenLooksFieldsUpAgain();
    void setDataBeginsEditAndWrites();
    void setDataKeepsOldValueOnBadInput();
    void setDataReadsPolishDates();
    void dropsRowsWhenDatasetGoes();

private:
    // Reads the display role, which is the default of data(). A cell without a value gives an
    // empty string.
    QString cell(int row, int column) const {
        return m_model->data(m_model->index(row, column)).toString();
    }

    // The model is built on the source held in here, and the tester on the model, so the
    // declaration order matters: members are destroyed in reverse, the same order cleanup() uses.
    std::unique_ptr<UiFixture> m_db;
    std::unique_ptr<DatasetModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Qt Test calls this before each test function and each data row, so edits made by one test never
// reach the next.
void DatasetModelTest::init() {
    m_db = std::make_unique<UiFixture>(kLatenessScript, kLatenessQuery);
    m_db->dataset->open();
    m_model = std::make_unique<DatasetModel>(m_db->source.get());
    // Name, title, width and alignment, the last two optional. "data" is spelt in lower case on
    // purpose of the checks below: the field is still found, though the database calls it DATA.
    m_model->setColumns({{QStringLiteral("data"), QString(), 128},
                         {QStringLiteral("OPIS"), QStringLiteral("Opis"), 243, Qt::AlignCenter},
                         {QStringLiteral("MINUTY"), QString()},
                         {QStringLiteral("ZAPISANO"), QString()}});
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void DatasetModelTest::cleanup() {
    // The tester goes first because it watches the model, then the model because it watches the
    // source.
    m_tester.reset();
    m_model.reset();
    m_db.reset();
}

void DatasetModelTest::showsCellsOfTheRows() {
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->columnCount(), 4);
    QCOMPARE(cell(0, 0), QStringLiteral("14.03.2019"));
    QCOMPARE(cell(0, 1), QStringLiteral("korek"));
    QCOMPARE(cell(0, 2), QStringLiteral("10"));
    QCOMPARE(cell(0, 3), QStringLiteral("14.03.2019 08:30"));
    // This value shows its date alone, the form displayText() gives to a time of midnight.
    QCOMPARE(cell(1, 3), QStringLiteral("02.04.2019"));
    QCOMPARE(cell(2, 1), QString());
    QCOMPARE(cell(2, 2), QString());
    // MINUTY was given no alignment in init(), so this one is the model's own choice for a number.
    QCOMPARE(m_model->data(m_model->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    // Cells are read-only until setEditable(true). The flag tells views whether to open an editor;
    // setData() itself is called without it in some tests below.
    QVERIFY(!(m_model->flags(m_model->index(0, 0)) & Qt::ItemIsEditable));
    m_model->setEditable(true);
    QVERIFY(m_model->flags(m_model->index(0, 0)) & Qt::ItemIsEditable);
}

void DatasetModelTest::titlesAndColumns() {
    // An empty title takes the column's name as the database reports it, not as the column
    // list spells it.
    QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("DATA"));
    QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Opis"));
    QCOMPARE(m_model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignCenter);
    QCOMPARE(m_model->columnWidth(0), 128);
    QCOMPARE(m_model->fieldOf(1), m_db->dataset->field(QStringLiteral("OPIS")));

    // A column whose field the query lacks stays, empty, under its own name.
    m_model->addColumn(QStringLiteral("BRAK"));
    QCOMPARE(m_model->columnCount(), 5);
    // -1 marks a column without a field; callers must check for it before using the result as a
    // field index.
    QCOMPARE(m_model->fieldOf(4), -1);
    QCOMPARE(m_model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("BRAK"));
    QCOMPARE(cell(0, 4), QString());

    // Without a column list every field is shown.
    m_model->setColumns({});
    // The columns now follow the query's own field order, so column 1 is IDPrac where it was OPIS
    // before.
    QCOMPARE(m_model->columnCount(), 6);
    QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("IDPrac"));
}

// Times are shortened to what they hold: midnight drops the time, 08:30:00 drops the seconds,
// 08:30:05 keeps them. Numbers take the decimal comma but no grouping, so 1234567 stays unbroken.
// The kind is carried as an int and cast back in displayText().
void DatasetModelTest::displayText_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const auto kind = [](FieldKind k) { return static_cast<int>(k); };
    QTest::newRow("null date") << QVariant() << kind(FieldKind::Date) << QString();
    QTest::newRow("date") << QVariant(QDate(2019, 3, 4)) << kind(FieldKind::Date)
                          << QStringLiteral("04.03.2019");
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(2019, 3, 14), QTime(0, 0), Qt::UTC))
                              << kind(FieldKind::DateTime) << QStringLiteral("14.03.2019");
    QTest::newRow("with time") << QVariant(QDateTime(QDate(2019, 3, 14), QTime(8, 30), Qt::UTC))
                               << kind(FieldKind::DateTime) << QStringLiteral("14.03.2019 08:30");
    QTest::newRow("with seconds") << QVariant(
                                         QDateTime(QDate(2019, 3, 14), QTime(8, 30, 5), Qt::UTC))
                                  << kind(FieldKind::DateTime)
                                  << QStringLiteral("14.03.2019 08:30:05");
    QTest::newRow("time") << QVariant(QTime(7, 5)) << kind(FieldKind::Time)
                          << QStringLiteral("07:05");
    QTest::newRow("real") << QVariant(1234.5) << kind(FieldKind::Real) << QStringLiteral("1234,5");
    QTest::newRow("big integer") << QVariant(qlonglong(1234567)) << kind(FieldKind::Int64)
                                 << QStringLiteral("1234567");
    QTest::newRow("boolean") << QVariant(true) << kind(FieldKind::Boolean)
                             << QStringLiteral("True");
    QTest::newRow("text") << QVariant(QStringLiteral("Łódź")) << kind(FieldKind::Text)
                          << QStringLiteral("Łódź");
}

void DatasetModelTest::displayText() {
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(DatasetModel::displayText(value, static_cast<FieldKind>(kind)), text);
}

void DatasetModelTest::followsInsertPostAndCancel() {
    Dataset *data = m_db->dataset.get();
    // The spies must exist before the first change, as they record only what is emitted after
    // their construction.
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    data->moveTo(1);
    data->insert();
    QCOMPARE(inserted.count(), 1);
    // Argument 1 of rowsInserted and rowsRemoved is the first row affected. Inserting at current
    // row 1 puts the blank row there and pushes the old row 1 down.
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(m_model->rowCount(), 4);
    QCOMPARE(cell(1, 1), QString());

    data->setFieldValue(QStringLiteral("OPIS"), QStringLiteral("pociąg"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(cell(1, 1), QStringLiteral("pociąg"));

    data->post();
    QCOMPARE(m_model->rowCount(), 4);
    QCOMPARE(cell(1, 1), QStringLiteral("pociąg"));
    // Posting keeps the row in place: no removal is signalled, so a view can hold on to its
    // selection.
    QCOMPARE(removed.count(), 0);

    data->append();
    QCOMPARE(inserted.count(), 2);
    // Four rows occupy 0 to 3, so the appended one is row 4; cancelling must take away that same
    // row and leave the posted one.
    QCOMPARE(inserted.at(1).at(1).toInt(), 4);
    data->cancel();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 4);
    QCOMPARE(m_model->rowCount(), 4);
}

void DatasetModelTest::followsDeleteAndMasterFilter() {
    Dataset *data = m_db->dataset.get();
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    data->moveTo(2);
    data->remove();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 2);
    QCOMPARE(m_model->rowCount(), 2);

    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    data->cancelUpdates();
    // cancelUpdates() is announced as a reset rather than as single row changes, and the count
    // stays at 2 after it.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_model->rowCount(), 2);
}

void DatasetModelTest::reopenLooksFieldsUpAgain() {
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    // The new query swaps the field order and leaves MINUTY out. The configured columns stay as
    // they were and are matched by name again, so column 0 still shows the date although DATA is
    // now the second field. Indices kept from the old query would show the wrong values.
    m_db->dataset->reopen(QStringLiteral("select OPIS, DATA from spoznienia where IDPrac = ?"),
                          {QStringLiteral("1")});
    // At least one reset is required; the exact number is left open.
    QVERIFY(resets.count() >= 1);
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(cell(0, 0), QStringLiteral("14.03.2019"));
    QCOMPARE(cell(0, 1), QStringLiteral("korek"));
    QCOMPARE(m_model->fieldOf(2), -1);

    m_db->dataset->close();
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(cell(0, 0), QString());
}

void DatasetModelTest::setDataBeginsEditAndWrites() {
    Dataset *data = m_db->dataset.get();
    m_model->setEditable(true);
    QVERIFY(m_model->setData(m_model->index(1, 1), QStringLiteral("tramwaj")));
    // setData() has to make the index's row current before it edits, as the dataset writes to its
    // current row.
    QCOMPARE(data->currentRow(), 1);
    QCOMPARE(data->state(), Dataset::State::Editing);
    QCOMPARE(cell(1, 1), QStringLiteral("tramwaj"));
    // The second write joins the edit already open on row 1, and the blanks around the number are
    // dropped. The query after post() reads the table itself, not the model.
    QVERIFY(m_model->setData(m_model->index(1, 2), QStringLiteral(" 40 ")));
    data->post();
    QCOMPARE(m_db->rows(QStringLiteral("select OPIS, MINUTY from spoznienia where ID = 2")),
             QStringList{QStringLiteral("tramwaj|40")});
}

void DatasetModelTest::setDataKeepsOldValueOnBadInput() {
    // Bad input is reported in a modal box from within setData(), so the answer has to be ready
    // beforehand.
    BoxAnswer box(QMessageBox::Ok);
    QVERIFY(!m_model->setData(m_model->index(0, 2), QStringLiteral("dziesięć")));
    QVERIFY(box.shown());
    QCOMPARE(box.text(),
             QStringLiteral("'dziesięć' is not a valid integer value for field 'MINUTY'"));
    QCOMPARE(cell(0, 2), QStringLiteral("10"));
    // The refused text must leave no pending change behind, or a later post would have something
    // to write.
    QVERIFY(!m_db->dataset->isModified());
}

void DatasetModelTest::setDataReadsPolishDates() {
    Dataset *data = m_db->dataset.get();
    // Day comes first and leading zeros are optional: "1.2.2020" is 1 February, shown as
    // 01.02.2020 and stored as 2020-02-01. The date-time is stored with its seconds filled in,
    // 17:45 becoming 17:45:00.
    QVERIFY(m_model->setData(m_model->index(0, 0), QStringLiteral("1.2.2020")));
    QVERIFY(m_model->setData(m_model->index(0, 3), QStringLiteral("01.02.2020 17:45")));
    QCOMPARE(cell(0, 0), QStringLiteral("01.02.2020"));
    QCOMPARE(cell(0, 3), QStringLiteral("01.02.2020 17:45"));
    data->post();
    QCOMPARE(m_db->rows(QStringLiteral("select DATA, ZAPISANO from spoznienia where ID = 1")),
             QStringList{QStringLiteral("2020-02-01|2020-02-01 17:45:00")});
}

void DatasetModelTest::dropsRowsWhenDatasetGoes() {
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    // Destroys the source while the model still lives. The model must let go of it in a single
    // reset and then report no rows and no columns, even though four columns were configured.
    m_db->source.reset();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->columnCount(), 0);
}

QTEST_MAIN(DatasetModelTest)
#include "DatasetModelTest.moc"
