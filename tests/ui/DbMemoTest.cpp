#include "UiFixture.h"

#include "ui/DbMemo.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

class DbMemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinPolishLocale(); }
    void init();
    void cleanup();

    void contextMenuIsEnglishWithShortcuts();
    void menuFollowsWhatCanBeDone();
    void ctrlYRedoes();
    void fixedPitchWithoutWrapping();
    void rightMarginLineIsDrawn();
    void typingBeginsEditAndIsTakenOnPost();
    void typingIsTakenWhenTheFocusLeaves();

private:
    std::unique_ptr<UiFixture> m_db;
    std::unique_ptr<QWidget> m_window;
    DbMemo *m_memo = nullptr;
    QLineEdit *m_other = nullptr; // the next control of the window
};

void DbMemoTest::init() {
    m_db = std::make_unique<UiFixture>(kLatenessScript, kLatenessQuery);
    m_db->dataset->open();
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_memo = new DbMemo;
    m_memo->setObjectName(QStringLiteral("DBAdvMemo1"));
    m_memo->setFixedSize(1000, 200);
    m_other = new QLineEdit;
    layout->addWidget(m_memo);
    layout->addWidget(m_other);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_memo->setFocus();
}

void DbMemoTest::cleanup() {
    m_window.reset();
    m_db.reset();
}

void DbMemoTest::contextMenuIsEnglishWithShortcuts() {
    std::unique_ptr<QMenu> menu(m_memo->createContextMenu());
    QStringList items;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            items << action->text() + u'|' + action->shortcut().toString();
    QCOMPARE(items,
             (QStringList{QStringLiteral("Undo|Ctrl+Z"), QStringLiteral("Redo|Ctrl+Y"),
                          QStringLiteral("Copy|Ctrl+C"), QStringLiteral("Cut|Ctrl+X"),
                          QStringLiteral("Paste|Ctrl+V"), QStringLiteral("Select All|Ctrl+A")}));
}

void DbMemoTest::menuFollowsWhatCanBeDone() {
    const auto enabled = [this] {
        std::unique_ptr<QMenu> menu(m_memo->createContextMenu());
        QStringList names;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                names << action->text();
        return names;
    };
    QApplication::clipboard()->clear();
    QCOMPARE(enabled(), QStringList());
    typeText(QStringLiteral("wiersz"));
    QCOMPARE(enabled(), (QStringList{QStringLiteral("Undo"), QStringLiteral("Select All")}));
    m_memo->selectAll();
    m_memo->copy();
    QCOMPARE(enabled(),
             (QStringList{QStringLiteral("Undo"), QStringLiteral("Copy"), QStringLiteral("Cut"),
                          QStringLiteral("Paste"), QStringLiteral("Select All")}));
    m_memo->setReadOnly(true);
    QCOMPARE(enabled(), (QStringList{QStringLiteral("Copy"), QStringLiteral("Select All")}));
}

void DbMemoTest::ctrlYRedoes() {
    typeText(QStringLiteral("abc"));
    QTest::keyClick(m_memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_memo->toPlainText(), QString());
    QTest::keyClick(m_memo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("abc"));
    QTest::keyClick(m_memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(m_memo->toPlainText(), QString());
    QTest::keyClick(m_memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("abc"));
}

void DbMemoTest::fixedPitchWithoutWrapping() {
    const QFontMetrics metrics(m_memo->font());
    QCOMPARE(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
    QCOMPARE(m_memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    m_memo->setPlainText(QString(400, u'x'));
    QCOMPARE(m_memo->document()->lineCount(), 1);
    QVERIFY(m_memo->horizontalScrollBar()->maximum() > 0);
}

void DbMemoTest::rightMarginLineIsDrawn() {
    const auto darkColumns = [this] {
        const QImage image = m_memo->viewport()->grab().toImage();
        const QRgb base = image.pixel(1, image.height() / 2);
        QList<int> columns;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, image.height() / 2) != base && image.pixel(x, 2) != base)
                columns << x;
        return columns;
    };
    const qreal expected = m_memo->document()->documentMargin() +
                           QFontMetricsF(m_memo->font()).horizontalAdvance(QString(80, u'x'));
    const QList<int> drawn = darkColumns();
    QCOMPARE(drawn.size(), 1);
    QVERIFY(qAbs(drawn.first() - expected) <= 1);
    m_memo->setRightMargin(0);
    QVERIFY(darkColumns().isEmpty());
}

void DbMemoTest::typingBeginsEditAndIsTakenOnPost() {
    m_memo->bind(m_db->source.get(), QStringLiteral("OPIS"));
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("korek"));
    m_memo->moveCursor(QTextCursor::End);
    typeText(QStringLiteral(" ślisko"));
    QCOMPARE(m_db->dataset->state(), Dataset::State::Editing);
    m_db->dataset->post();
    QCOMPARE(m_db->rows(QStringLiteral("select OPIS from spoznienia where ID = 1")),
             QStringList{QStringLiteral("korek ślisko")});
    m_db->dataset->next();
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("autobus"));
    QCOMPARE(m_db->dataset->state(), Dataset::State::Browsing);
}

// Leaving the memo for the next control takes what was typed into the record, as a post would.
void DbMemoTest::typingIsTakenWhenTheFocusLeaves() {
    m_memo->bind(m_db->source.get(), QStringLiteral("OPIS"));
    m_memo->moveCursor(QTextCursor::End);
    typeText(QStringLiteral(" i mgła"));
    QCOMPARE(m_db->dataset->fieldValue(QStringLiteral("OPIS")).toString(), QStringLiteral("korek"));
    m_other->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_db->dataset->fieldValue(QStringLiteral("OPIS")).toString(),
             QStringLiteral("korek i mgła"));
}

QTEST_MAIN(DbMemoTest)
#include "DbMemoTest.moc"
