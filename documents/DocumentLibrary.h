#pragma once

#include "documents/ContentSearch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Dataset;
class DbGrid;
class DocumentOpener;
class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QWidget;

// The two document pages of the main window: the main document base on page 0 (category tree,
// splitter and document list) and the instruction and safety base on page 5 (fixed categories,
// the trainings tree and the document list). Builds their widgets into the given pages and owns
// their commands. The ribbon handlers throw on failure; wire them through Command::run. The tree
// clicks, double-clicks and Ctrl+Delete of the lists run through it already.
class DocumentLibrary : public QObject {
    Q_OBJECT
public:
    DocumentLibrary(QWidget *page0, QWidget *page5, std::function<void(int)> showPage,
                    QObject *parent = nullptr);

    // Binds the two lists to the data module's DataSource1 and DataSource3; the constructor
    // does so when the data module already exists.
    void bindData();

    // The folder documents are found under; the program's folder unless set.
    QString programFolder() const { return m_programFolder; }
    void setProgramFolder(const QString &folder);

    // Page 0.
    QTreeWidget *TreeView1;
    QSplitter *Splitter1;
    DbGrid *DBGrid1;
    // Page 5.
    QTreeWidget *TreeView2;
    DbGrid *DBGrid8;

    // The caption of the last category chosen by a tree click.
    QString ss;

    void TreeView1Click();
    void TreeView2Click();
    // Fixed categories: "Państwowa Inspekcja Pracy", "BHP", "Instrukcje BHP i PPOŻ", "Szkolenia".
    void AdvToolBarButton16Click();
    void AdvToolBarButton3Click();
    void AdvToolBarButton5Click();
    void AdvToolBarButton4Click();
    // Search documents by name; or, with the search dialog's check box on, by name and text.
    void AdvToolBarButton2Click();
    // Open the current document of the main list, and of the instruction list.
    void DBGrid1DblClick();
    void DBGrid8DblClick();

    // "Wypełnij danymi…" above each list and in its context menu: a copy of the current
    // document filled from the records into "wypelnione" in the program folder, for a document
    // that has fields to fill.
    QPushButton *btnWypelnij1;
    QPushButton *btnWypelnij8;
    QMenu *menuDBGrid1;
    QMenu *menuDBGrid8;
    QAction *actWypelnij1;
    QAction *actWypelnij8;
    void btnWypelnij1Click();
    void btnWypelnij8Click();

    // Lists the documents whose folder contains `text`, ASCII letters in any case.
    static void applyCategoryFilter(Dataset *documents, const QString &text);
    // Lists the main base's documents whose name contains `text`, ASCII letters in any case.
    static void searchByName(Dataset *documents, const QString &text);
    // Lists the rows of `documents` whose `id` is one of `ids`, in that order.
    static void listDocuments(Dataset *documents, const QList<qint64> &ids);
    // The full path of the current document of `documents` under `root` ("druki\" or "dane\").
    static QString documentPath(const QString &programFolder, const QString &root,
                                const Dataset *documents);
    // The full path of the document of folder `patch` and name `nazwa` under `root`.
    static QString documentPath(const QString &programFolder, const QString &root,
                                const QVariant &patch, const QVariant &nazwa);

    // The three document bases as the search dialog searches them in their text.
    ContentSearch *contentSearch() const { return m_contentSearch.get(); }
    // Opens a document the search dialog found, and makes it the current row of its list when
    // that list is shown and holds it.
    void openFound(const ContentSearch::Result &found);

private:
    void buildPage0(QWidget *page);
    void buildPage5(QWidget *page);
    void fixedCategory(const QString &text, bool showTrainings);
    void filterBySelectedNode(QTreeWidget *tree, Dataset *documents);
    void openDocument(const QString &root, const Dataset *documents);
    QPushButton *addFillBar(QBoxLayout *pageLayout, const QString &name,
                            void (DocumentLibrary::*command)());
    QMenu *addFillMenu(DbGrid *grid, Dataset *(*documents)(), QAction **action,
                       void (DocumentLibrary::*command)());
    void fillDocument(const QString &root, const Dataset *documents);
    void updateFillCommands();
    static void showFillable(QPushButton *button, bool fillable);

    void reportWhenEmpty(const Dataset *documents);

    std::function<void(int)> m_showPage;
    QString m_programFolder;
    DocumentOpener *m_opener;
    std::unique_ptr<ContentSearch> m_contentSearch;
};
