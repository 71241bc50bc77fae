#include "DocumentFixture.h"

#include "ui/DbGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

using fixture::ids;

class SearchDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }

    void layout();
    void enterAndEscDoNotClose_data();
    void enterAndEscDoNotClose();
    void search_data();
    void search();
    void emptyTextBeforeEachShowing();
    void contentCheckBoxGrowsTheDialog();
    void withoutIndexesNamesAreSearchedFolded();
    void enterOnAnEmptyListOpensNothing();
};

void SearchDialogTest::layout() {
    Tszukajdok dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Wyszukiwarka dokumentów"));
    QCOMPARE(dialog.size(), QSize(536, 185));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Wpisz szukana frazę"));
    QCOMPARE(dialog.Label1->pos(), QPoint(64, 40));
    QCOMPARE(dialog.Edit1->geometry(), QRect(64, 64, 409, 21));
    QCOMPARE(dialog.Edit1->accessibleName(), QStringLiteral("Wpisz szukana frazę"));
    QCOMPARE(dialog.AdvGlowButton2->text(), QStringLiteral("Szukaj"));
    QCOMPARE(dialog.AdvGlowButton2->geometry(), QRect(200, 110, 129, 51));
    QVERIFY(!dialog.AdvGlowButton2->icon().isNull());
    QCOMPARE(dialog.Edit1->nextInFocusChain(), dialog.AdvGlowButton2);
}

void SearchDialogTest::enterAndEscDoNotClose_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void SearchDialogTest::enterAndEscDoNotClose() {
    QFETCH(int, key);
    Tszukajdok dialog;
    bool stillOpen = false;
    whenModal([&](QWidget *modal) {
        QCOMPARE(modal, &dialog);
        QCOMPARE(QApplication::focusWidget(), dialog.Edit1);
        QTest::keyClick(dialog.Edit1, Qt::Key(key));
        stillOpen = dialog.isVisible();
        QTest::mouseClick(dialog.AdvGlowButton2, Qt::LeftButton);
    });
    dialog.exec();
    QVERIFY(stillOpen);
    QVERIFY(!dialog.isVisible());
}

void SearchDialogTest::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("part of a name") << QStringLiteral("wniosek") << QList<int>{2};
    QTest::newRow("ASCII capitals") << QStringLiteral("UMOWA O") << QList<int>{1};
    QTest::newRow("Polish capital finds only itself") << QStringLiteral("Żółt") << QList<int>{5};
    QTest::newRow("Polish capitals are not lowered") << QStringLiteral("ŻÓŁW") << QList<int>{};
    QTest::newRow("Polish small letters") << QStringLiteral("żół") << QList<int>{6};
    QTest::newRow("_ is any one character") << QStringLiteral("w_iosek") << QList<int>{2};
    QTest::newRow("% is any run") << QStringLiteral("karta%wst") << QList<int>{3};
    QTest::newRow("quote") << QStringLiteral("o'") << QList<int>{};
    QTest::newRow("empty text lists every named row unsorted")
        << QString() << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
}

// "Szukaj dokumentu" from page 5 searches the main base and ends on page 0, with a message
// only when nothing was found.
void SearchDialogTest::search() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    library.AdvToolBarButton16Click();
    QCOMPARE(documents.host.currentIndex(), 5);
    const QList<int> instructions = ids(dm->qkompdinst);

    QString message;
    int pageUnderMessage = -1;
    whenModal([&](QWidget *modal) {
        QCOMPARE(modal, szukajdok);
        szukajdok->Edit1->insert(text);
        if (expected.isEmpty()) {
            whenMessageBox([&](QMessageBox *box) {
                message = box->text();
                pageUnderMessage = documents.host.currentIndex();
                box->close();
            });
        }
        QTest::mouseClick(szukajdok->AdvGlowButton2, Qt::LeftButton);
    });
    library.AdvToolBarButton2Click();

    QCOMPARE(ids(dm->qdok), expected);
    QCOMPARE(documents.host.currentIndex(), 0);
    QCOMPARE(ids(dm->qkompdinst), instructions);
    if (expected.isEmpty()) {
        QCOMPARE(message, QStringLiteral("Nie znalazłem żadnego dokumentu"));
        QCOMPARE(pageUnderMessage, 0);
    } else {
        QCOMPARE(library.DBGrid1->model()->rowCount(), expected.size());
    }
}

void SearchDialogTest::emptyTextBeforeEachShowing() {
    fixture::Documents documents;
    szukajdok->Edit1->setText(QStringLiteral("stary tekst"));
    QString shown = QStringLiteral("?");
    whenModal([&](QWidget *) {
        shown = szukajdok->Edit1->text();
        QTest::keyClicks(szukajdok->Edit1, QStringLiteral("umowa"));
        szukajdok->close();
    });
    documents.library->AdvToolBarButton2Click();
    QCOMPARE(shown, QString());
    QCOMPARE(ids(dm->qdok), QList<int>{1});
}

void SearchDialogTest::contentCheckBoxGrowsTheDialog() {
    Tszukajdok dialog;
    QCOMPARE(dialog.CheckBox1->text(), QStringLiteral("Szukaj także w treści dokumentów"));
    QCOMPARE(dialog.CheckBox1->accessibleName(), dialog.CheckBox1->text());
    QVERIFY(!dialog.CheckBox1->isChecked());
    dialog.show();
    QVERIFY(!dialog.ListBox1->isVisible());
    QVERIFY(dialog.CheckBox1->geometry().bottom() < dialog.AdvGlowButton2->y());
    // Placed low on the screen, the grown dialog moves up to keep its list in sight.
    const QRect available = dialog.screen()->availableGeometry();
    dialog.move(available.left(), available.bottom() - dialog.frameGeometry().height());

    dialog.CheckBox1->click();
    QVERIFY(dialog.ListBox1->isVisible());
    QVERIFY(available.contains(dialog.frameGeometry()));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.height() > 185);
    QVERIFY(dialog.ListBox1->geometry().top() > dialog.AdvGlowButton2->geometry().bottom());
    QVERIFY(dialog.rect().contains(dialog.Label2->geometry()));

    dialog.CheckBox1->click();
    QCOMPARE(dialog.size(), QSize(536, 185));
    QVERIFY(!dialog.ListBox1->isVisible());
    QCOMPARE(dialog.Edit1->nextInFocusChain(), dialog.AdvGlowButton2);
}

// Bases without a full-text index: the list finds names with Polish letters folded, in both
// bases, says so in one line, and "Szukaj" lists the main base's finds, or the instructions'
// on their page when only they were found. The check box stays on for the next search.
void SearchDialogTest::withoutIndexesNamesAreSearchedFolded() {
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    QStringList listed;
    QString notice;
    whenModal([&](QWidget *) {
        szukajdok->CheckBox1->click();
        QTest::keyClicks(szukajdok->Edit1, QStringLiteral("ZOLW"));
        for (const ContentSearch::Result &result : szukajdok->results())
            listed << result.hit.nazwa;
        notice = szukajdok->Label2->isVisible() ? szukajdok->Label2->text() : QString();
        QTest::mouseClick(szukajdok->AdvGlowButton2, Qt::LeftButton);
    });
    library.AdvToolBarButton2Click();
    QCOMPARE(listed, QStringList{QStringLiteral("żółw.rtf")});
    QCOMPARE(notice, QStringLiteral("Baza dokumentów, Dokumenty BHP: brak aktualnego indeksu "
                                    "treści, szukam tylko w nazwach dokumentów."));
    QCOMPARE(ids(dm->qdok), QList<int>{6});
    QCOMPARE(documents.host.currentIndex(), 0);

    whenModal([&](QWidget *) {
        QVERIFY(szukajdok->CheckBox1->isChecked());
        QTest::keyClicks(szukajdok->Edit1, QStringLiteral("gasnic"));
        listed.clear();
        for (const ContentSearch::Result &result : szukajdok->results())
            listed << result.hit.nazwa;
        QTest::mouseClick(szukajdok->AdvGlowButton2, Qt::LeftButton);
    });
    library.AdvToolBarButton2Click();
    QCOMPARE(listed, QStringList{QStringLiteral("Gaśnice.rtf")});
    QCOMPARE(documents.host.currentIndex(), 5);
    QCOMPARE(library.DBGrid8->model()->rowCount(), 1);
    QCOMPARE(dm->qkompdinst->fieldValue(QStringLiteral("nazwa")).toString(),
             QStringLiteral("Gaśnice.rtf"));
    QVERIFY(!library.TreeView2->isVisible());
}

void SearchDialogTest::enterOnAnEmptyListOpensNothing() {
    ContentSearch search({});
    int opened = 0;
    Tszukajdok dialog;
    dialog.setContentSearch(&search, [&](const ContentSearch::Result &) { ++opened; });
    dialog.show();
    dialog.CheckBox1->click();
    QTest::keyClicks(dialog.Edit1, QStringLiteral("umowa"));
    QVERIFY(dialog.results().empty());
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    dialog.openResult(0);
    QCOMPARE(opened, 0);
}

QTEST_MAIN(SearchDialogTest)
#include "SearchDialogTest.moc"
