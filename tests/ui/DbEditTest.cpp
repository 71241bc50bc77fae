#include "UiFixture.h"

#include "ui/DbEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

class DbEditTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinPolishLocale(); }
    void init();
    void cleanup();

    void showsTheCurrentRecord();
    void acceptsAtMostTheFieldSize();
    void typingBeginsAnEdit_data();
    void typingBeginsAnEdit();
    void fieldTheFileLacksTakesNoTyping();
    void typedTextIsTaken_data();
    void typedTextIsTaken();
    void badValueShowsTheConversionMessage();
    void otherFieldsLeaveTheTypingAlone();
    void cancelShowsTheStoredValue();
    void leavingTheRecordByCodePostsTheTyping_data();
    void leavingTheRecordByCodePostsTheTyping();

private:
    void bind(const QString &field) {
        m_edit->bind(m_db->source.get(), field);
        m_edit->setFocus();
    }
    QString stored(const QString &column, int id) const {
        return m_db
            ->rows(QStringLiteral("select %1 from spoznienia where ID = %2").arg(column).arg(id))
            .value(0);
    }

    std::unique_ptr<UiFixture> m_db;
    std::unique_ptr<QWidget> m_window;
    DbEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;
};

void DbEditTest::init() {
    m_db = std::make_unique<UiFixture>(kLatenessScript, kLatenessQuery);
    m_db->dataset->open();
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_edit = new DbEdit(m_window.get());
    m_edit->setObjectName(QStringLiteral("DBEdit1"));
    m_other = new QLineEdit(m_window.get());
    layout->addWidget(m_edit);
    layout->addWidget(m_other);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    bind(QStringLiteral("OPIS"));
}

void DbEditTest::cleanup() {
    m_window.reset();
    m_db.reset();
}

void DbEditTest::showsTheCurrentRecord() {
    QCOMPARE(m_edit->text(), QStringLiteral("korek"));
    m_db->dataset->next();
    QCOMPARE(m_edit->text(), QStringLiteral("autobus"));
    m_db->dataset->next();
    QCOMPARE(m_edit->text(), QString());
    bind(QStringLiteral("DATA"));
    QCOMPARE(m_edit->text(), QStringLiteral("20.05.2019"));
    m_db->dataset->close();
    QCOMPARE(m_edit->text(), QString());
}

void DbEditTest::acceptsAtMostTheFieldSize() {
    QCOMPARE(m_edit->maxLength(), 20);
    m_edit->selectAll();
    typeText(QStringLiteral("ąęółśżźćń ąęółśżźćń ąęółśżźćń"));
    QCOMPARE(m_edit->text(), QStringLiteral("ąęółśżźćń ąęółśżźćń "));
    bind(QStringLiteral("MINUTY"));
    QCOMPARE(m_edit->maxLength(), 32767);
    // A form's own limit holds whatever the field.
    m_edit->setLimit(25);
    bind(QStringLiteral("OPIS"));
    QCOMPARE(m_edit->maxLength(), 25);
}

void DbEditTest::typingBeginsAnEdit_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<Dataset::State>("state");
    QTest::newRow("rows") << kLatenessQuery << Dataset::State::Editing;
    QTest::newRow("no rows") << QStringLiteral("select * from spoznienia where IDPrac = 9")
                             << Dataset::State::Inserting;
}

void DbEditTest::typingBeginsAnEdit() {
    QFETCH(QString, query);
    QFETCH(Dataset::State, state);
    m_db->dataset->reopen(query);
    QCOMPARE(m_db->dataset->state(), Dataset::State::Browsing);
    m_edit->end(false);
    typeText(QStringLiteral("x"));
    QCOMPARE(m_db->dataset->state(), state);
    // The insert an empty dataset begins does not wipe the key that began it.
    QVERIFY(m_edit->text().endsWith(u'x'));
}

// A box bound to a column that an older file does not have stays empty and begins no edit.
void DbEditTest::fieldTheFileLacksTakesNoTyping() {
    bind(QStringLiteral("WWW"));
    typeText(QStringLiteral("x"));
    QCOMPARE(m_edit->text(), QString());
    QCOMPARE(m_db->dataset->state(), Dataset::State::Browsing);
}

void DbEditTest::typedTextIsTaken_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("focus leaves") << QStringLiteral("focus");
    QTest::newRow("Enter") << QStringLiteral("enter");
    QTest::newRow("post while typing") << QStringLiteral("post");
}

void DbEditTest::typedTextIsTaken() {
    QFETCH(QString, how);
    m_edit->selectAll();
    typeText(QStringLiteral("śnieżyca"));
    QVERIFY(m_db->dataset->fieldValue(QStringLiteral("OPIS")).toString() != u"śnieżyca");
    if (how == u"focus")
        m_other->setFocus(Qt::TabFocusReason);
    else if (how == u"enter")
        QTest::keyClick(m_edit, Qt::Key_Return);
    if (how != u"post")
        QCOMPARE(m_db->dataset->fieldValue(QStringLiteral("OPIS")).toString(),
                 QStringLiteral("śnieżyca"));
    m_db->dataset->post();
    QCOMPARE(stored(QStringLiteral("OPIS"), 1), QStringLiteral("śnieżyca"));
    QCOMPARE(m_edit->text(), QStringLiteral("śnieżyca"));
}

void DbEditTest::badValueShowsTheConversionMessage() {
    bind(QStringLiteral("MINUTY"));
    m_edit->selectAll();
    typeText(QStringLiteral("dużo"));
    BoxAnswer box(QMessageBox::Ok);
    QTest::keyClick(m_edit, Qt::Key_Return);
    QVERIFY(box.shown());
    QCOMPARE(box.text(), QStringLiteral("'dużo' is not a valid integer value for field 'MINUTY'"));
    QCOMPARE(m_db->dataset->fieldValue(QStringLiteral("MINUTY")).toInt(), 10);
    QCOMPARE(m_edit->text(), QStringLiteral("dużo"));

    // Esc takes the typing back to the stored value.
    QTest::keyClick(m_edit, Qt::Key_Escape);
    QCOMPARE(m_edit->text(), QStringLiteral("10"));
}

void DbEditTest::otherFieldsLeaveTheTypingAlone() {
    m_edit->selectAll();
    typeText(QStringLiteral("nowy opis"));
    m_db->dataset->setFieldValue(QStringLiteral("MINUTY"), 5);
    QCOMPARE(m_edit->text(), QStringLiteral("nowy opis"));
    m_db->dataset->post();
    QCOMPARE(m_db->rows(QStringLiteral("select OPIS, MINUTY from spoznienia where ID = 1")),
             QStringList{QStringLiteral("nowy opis|5")});
}

void DbEditTest::cancelShowsTheStoredValue() {
    m_edit->selectAll();
    typeText(QStringLiteral("porzucony"));
    m_db->dataset->cancel();
    QCOMPARE(m_edit->text(), QStringLiteral("korek"));
    m_db->dataset->edit();
    m_db->dataset->post();
    QCOMPARE(stored(QStringLiteral("OPIS"), 1), QStringLiteral("korek"));
}

void DbEditTest::leavingTheRecordByCodePostsTheTyping_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shown");
    QTest::newRow("next") << QStringLiteral("next") << QStringLiteral("autobus");
    QTest::newRow("moveTo") << QStringLiteral("moveTo") << QString();
    QTest::newRow("insert") << QStringLiteral("insert") << QString();
}

// The box still has the focus, so nothing has taken the typing yet: leaving the record must
// post it, not drop it with a cancel.
void DbEditTest::leavingTheRecordByCodePostsTheTyping() {
    QFETCH(QString, how);
    QFETCH(QString, shown);
    Dataset *data = m_db->dataset.get();
    m_edit->selectAll();
    typeText(QStringLiteral("zaspał"));
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(data->state(), Dataset::State::Editing);
    if (how == u"next")
        data->next();
    else if (how == u"moveTo")
        data->moveTo(2);
    else
        data->insert();
    QCOMPARE(stored(QStringLiteral("OPIS"), 1), QStringLiteral("zaspał"));
    QCOMPARE(data->state(),
             how == u"insert" ? Dataset::State::Inserting : Dataset::State::Browsing);
    QCOMPARE(m_edit->text(), shown);
    QVERIFY(m_edit->hasFocus());
}

QTEST_MAIN(DbEditTest)
#include "DbEditTest.moc"
