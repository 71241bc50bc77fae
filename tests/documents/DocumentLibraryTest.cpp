#include "DocumentFixture.h"

#include "data/Connection.h"
#include "documents/CategoryTree.h"
#include "documents/ContentIndex.h"
#include "documents/DocumentOpener.h"
#include "tests/common/SqliteHandle.h"
#include "ui/DbGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QSplitter>
#include <QTreeWidget>

using fixture::ids;

class DocumentLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void pages();
    void categoryFilter_data();
    void categoryFilter();
    void textIsNeverWrittenIntoTheQuery();
    void clickFiltersKeyboardDoesNot();
    void clickOnExpandButtonFiltersBySelectedNode();
    void clickWithoutSelectedNode();
    void fixedCategories_data();
    void fixedCategories();
    void documentPath_data();
    void documentPath();
    void doubleClickOpensDocument_data();
    void doubleClickOpensDocument();
    void openerFailureIsReported_data();
    void openerFailureIsReported();
    void foundInTextOpensWhereListed_data();
    void foundInTextOpensWhereListed();
    void nullValueCannotBeOpened_data();
    void nullValueCannotBeOpened();
    void pathLeavingTheBaseIsNotOpened_data();
    void pathLeavingTheBaseIsNotOpened();
    void ctrlDeleteRemovesTheEntryOnly_data();
    void ctrlDeleteRemovesTheEntryOnly();

private:
    QByteArray openerLog() const;
    QStringList opened() const;
    void forgetOpened();
    void setOpenerStatus(int status);
    QPoint rowCentre(const DbGrid *grid, int row) const;
    void doubleClick(QWidget *widget, QPoint position) const;
    QString selectedCaption(const QTreeWidget *tree) const;

    QTemporaryDir m_stub;
    qsizetype m_logSeen = 0;
};

void DocumentLibraryTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // The desktop's opener stands in as a script that records what it was asked to open.
    const QString script = m_stub.filePath(QStringLiteral("xdg-open"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // It exits with the status written in "xdg-open.status", if there is one.
    file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.log\"\n"
               "[ -f \"$0.status\" ] && exit \"$(cat \"$0.status\")\"\nexit 0\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", m_stub.path().toLocal8Bit() + ':' + qgetenv("PATH"));
}

void DocumentLibraryTest::setOpenerStatus(int status) {
    const QString path = m_stub.filePath(QStringLiteral("xdg-open.status"));
    QFile::remove(path);
    if (status == 0)
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(status));
}

// What the stub opener has logged, whole lines only: a line it is still writing waits.
QByteArray DocumentLibraryTest::openerLog() const {
    QFile log(m_stub.filePath(QStringLiteral("xdg-open.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray written = log.readAll();
    return written.left(written.lastIndexOf('\n') + 1);
}

// The local paths the stub opener was handed since forgetOpened().
QStringList DocumentLibraryTest::opened() const {
    QStringList paths;
    for (const QByteArray &line : openerLog().mid(m_logSeen).split('\n')) {
        if (!line.isEmpty())
            paths.append(QUrl(QString::fromUtf8(line)).toLocalFile());
    }
    return paths;
}

void DocumentLibraryTest::forgetOpened() {
    m_logSeen = openerLog().size();
}

QString DocumentLibraryTest::selectedCaption(const QTreeWidget *tree) const {
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

// A real double click: the first click makes the row current, then the double click follows.
void DocumentLibraryTest::doubleClick(QWidget *widget, QPoint position) const {
    QTest::mouseClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

QPoint DocumentLibraryTest::rowCentre(const DbGrid *grid, int row) const {
    return grid->visualRect(grid->model()->index(row, 0)).center();
}

void DocumentLibraryTest::pages() {
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    documents.host.setCurrentIndex(0);
    QVERIFY(QTest::qWaitForWindowExposed(&documents.host));
    QCOMPARE(library.TreeView1->objectName(), QStringLiteral("TreeView1"));
    QCOMPARE(library.TreeView1->indentation(), 19);
    QCOMPARE(library.Splitter1->sizes().first(), 273);
    QCOMPARE(library.DBGrid1->parentWidget(), library.Splitter1);
    QCOMPARE(library.DBGrid1->dataSource(), dm->DataSource1);
    QCOMPARE(library.DBGrid8->dataSource(), dm->DataSource3);
    QVERIFY(!library.TreeView2->isVisibleTo(documents.host.widget(5)));
    QCOMPARE(library.TreeView2->width(), 273);
    QVERIFY(!documents.host.widget(5)->findChild<QSplitter *>());
    for (DbGrid *grid : {library.DBGrid1, library.DBGrid8}) {
        QVERIFY(!grid->isEditing());
        QVERIFY(grid->confirmDelete());
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid->model()->columnCount(), 1);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Nazwa dokumentu"));
        QCOMPARE(grid->font().pointSize(), 10);
        QCOMPARE(grid->horizontalHeader()->font().pointSize(), 11);
    }
}

void DocumentLibraryTest::categoryFilter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("part of a folder") << QStringLiteral("kadry") << QList<int>{1, 2, 9};
    QTest::newRow("ASCII capitals match small letters")
        << QStringLiteral("KADRY") << QList<int>{1, 2, 9};
    QTest::newRow("ASCII in any case") << QStringLiteral("bHp") << QList<int>{3, 4};
    QTest::newRow("Polish capital matches only itself")
        << QStringLiteral("Żywność") << QList<int>{5};
    QTest::newRow("Polish small letter matches only itself")
        << QStringLiteral("żywność") << QList<int>{6};
    QTest::newRow("% is any run") << QStringLiteral("k%y\\U") << QList<int>{1, 2};
    QTest::newRow("_ is any one character") << QStringLiteral("k_dry\\u") << QList<int>{1, 2};
    QTest::newRow("% at the end of the text") << QStringLiteral("100%") << QList<int>{7};
    QTest::newRow("trailing blank kept") << QStringLiteral("kadry ") << QList<int>{};
    QTest::newRow("empty text lists every row with a folder")
        << QString() << QList<int>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    QTest::newRow("no such folder") << QStringLiteral("Faktury") << QList<int>{};
}

void DocumentLibraryTest::categoryFilter() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    fixture::Documents documents;
    DocumentLibrary::applyCategoryFilter(dm->qdok, text);
    QCOMPARE(ids(dm->qdok), expected);
    QCOMPARE(dm->qdok->currentRow(), expected.isEmpty() ? -1 : 0);
    QCOMPARE(documents.library->DBGrid1->model()->rowCount(), expected.size());
}

void DocumentLibraryTest::textIsNeverWrittenIntoTheQuery() {
    fixture::Documents documents;
    const QString text = QStringLiteral("x' or '1'='1");
    DocumentLibrary::applyCategoryFilter(dm->qdok, text);
    QCOMPARE(ids(dm->qdok), QList<int>{});
    QVERIFY(!dm->qdok->sql().contains(text));
    DocumentLibrary::searchByName(dm->qdok, text);
    QCOMPARE(ids(dm->qdok), QList<int>{});
    QVERIFY(!dm->qdok->sql().contains(text));
}

void DocumentLibraryTest::clickFiltersKeyboardDoesNot() {
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    documents.host.setCurrentIndex(0);
    loadCategoryTreeFromBytes(library.TreeView1, QByteArray("Kadry\n\tUmowy\n\tUrlopy\nBHP"));
    library.TreeView1->expandAll();
    QTreeWidgetItem *umowy = library.TreeView1->topLevelItem(0)->child(0);
    QWidget *viewport = library.TreeView1->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      library.TreeView1->visualItemRect(umowy).center());
    QCOMPARE(ids(dm->qdok), QList<int>{1});
    QCOMPARE(library.ss, QStringLiteral("Umowy"));

    QTest::keyClick(library.TreeView1, Qt::Key_Down);
    QCOMPARE(selectedCaption(library.TreeView1), QStringLiteral("Urlopy"));
    QCOMPARE(ids(dm->qdok), QList<int>{1});
    QCOMPARE(library.ss, QStringLiteral("Umowy"));

    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(200, viewport->height() - 5));
    QCOMPARE(selectedCaption(library.TreeView1), QStringLiteral("Urlopy"));
    QCOMPARE(ids(dm->qdok), QList<int>{2});

    dm->qdok->reopen(QStringLiteral("select * from dokumenty"));
    QTest::mouseClick(viewport, Qt::RightButton, {},
                      library.TreeView1->visualItemRect(umowy).center());
    QCOMPARE(ids(dm->qdok).size(), 11);

    // An edited caption is what the next click filters by.
    library.TreeView1->topLevelItem(1)->setText(0, QStringLiteral("Żywność"));
    QTest::mouseClick(
        viewport, Qt::LeftButton, {},
        library.TreeView1->visualItemRect(library.TreeView1->topLevelItem(1)).center());
    QCOMPARE(ids(dm->qdok), QList<int>{5});
    QCOMPARE(documents.host.currentIndex(), 0);
}

void DocumentLibraryTest::clickOnExpandButtonFiltersBySelectedNode() {
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    documents.host.setCurrentIndex(5);
    library.AdvToolBarButton4Click();
    loadCategoryTreeFromBytes(library.TreeView2,
                              QByteArray("Wst\xEApne\nOkresowe\n\tPracownicy biurowi"));
    QTreeWidgetItem *okresowe = library.TreeView2->topLevelItem(1);
    library.TreeView2->setCurrentItem(library.TreeView2->topLevelItem(0));
    QVERIFY(!okresowe->isExpanded());

    const QRect row = library.TreeView2->visualItemRect(okresowe);
    const QPoint button(row.left() - library.TreeView2->indentation() / 2, row.center().y());
    QTest::mouseClick(library.TreeView2->viewport(), Qt::LeftButton, {}, button);
    QVERIFY(okresowe->isExpanded());
    QCOMPARE(selectedCaption(library.TreeView2), QStringLiteral("Wstępne"));
    QCOMPARE(ids(dm->qkompdinst), QList<int>{5});
    QCOMPARE(documents.host.currentIndex(), 5);
    QVERIFY(library.TreeView2->isVisible());
}

void DocumentLibraryTest::clickWithoutSelectedNode() {
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    documents.host.setCurrentIndex(0);
    DocumentLibrary::applyCategoryFilter(dm->qdok, QStringLiteral("bhp"));
    library.ss = QStringLiteral("bhp");
    QTest::mouseClick(library.TreeView1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(ids(dm->qdok), (QList<int>{3, 4}));
    QCOMPARE(library.ss, QStringLiteral("bhp"));
    QVERIFY(!QApplication::activeModalWidget());
}

void DocumentLibraryTest::fixedCategories_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("treeShown");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("Państwowa Inspekcja Pracy") << QStringLiteral("16") << false << QList<int>{1};
    QTest::newRow("BHP") << QStringLiteral("3") << false << QList<int>{2, 3, 6};
    QTest::newRow("Instrukcje BHP i PPOŻ") << QStringLiteral("5") << false << QList<int>{3};
    QTest::newRow("Szkolenia") << QStringLiteral("4") << true << QList<int>{4, 5};
}

void DocumentLibraryTest::fixedCategories() {
    QFETCH(QString, command);
    QFETCH(bool, treeShown);
    QFETCH(QList<int>, expected);
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    const std::map<QString, std::function<void()>> commands{
        {QStringLiteral("16"), [&library] { library.AdvToolBarButton16Click(); }},
        {QStringLiteral("3"), [&library] { library.AdvToolBarButton3Click(); }},
        {QStringLiteral("5"), [&library] { library.AdvToolBarButton5Click(); }},
        {QStringLiteral("4"), [&library] { library.AdvToolBarButton4Click(); }},
    };
    // From page 0 with the trainings tree shown by an earlier "Szkolenia".
    library.TreeView2->show();
    documents.host.setCurrentIndex(0);
    DocumentLibrary::applyCategoryFilter(dm->qdok, QStringLiteral("kadry"));
    commands.at(command)();
    QCOMPARE(documents.host.currentIndex(), 5);
    QCOMPARE(library.TreeView2->isVisible(), treeShown);
    QCOMPARE(ids(dm->qkompdinst), expected);
    QCOMPARE(ids(dm->qdok), (QList<int>{1, 2, 9}));
}

void DocumentLibraryTest::documentPath_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("tail");

    QTest::newRow("folder and name")
        << 1 << QStringLiteral("druki\\") << QStringLiteral("druki/Kadry/Umowy/Umowa o pracę.rtf");
    QTest::newRow("empty folder") << 10 << QStringLiteral("druki\\")
                                  << QStringLiteral("druki/Plik w korzeniu.rtf");
    QTest::newRow("instruction root")
        << 5 << QStringLiteral("dane\\") << QStringLiteral("dane/Żywność/Żółta kartka.rtf");
    QTest::newRow("folder without a separator joins the name")
        << 11 << QStringLiteral("druki\\")
        << QStringLiteral("druki/Archiwum 2019/Stary dokument #1.rtf");
}

void DocumentLibraryTest::documentPath() {
    QFETCH(int, id);
    QFETCH(QString, root);
    QFETCH(QString, tail);
    fixture::Documents documents;
    dm->qdok->moveTo(ids(dm->qdok).indexOf(id));
    QCOMPARE(DocumentLibrary::documentPath(QStringLiteral("/opt/kompendor"), root, dm->qdok),
             QStringLiteral("/opt/kompendor/") + tail);
    QCOMPARE(DocumentLibrary::documentPath(QStringLiteral("/"), root, dm->qdok),
             QStringLiteral("/") + tail);
}

void DocumentLibraryTest::doubleClickOpensDocument_data() {
    QTest::addColumn<bool>("instructions");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("tail");

    QTest::newRow("main list") << false << QStringLiteral("kadry") << 1
                               << QStringLiteral("druki/Kadry/Urlopy/Wniosek urlopowy.rtf");
    QTest::newRow("spaces, # and Polish letters")
        << false << QStringLiteral("2019") << 0
        << QStringLiteral("druki/Archiwum 2019/Stary dokument #1.rtf");
    QTest::newRow("instruction list")
        << true << QStringLiteral("szkolenia") << 0
        << QStringLiteral("dane/szkolenia/Okresowe/Pracownicy biurowi/Okresowe biurowe.rtf");
}

void DocumentLibraryTest::doubleClickOpensDocument() {
    QFETCH(bool, instructions);
    QFETCH(QString, filter);
    QFETCH(int, row);
    QFETCH(QString, tail);
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    DbGrid *grid = instructions ? library.DBGrid8 : library.DBGrid1;
    documents.host.setCurrentIndex(instructions ? 5 : 0);
    DocumentLibrary::applyCategoryFilter(instructions ? dm->qkompdinst : dm->qdok, filter);
    forgetOpened();

    const QString path = documents.folder.path() + u'/' + tail;
    doubleClick(grid->viewport(), rowCentre(grid, row));
    QCOMPARE(grid->dataset()->currentRow(), row);
    QTRY_COMPARE(opened(), QStringList{path});

    // Below the rows and on the title row the current document opens again.
    forgetOpened();
    doubleClick(grid->viewport(), QPoint(20, grid->viewport()->height() - 5));
    QTRY_COMPARE(opened(), QStringList{path});
    forgetOpened();
    doubleClick(grid->horizontalHeader()->viewport(), QPoint(20, 5));
    QTRY_COMPARE(opened(), QStringList{path});
    QCOMPARE(grid->dataset()->currentRow(), row);
}

void DocumentLibraryTest::foundInTextOpensWhereListed_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<bool>("instructions"); // whose list shows it
    QTest::addColumn<int>("currentRow");    // the list's current row afterwards

    QTest::newRow("main base on page 0")
        << 0 << QStringLiteral("ZADANIE")
        << QStringLiteral("druki/Kadry/Urlopy/Wniosek urlopowy.rtf") << false << 1;
    QTest::newRow("instruction base on page 5")
        << 5 << QStringLiteral("proszkow")
        << QStringLiteral("dane/Instrukcje BHP i PPOŻ/Gaśnice.rtf") << true << 1;
    QTest::newRow("main base behind page 5")
        << 5 << QStringLiteral("zadanie")
        << QStringLiteral("druki/Kadry/Urlopy/Wniosek urlopowy.rtf") << false << 0;
}

// Enter on a document found by its text opens it, and its list, where shown, makes it current;
// the dialog stays open.
void DocumentLibraryTest::foundInTextOpensWhereListed() {
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(QString, tail);
    QFETCH(bool, instructions);
    QFETCH(int, currentRow);
    fixture::Documents documents;
    const QDir folder(documents.folder.path());
    const auto source = [&](const QString &path, const char *content) {
        folder.mkpath(QFileInfo(folder.filePath(path)).path());
        QFile file(folder.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    source(QStringLiteral("zrodla/druki/Kadry/Urlopy/Wniosek urlopowy.txt"),
           "Proszę o urlop na żądanie.");
    source(QStringLiteral("zrodla/dane/Instrukcje BHP i PPOŻ/Gaśnice.txt"),
           "Gaśnicę proszkową kieruj u podstawy ognia.");
    ContentIndex::build(sqliteHandle(dm->ZConnection1),
                        folder.filePath(QStringLiteral("zrodla/druki")));
    ContentIndex::build(sqliteHandle(dm->ZConnection3),
                        folder.filePath(QStringLiteral("zrodla/dane")));

    DocumentLibrary &library = *documents.library;
    DocumentLibrary::applyCategoryFilter(dm->qdok, QStringLiteral("kadry"));
    library.AdvToolBarButton3Click();
    documents.host.setCurrentIndex(page);
    forgetOpened();

    Dataset *list = instructions ? dm->qkompdinst : dm->qdok;
    int current = -1;
    QString notice = QStringLiteral("?");
    whenModal([&](QWidget *) {
        szukajdok->CheckBox1->click();
        notice = szukajdok->Label2->text();
        QTest::keyClicks(szukajdok->Edit1, text);
        // Enter in the text box, or in the list after an arrow key there.
        if (page == 5 && !instructions) {
            szukajdok->ListBox1->setFocus();
            QTest::keyClick(szukajdok->ListBox1, Qt::Key_Down);
            QTest::keyClick(szukajdok->ListBox1, Qt::Key_Return);
        } else {
            QTest::keyClick(szukajdok->Edit1, Qt::Key_Return);
        }
        QTRY_COMPARE(opened(), QStringList{documents.folder.path() + u'/' + tail});
        QTest::qWait(200);
        QCOMPARE(opened().size(), 1);
        current = list->currentRow();
        QVERIFY(szukajdok->isVisible());
        szukajdok->close();
    });
    // Closing the dialog lists the main base's finds; the instruction base's leave it empty.
    if (instructions)
        whenMessageBox([](QMessageBox *box) { box->close(); });
    library.AdvToolBarButton2Click();
    QCOMPARE(notice, QString());
    QCOMPARE(current, currentRow);
}

void DocumentLibraryTest::openerFailureIsReported_data() {
    QTest::addColumn<int>("status"); // the opener's exit status; -1: there is no opener at all
    QTest::addColumn<QString>("reason");

    QTest::newRow("opened") << 0 << QString();
    QTest::newRow("no such file") << 2 << QStringLiteral("plik nie istnieje.");
    QTest::newRow("no application for the type")
        << 3 << QStringLiteral("w systemie nie ma programu, który otwiera pliki tego typu.");
    QTest::newRow("application found but failed")
        << 4 << QStringLiteral("program do plików tego typu został uruchomiony, ale zgłosił błąd.");
    QTest::newRow("not readable") << 5 << QStringLiteral("brak uprawnień do odczytu pliku.");
    QTest::newRow("other failure")
        << 1 << QStringLiteral("program otwierający pliki zgłosił błąd.");
    QTest::newRow("no opener installed")
        << -1 << QStringLiteral("w systemie nie ma programu xdg-open z pakietu xdg-utils.");
}

// The desktop could not open the document: one error box names the file and says why.
void DocumentLibraryTest::openerFailureIsReported() {
    QFETCH(int, status);
    QFETCH(QString, reason);
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    documents.host.setCurrentIndex(0);
    DocumentLibrary::applyCategoryFilter(dm->qdok, QStringLiteral("kadry"));
    const QString document =
        documents.folder.filePath(QStringLiteral("druki/Kadry/Umowy/Umowa o pracę.rtf"));
    setOpenerStatus(status);
    const QByteArray path = qgetenv("PATH");
    if (status < 0)
        qputenv("PATH", documents.folder.path().toLocal8Bit());

    QList<QPair<QMessageBox::Icon, QString>> boxes;
    if (!reason.isEmpty())
        whenMessageBox([&boxes](QMessageBox *box) {
            boxes.append({box->icon(), box->text()});
            press(box, QMessageBox::Ok);
        });
    doubleClick(library.DBGrid1->viewport(), rowCentre(library.DBGrid1, 0));
    auto *opener = library.findChild<DocumentOpener *>();
    QTRY_COMPARE(opener->findChildren<QProcess *>().size(), 0);
    QCoreApplication::processEvents();
    qputenv("PATH", path);
    setOpenerStatus(0);

    if (reason.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
    } else {
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().first, QMessageBox::Critical);
        QCOMPARE(boxes.first().second,
                 QStringLiteral("Nie mogę otworzyć dokumentu „%1”: %2").arg(document, reason));
    }
}

void DocumentLibraryTest::nullValueCannotBeOpened_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("id");

    QTest::newRow("empty list") << QStringLiteral("Faktury") << 0;
    QTest::newRow("NULL name") << QStringLiteral("kadry") << 9;
    QTest::newRow("NULL folder") << QString() << 8;
}

void DocumentLibraryTest::nullValueCannotBeOpened() {
    QFETCH(QString, filter);
    QFETCH(int, id);
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    documents.host.setCurrentIndex(0);
    if (!filter.isNull())
        DocumentLibrary::applyCategoryFilter(dm->qdok, filter);
    if (id)
        dm->qdok->moveTo(ids(dm->qdok).indexOf(id));
    forgetOpened();

    Seen message;
    answerMessage(&message);
    doubleClick(library.DBGrid1->viewport(), QPoint(20, library.DBGrid1->viewport()->height() - 5));
    QCOMPARE(message.text,
             QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    QTest::qWait(200);
    QCOMPARE(opened(), QStringList{});
}

// A row whose folder or name climbs out of the base's folder is named in a message and not
// handed to the desktop; ".." that stays inside opens as usual.
void DocumentLibraryTest::pathLeavingTheBaseIsNotOpened_data() {
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<bool>("refused");

    QTest::newRow("folder climbs out")
        << QStringLiteral("..\\..\\..\\etc\\") << QStringLiteral("passwd") << true;
    QTest::newRow("name climbs out")
        << QStringLiteral("Kadry\\") << QStringLiteral("..\\..\\kompendor") << true;
    QTest::newRow("name is the parent") << QStringLiteral("") << QStringLiteral("..") << true;
    QTest::newRow("climbs back in") << QStringLiteral("Kadry\\..\\Kadry\\Umowy\\")
                                    << QStringLiteral("Umowa o pracę.rtf") << false;
}

void DocumentLibraryTest::pathLeavingTheBaseIsNotOpened() {
    QFETCH(QString, patch);
    QFETCH(QString, nazwa);
    QFETCH(bool, refused);
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    documents.host.setCurrentIndex(0);
    dm->qdok->append();
    dm->qdok->setFieldValue(QStringLiteral("patch"), patch);
    dm->qdok->setFieldValue(QStringLiteral("nazwa"), nazwa);
    dm->qdok->post();
    const int row = dm->qdok->currentRow();
    library.DBGrid1->scrollTo(library.DBGrid1->model()->index(row, 0));
    forgetOpened();

    QString message;
    if (refused) {
        whenMessageBox([&message](QMessageBox *box) {
            message = box->text();
            press(box, QMessageBox::Ok);
        });
    }
    doubleClick(library.DBGrid1->viewport(), rowCentre(library.DBGrid1, row));
    if (refused) {
        QCOMPARE(message, QStringLiteral("Dokument „%1” nie zostanie otwarty, bo jego ścieżka "
                                         "prowadzi poza folder bazy dokumentów.")
                              .arg(patch + nazwa));
        QTest::qWait(200);
        QCOMPARE(opened(), QStringList{});
    } else {
        QTRY_COMPARE(opened().size(), 1);
        QCOMPARE(QDir::cleanPath(opened().first()),
                 documents.folder.filePath(QStringLiteral("druki/Kadry/Umowy/Umowa o pracę.rtf")));
    }
}

void DocumentLibraryTest::ctrlDeleteRemovesTheEntryOnly_data() {
    QTest::addColumn<bool>("instructions");
    QTest::addColumn<bool>("confirm");

    QTest::newRow("main list, OK") << false << true;
    QTest::newRow("main list, Cancel") << false << false;
    QTest::newRow("instruction list, OK") << true << true;
}

void DocumentLibraryTest::ctrlDeleteRemovesTheEntryOnly() {
    QFETCH(bool, instructions);
    QFETCH(bool, confirm);
    fixture::Documents documents;
    DocumentLibrary &library = *documents.library;
    DbGrid *grid = instructions ? library.DBGrid8 : library.DBGrid1;
    const QString file = documents.folder.filePath(instructions ? QStringLiteral("db/kompdinst.db")
                                                                : QStringLiteral("db/varnel.db"));
    documents.host.setCurrentIndex(instructions ? 5 : 0);
    const int before = fixture::rowsInFile(file);
    grid->dataset()->moveTo(ids(grid->dataset()).indexOf(instructions ? 2 : 1));
    const QString document = DocumentLibrary::documentPath(
        documents.folder.path(),
        instructions ? QStringLiteral("dane\\") : QStringLiteral("druki\\"), grid->dataset());
    QVERIFY(QDir().mkpath(QFileInfo(document).path()));
    QFile(document).open(QIODevice::WriteOnly);

    Seen question;
    answerMessage(&question, confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(question.text, QStringLiteral("Delete record?"));
    QCOMPARE(fixture::rowsInFile(file), confirm ? before - 1 : before);
    QCOMPARE(grid->dataset()->recordCount(), confirm ? before - 1 : before);
    QVERIFY(QFile::exists(document));
}

QTEST_MAIN(DocumentLibraryTest)
#include "DocumentLibraryTest.moc"
