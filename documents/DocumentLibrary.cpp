/*
 * Fills two pages with document lists, one for the main base and one for the instructions, and
 * turns the current row into a file path to open or to fill with data. The tree, the fixed
 * category commands and the search all work by reopening a page's dataset with one of three
 * queries; the grids follow through their data sources. Every path goes through `documentPath`,
 * which throws DbError when there is no row or the path leaves the base's folder. A change of the
 * current row in either dataset runs `updateFillCommands`, which decides whether filling is
 * offered. The pages are built before the datasets are bound, because binding already touches the
 * grids, buttons and actions.
 */
#include "documents/DocumentLibrary.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Tdm.h"
#include "documents/CategoryTreeWidget.h"
#include "documents/DocumentOpener.h"
#include "documents/Tszukajdok.h"
#include "forms/DocumentFill.h"
#include "forms/FormFill.h"
#include "ui/Command.h"
#include "ui/CommandBar.h"
#include "ui/DbGrid.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <limits>

namespace {

// The text is bound, not spliced into the query, but a `%` or `_` in it still works as a LIKE
// wildcard. SQLite's LIKE ignores case for A to Z by default, so "BHP" matches the lowered "bhp";
// Polish letters must agree in case with the stored folder. An empty text matches every row whose
// `patch` is not null.
const QString categoryQuery =
    QStringLiteral("select * from dokumenty where LOWER(patch) like '%' || ? || '%'");
const QString nameQuery =
    QStringLiteral("select * from dokumenty where LOWER(nazwa) like '%' || ? || '%'");
// The ids come as one JSON array, used twice: its values choose the rows and its keys, the
// positions, order them. With "[7,3]" document 7 has key 0 and document 3 key 1, so 7 is listed
// first although its id is larger. An empty array gives no rows.
const QString listQuery =
    QStringLiteral("select * from dokumenty where id in (select value from json_each(?1)) order by "
                   "(select key from json_each(?1) where value = dokumenty.id)");

// Where the documents of each base searched by their text are found, in the order of the
// search's bases: the main base, the second base (whose files are the main base's own and which
// no list shows) and the instruction base.
constexpr int mainBase = 0;
// These numbers are positions in the vector built in `bindData`; reordering the bases there means
// changing them here too.
constexpr int instructionBase = 2;
// Each root must end in a separator, as the folder from the row is appended to it directly. The
// backslashes are turned round in `documentPath` where the platform uses "/".
const QString mainRoot = QStringLiteral("druki\\");
const QString instructionRoot = QStringLiteral("dane\\");

// A missing family leaves the application's own font family, but the size is set either way.
QFont fontOrDesktop(const QString &family, int pointSize) {
    QFont font = QApplication::font();
    if (hasFontFamily(family))
        font.setFamily(family);
    font.setPointSize(pointSize);
    return font;
}

// Only A to Z are lowered, as the database's LOWER does; Polish capitals stay as typed.
QString asciiLower(QString text) {
    for (QChar &c : text) {
        // "BHP Łódź" becomes "bhp Łódź": Ł lies outside the range and is kept.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

DbGrid *documentGrid(const QString &name, const QString &accessibleName, QWidget *parent) {
    auto *grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setAccessibleName(accessibleName);
    grid->setFont(fontOrDesktop(QStringLiteral("Tahoma"), 10));
    grid->horizontalHeader()->setFont(fontOrDesktop(QStringLiteral("Arial"), 11));
    grid->addColumn(QStringLiteral("nazwa"), QStringLiteral("Nazwa dokumentu"), 400,
                    Qt::AlignCenter);
    // The grid has a single column, so stretching the last one makes the names fill the whole
    // width.
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

CategoryTreeWidget *categoryTree(const QString &name, const QString &accessibleName,
                                 QWidget *parent) {
    auto *tree = new CategoryTreeWidget(parent);
    tree->setObjectName(name);
    tree->setAccessibleName(accessibleName);
    return tree;
}

} // namespace

// Without `dm` the pages are built but stay unbound, and `m_contentSearch` stays null, which the
// search command checks for.
DocumentLibrary::DocumentLibrary(QWidget *page0, QWidget *page5, std::function<void(int)> showPage,
                                 QObject *parent)
    : QObject(parent)
    , m_showPage(std::move(showPage))
    , m_programFolder(QCoreApplication::applicationDirPath())
    , m_opener(new DocumentOpener(this)) {
    setObjectName(QStringLiteral("DocumentLibrary"));
    buildPage0(page0);
    buildPage5(page5);
    if (dm)
        bindData();
}

void DocumentLibrary::bindData() {
    DBGrid1->setDataSource(dm->DataSource1);
    DBGrid8->setDataSource(dm->DataSource3);
    // Both signals are needed: the current document can change by moving to another row or by the
    // rows being replaced under it.
    for (Dataset *documents : {dm->qdok, dm->qkompdinst}) {
        connect(documents, &Dataset::currentChanged, this, [this] { updateFillCommands(); });
        connect(documents, &Dataset::reset, this, [this] { updateFillCommands(); });
    }
    updateFillCommands();
    // The order here gives each result its `base` number. A new ContentSearch treats every base as
    // having no index until its `checkIndexes` is called, which does not happen here.
    m_contentSearch = std::make_unique<ContentSearch>(std::vector<ContentSearch::Base>{
        {QStringLiteral("Baza dokumentów"), dm->ZConnection1},
        {QStringLiteral("Druga baza dokumentów"), dm->ZConnection4},
        {QStringLiteral("Dokumenty BHP"), dm->ZConnection3}});
}

void DocumentLibrary::setProgramFolder(const QString &folder) {
    m_programFolder = folder;
    // The same row now leads to another file, so whether it has fields must be found out again.
    updateFillCommands();
}

void DocumentLibrary::buildPage0(QWidget *page) {
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Added before the splitter so that the bar stands above it.
    btnWypelnij1 =
        addFillBar(layout, QStringLiteral("btnWypelnij1"), &DocumentLibrary::btnWypelnij1Click);
    Splitter1 = new QSplitter(Qt::Horizontal, page);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setAccessibleName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    auto *tree = categoryTree(QStringLiteral("TreeView1"), QStringLiteral("Kategorie dokumentów"),
                              Splitter1);
    TreeView1 = tree;
    DBGrid1 = documentGrid(QStringLiteral("DBGrid1"), QStringLiteral("Baza dokumentów"), Splitter1);
    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(DBGrid1);
    // Extra width goes to the grid; the tree keeps its own when the window grows.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);
    // The dataset is passed as a function, not a pointer, because `dm` may still be null while the
    // page is built; it is read only when the menu is opened.
    menuDBGrid1 = addFillMenu(
        DBGrid1, [] { return dm->qdok; }, &actWypelnij1, &DocumentLibrary::btnWypelnij1Click);

    connect(tree, &CategoryTreeWidget::mouseClicked, this,
            [this] { Command::run([this] { TreeView1Click(); }); });
    // The grid runs its double click through the command wrapper.
    connect(DBGrid1, &DbGrid::doubleClicked, this, &DocumentLibrary::DBGrid1DblClick);
}

void DocumentLibrary::buildPage5(QWidget *page) {
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    btnWypelnij8 =
        addFillBar(pageLayout, QStringLiteral("btnWypelnij8"), &DocumentLibrary::btnWypelnij8Click);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pageLayout->addLayout(layout, 1);
    auto *tree = categoryTree(QStringLiteral("TreeView2"), QStringLiteral("Rodzaje szkoleń"), page);
    TreeView2 = tree;
    TreeView2->setFixedWidth(273);
    // Hidden until `fixedCategory` is called for the trainings.
    TreeView2->hide();
    DBGrid8 = documentGrid(QStringLiteral("DBGrid8"), QStringLiteral("Dokumenty BHP"), page);
    layout->addWidget(TreeView2);
    layout->addWidget(DBGrid8, 1);
    menuDBGrid8 = addFillMenu(
        DBGrid8, [] { return dm->qkompdinst; }, &actWypelnij8, &DocumentLibrary::btnWypelnij8Click);

    connect(tree, &CategoryTreeWidget::mouseClicked, this,
            [this] { Command::run([this] { TreeView2Click(); }); });
    connect(DBGrid8, &DbGrid::doubleClicked, this, &DocumentLibrary::DBGrid8DblClick);
}

void DocumentLibrary::applyCategoryFilter(Dataset *documents, const QString &text) {
    documents->reopen(categoryQuery, {text});
}

void DocumentLibrary::searchByName(Dataset *documents, const QString &text) {
    documents->reopen(nameQuery, {text});
}

void DocumentLibrary::filterBySelectedNode(QTreeWidget *tree, Dataset *documents) {
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    // With nothing selected, the list and `ss` stay as they were.
    if (selected.isEmpty())
        return;
    // Only the node's own text is used, not its parents', so the list holds every document with
    // that text anywhere in its folder. `ss` is shared by both trees and holds the last text
    // chosen in either.
    ss = selected.first()->text(0);
    applyCategoryFilter(documents, ss);
}

void DocumentLibrary::TreeView1Click() {
    filterBySelectedNode(TreeView1, dm->qdok);
}

void DocumentLibrary::TreeView2Click() {
    filterBySelectedNode(TreeView2, dm->qkompdinst);
}

void DocumentLibrary::fixedCategory(const QString &text, bool showTrainings) {
    m_showPage(5);
    // Set both ways, since an earlier trainings command may have left the tree visible.
    TreeView2->setVisible(showTrainings);
    applyCategoryFilter(dm->qkompdinst, text);
}

void DocumentLibrary::AdvToolBarButton16Click() {
    fixedCategory(QStringLiteral("Państwowa Inspekcja Pracy"), false);
}

void DocumentLibrary::AdvToolBarButton3Click() {
    // The match is on a part of the folder, so a folder named "Instrukcje BHP i PPOŻ" is listed
    // here as well.
    fixedCategory(QStringLiteral("BHP"), false);
}

void DocumentLibrary::AdvToolBarButton5Click() {
    // The capital Ż matters: neither LOWER nor LIKE changes its case, so "ppoż" would not match a
    // folder written "PPOŻ".
    fixedCategory(QStringLiteral("Instrukcje BHP i PPOŻ"), false);
}

void DocumentLibrary::AdvToolBarButton4Click() {
    fixedCategory(QStringLiteral("szkolenia"), true);
}

void DocumentLibrary::AdvToolBarButton2Click() {
    szukajdok->setContentSearch(m_contentSearch.get(),
                                [this](const ContentSearch::Result &found) { openFound(found); });
    // Cleared before the dialog runs, because the text is read from this field again once `exec`
    // returns.
    szukajdok->Edit1->clear();
    szukajdok->exec();
    if (szukajdok->searchesContent() && m_contentSearch) {
        QList<qint64> ids, instructions;
        // The list has no limit, unlike a list of a few best finds, and needs only the ids, so
        // working out snippets would be wasted. The finds come best first, and that order is
        // carried through the ids into the list.
        for (const ContentSearch::Result &found :
             m_contentSearch->find(szukajdok->Edit1->text(), std::numeric_limits<int>::max(),
                                   ContentSearch::Snippets::Later)) {
            if (found.base == mainBase)
                ids << found.hit.id;
            else if (found.base == instructionBase)
                instructions << found.hit.id;
        }
        // Found only among the instructions: they are listed on their own page, not reported
        // as nothing found under a list that showed them.
        if (ids.isEmpty() && !instructions.isEmpty()) {
            // Leaves by its own return, so that page 0 is not shown over the instructions. When
            // both bases have finds, only those of the main base are listed.
            m_showPage(5);
            TreeView2->setVisible(false);
            listDocuments(dm->qkompdinst, instructions);
            return;
        }
        listDocuments(dm->qdok, ids);
    } else {
        // Lowering Ś as well would lose matches: LOWER leaves "ŚWIADECTWO" as it is, and LIKE does
        // not equate ś with Ś.
        searchByName(dm->qdok, asciiLower(szukajdok->Edit1->text()));
    }
    m_showPage(0);
    // Asked after the page is shown, so the message appears over the list it speaks of.
    reportWhenEmpty(dm->qdok);
}

void DocumentLibrary::reportWhenEmpty(const Dataset *documents) {
    if (documents->recordCount() == 0) {
        QMessageBox box(QMessageBox::NoIcon, Command::title(),
                        QStringLiteral("Nie znalazłem żadnego dokumentu"), QMessageBox::Ok,
                        DBGrid1->window());
        box.exec();
    }
}

void DocumentLibrary::listDocuments(Dataset *documents, const QList<qint64> &ids) {
    QStringList list;
    for (const qint64 id : ids)
        list << QString::number(id);
    // Ids 7 and 3 go in as the single text "[7,3]"; no ids give "[]", which empties the list.
    documents->reopen(listQuery, {u'[' + list.join(u',') + u']'});
}

void DocumentLibrary::openFound(const ContentSearch::Result &found) {
    Dataset *documents = found.base == mainBase          ? dm->qdok
                         : found.base == instructionBase ? dm->qkompdinst
                                                         : nullptr;
    // For the second base this yields DBGrid8, but `documents` is null then and the grid is not
    // used.
    const DbGrid *grid = found.base == mainBase ? DBGrid1 : DBGrid8;
    // Making the row current is an extra for a list in view. A document not in the present list
    // leaves the current row alone and is still opened, since the path below comes from the find
    // itself.
    if (documents && documents->isOpen() && grid->isVisible()) {
        const int field = documents->field(QStringLiteral("id"));
        for (int row = 0; row < documents->rowCount(); ++row) {
            if (documents->value(row, field).toLongLong() == found.hit.id) {
                documents->moveTo(row);
                break;
            }
        }
    }
    m_opener->open(documentPath(m_programFolder,
                                found.base == instructionBase ? instructionRoot : mainRoot,
                                found.hit.patch, found.hit.nazwa));
}

QString DocumentLibrary::documentPath(const QString &programFolder, const QString &root,
                                      const Dataset *documents) {
    // Without a current row both values are passed as null, and the overload below answers with
    // DbError.
    const bool hasRow = documents->isOpen() && documents->currentRow() >= 0;
    return documentPath(programFolder, root,
                        hasRow ? documents->fieldValue(QStringLiteral("patch")) : QVariant(),
                        hasRow ? documents->fieldValue(QStringLiteral("nazwa")) : QVariant());
}

QString DocumentLibrary::documentPath(const QString &programFolder, const QString &root,
                                      const QVariant &patch, const QVariant &nazwa) {
    if (patch.isNull() || nazwa.isNull())
        throw DbError(
            QStringLiteral("Could not convert variant of type (Null) into type (String)"));

    QString folder = QDir::toNativeSeparators(programFolder);
    // Exactly one separator must stand between the program folder and the root, whether or not the
    // folder was given with one.
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    const auto local = [](QString path) {
        if (QDir::separator() == u'/')
            path.replace(u'\\', u'/');
        return path;
    };
    // Nothing is put between folder and name, so `patch` has to bring its own closing separator.
    // Where the separator is "/", "/opt/p" with root "druki\", patch "bhp\" and name "a.doc" gives
    // "/opt/p/druki/bhp/a.doc".
    const QString path = folder + local(root + patch.toString() + nazwa.toString());

    // The folder and the name come from the base's rows; they must not lead the desktop to a
    // file outside the base's own folder (through ".." to a system file or a program).
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(folder + local(root)));
    // Cleaning resolves each ".." before the comparison: patch "..\dane\" under "druki" becomes
    // ".../dane/" and is refused. The added "/" keeps a sibling such as "druki2" from passing as
    // "druki".
    if (!QDir::cleanPath(QDir::fromNativeSeparators(path)).startsWith(base + u'/'))
        throw DbError(QStringLiteral("Dokument „%1” nie zostanie otwarty, bo jego ścieżka "
                                     "prowadzi poza folder bazy dokumentów.")
                          .arg(patch.toString() + nazwa.toString()));
    return path;
}

void DocumentLibrary::openDocument(const QString &root, const Dataset *documents) {
    m_opener->open(documentPath(m_programFolder, root, documents));
}

void DocumentLibrary::DBGrid1DblClick() {
    openDocument(mainRoot, dm->qdok);
}

void DocumentLibrary::DBGrid8DblClick() {
    openDocument(instructionRoot, dm->qkompdinst);
}

QPushButton *DocumentLibrary::addFillBar(QBoxLayout *pageLayout, const QString &name,
                                         void (DocumentLibrary::*command)()) {
    // The layout must already be set on its page, as the bar takes its parent from there.
    auto *bar = new CommandBar(59, pageLayout->parentWidget());
    bar->setObjectName(name + QStringLiteral("Bar"));
    QPushButton *button = bar->addButton(name, QStringLiteral("Wypełnij\ndanymi…"),
                                         [this, command] { (this->*command)(); });
    // Offered once the current document is known to have fields.
    showFillable(button, false);
    pageLayout->addWidget(bar);
    return button;
}

// The context menu offers the command for the row it was opened on, which becomes the current
// one first, as a left click would make it.
QMenu *DocumentLibrary::addFillMenu(DbGrid *grid, Dataset *(*documents)(), QAction **action,
                                    void (DocumentLibrary::*command)()) {
    auto *menu = new QMenu(grid);
    // The grid must have its object name by now: "DBGrid1" gives "menuDBGrid1", and its last
    // character gives "actWypelnij1". The action goes out through `action`, since the return value
    // is the menu.
    menu->setObjectName(QStringLiteral("menu") + grid->objectName());
    *action = menu->addAction(QStringLiteral("Wypełnij danymi…"));
    (*action)->setObjectName(QStringLiteral("actWypelnij") + grid->objectName().right(1));
    (*action)->setEnabled(false);
    connect(*action, &QAction::triggered, this,
            [this, command] { Command::run([this, command] { (this->*command)(); }); });
    // Qt emits `customContextMenuRequested` only under this policy.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid, documents, menu](const QPoint &position) {
                // For a scroll area the position is in viewport coordinates, which is why
                // `indexAt` takes it as it is and the viewport maps it to the screen below.
                const QModelIndex index = grid->indexAt(position);
                // `dm` is tested before `documents()`, which reads through it.
                if (index.isValid() && dm && documents()->isOpen())
                    Command::runAside([&] { documents()->moveTo(index.row()); });
                // Run even when no row was hit or moved to, so that the action's state is fresh
                // when the menu appears.
                updateFillCommands();
                menu->popup(grid->viewport()->mapToGlobal(position));
            });
    return menu;
}

// Each command is offered for a document that has fields; its file is read to know.
void DocumentLibrary::updateFillCommands() {
    // `setProgramFolder` can get here before there is any data module.
    if (!dm)
        return;
    // A list without a current row, or a path that is refused, is an ordinary case here: the
    // DbError only means the command is not offered.
    const auto fillable = [this](const QString &root, const Dataset *documents) {
        try {
            return FormFill::hasFields(documentPath(m_programFolder, root, documents));
        } catch (const DbError &) {
            return false;
        }
    };
    // Both bases are checked on each call, whichever of them changed, so one call reads up to two
    // files.
    const bool main = fillable(mainRoot, dm->qdok);
    showFillable(btnWypelnij1, main);
    actWypelnij1->setEnabled(main);
    const bool instructions = fillable(instructionRoot, dm->qkompdinst);
    showFillable(btnWypelnij8, instructions);
    actWypelnij8->setEnabled(instructions);
}

// The tooltip says what the command does, or why it is not offered.
void DocumentLibrary::showFillable(QPushButton *button, bool fillable) {
    // Sets the button alone; the menu action of the same page is set beside each call in
    // `updateFillCommands`, and the two must agree.
    button->setEnabled(fillable);
    const QString tip = fillable ? QStringLiteral("Kopia dokumentu wypełniona danymi firmy, "
                                                  "pracownika lub kontrahenta")
                                 : QStringLiteral("Dostępne dla dokumentu z polami do "
                                                  "wypełnienia danymi firmy, pracownika lub "
                                                  "kontrahenta; wybrany dokument ich nie ma.");
    button->setToolTip(tip);
    button->setAccessibleDescription(tip);
}

// The path is worked out before `DocumentFill::run` starts, so a missing row or a refused path
// throws with nothing begun. The opener is handed over as a callback that takes the path to open,
// and the window of DBGrid1 serves the commands of both pages.
void DocumentLibrary::fillDocument(const QString &root, const Dataset *documents) {
    DocumentFill::run(
        documentPath(m_programFolder, root, documents), dm->Zkompd, m_programFolder,
        [this](const QString &path) { m_opener->open(path); }, DBGrid1->window());
}

void DocumentLibrary::btnWypelnij1Click() {
    fillDocument(mainRoot, dm->qdok);
}

void DocumentLibrary::btnWypelnij8Click() {
    fillDocument(instructionRoot, dm->qkompdinst);
}
