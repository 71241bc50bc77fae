#include "app/ShowSequence.h"

#include "app/Tgl.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "documents/CategoryTree.h"
#include "ui/DataStatus.h"
#include "web/BrowserView.h"

#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

void setTreeFontSize(QTreeWidget *tree) {
    QFont font = tree->font();
    font.setPointSize(10);
    tree->setFont(font);
}

} // namespace

void runShowSequence(Tgl &window) {
    const QString programFolder = window.programFolder();

    // The tree of the document base is optional; the trainings tree is not.
    const QString documentTree = window.workingFile(QStringLiteral("tree.txt"));
    if (QFileInfo::exists(documentTree))
        loadCategoryTree(window.TreeView1, documentTree);
    setTreeFontSize(window.TreeView1);
    loadCategoryTree(window.TreeView2, window.workingFile(QStringLiteral("treekompdinst.txt")));
    setTreeFontSize(window.TreeView2);

    dm->setDatabaseFolder(programFolder);
    window.dataStatus()->watch(dm->Zkompd);
    dm->ZConnection3->connect();
    dm->ZConnection1->connect();
    for (Dataset *dataset : dm->openOrder())
        dataset->open();

    window.PageControl1->tabBar()->hide();
    if (window.crm->hasBrowser())
        window.loadPortal();
    window.showPage(5);
    window.AdvToolBarButton16Click();
}
