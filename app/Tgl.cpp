#include "app/Tgl.h"

#include "app/RibbonContent.h"
#include "app/ServerStart.h"
#include "app/ShowSequence.h"
#include "contractors/ContractorRegister.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "diary/DiaryPage.h"
#include "documents/DocumentLibrary.h"
#include "forms/Tdodfirma.h"
#include "personnel/PersonnelRegister.h"
#include "staff/StaffRegister.h"
#include "ui/Command.h"
#include "ui/DataStatus.h"
#include "ui/DbGrid.h"
#include "ui/EdgeResizer.h"
#include "ui/Fonts.h"
#include "ui/LazyPage.h"
#include "ui/Ribbon.h"
#include "web/WebPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

Tgl *gl = nullptr;

Tgl::Tgl(QWidget *parent)
    : QMainWindow(parent, Qt::FramelessWindowHint)
    , AdvToolBarPager1(new Ribbon(QStringLiteral("Kompendor BHP 2019"), this))
    , PageControl1(new QTabWidget(this)) {
    setObjectName(QStringLiteral("gl"));
    // The desktop shows this caption on the task-bar button; the ribbon draws the title.
    setWindowTitle(QStringLiteral("gl"));
    setAccessibleName(QStringLiteral("Kompendor BHP 2019"));
    QFont windowFont = font();
    if (hasFontFamily(QStringLiteral("Tahoma")))
        windowFont.setFamily(QStringLiteral("Tahoma"));
    windowFont.setPointSize(8);
    setFont(windowFont);
    new EdgeResizer(this);

    AdvToolBarPager1->setObjectName(QStringLiteral("AdvToolBarPager1"));
    buildRibbon(AdvToolBarPager1, this);

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(tr("Strony robocze"));
    PageControl1->setDocumentMode(true);
    // The document pages hold what the window shows first and what the show sequence fills;
    // the web page holds the browser's surface, which the window must know before it is shown.
    // The other pages are made when they first come to the front or are asked for.
    TabSheet1 = addPage(QStringLiteral("TabSheet1"), QStringLiteral("dokumenty"));
    TabSheet2 = addLazyPage(QStringLiteral("TabSheet2"), QStringLiteral("kompendorszefa"),
                            [this] { m_staff = new StaffRegister(TabSheet2, this); });
    kontrahenci = addLazyPage(QStringLiteral("kontrahenci"), QStringLiteral("kontrahenci"), [this] {
        m_contractors = new ContractorRegister(
            kontrahenci, [this] { return contractorFolder(); }, this);
        m_contractors->setSharedFolder(m_contractorFolderShared);
    });
    akta = addLazyPage(QStringLiteral("akta"), QStringLiteral("akta"),
                       [this] { m_personnel = new PersonnelRegister(akta, this); });
    TabSheet7 = addPage(QStringLiteral("TabSheet7"), QStringLiteral("web"));
    TabSheet8 = addPage(QStringLiteral("TabSheet8"), QStringLiteral("TabSheet8"));
    terminarz = addLazyPage(QStringLiteral("terminarz"), QStringLiteral("terminarz"),
                            [this] { m_diary = new DiaryPage(terminarz, this); });

    m_documents = new DocumentLibrary(
        TabSheet1, TabSheet8, [this](int index) { showPage(index); }, this);
    TreeView1 = m_documents->TreeView1;
    Splitter1 = m_documents->Splitter1;
    DBGrid1 = m_documents->DBGrid1;
    TreeView2 = m_documents->TreeView2;
    DBGrid8 = m_documents->DBGrid8;

    m_web = new WebPage(
        TabSheet7, [this](int index) { showPage(index); }, [this] { return programFolder(); },
        this);
    crm = m_web->crm;

    // A main window, so that screen readers see the frame of the program.
    auto *body = new QWidget(this);
    setCentralWidget(body);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AdvToolBarPager1);
    layout->addWidget(PageControl1, 1);
    m_dataStatus = new DataStatus(body);
    layout->addWidget(m_dataStatus);

    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setObjectName(QStringLiteral("refreshShortcut"));
    connect(refresh, &QShortcut::activated, this,
            [this] { Command::run([this] { refreshClick(); }); });

    // Restored, the window keeps within the screen's free area, where a small or scaled screen
    // has less room than the design size.
    const QSize design(DesignWidth, DesignHeight);
    const QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), design);
    setGeometry(QRect(available.topLeft(), design.boundedTo(available.size())));
    // On a short screen (a laptop's 768 pixels at a scale of 1.5 leave about 500) the ribbon
    // starts folded, leaving the room to the lists; a click on its tabs drops a page down.
    if (available.height() < ShortScreenHeight)
        AdvToolBarPager1->setCollapsed(true);
}

Tgl::~Tgl() = default;

QWidget *Tgl::addPage(const QString &name, const QString &caption) {
    auto *page = new QWidget(PageControl1);
    page->setObjectName(name);
    page->setAccessibleName(caption);
    PageControl1->addTab(page, caption);
    return page;
}

QWidget *Tgl::addLazyPage(const QString &name, const QString &caption,
                          std::function<void()> build) {
    auto *page = new LazyPage(PageControl1);
    page->setObjectName(name);
    page->setAccessibleName(caption);
    // A page binds itself to the data module that exists when it is made; bindDataSources
    // binds only the pages made before.
    page->setBuilder(std::move(build));
    PageControl1->addTab(page, caption);
    return page;
}

QString Tgl::programFolder() const {
    if (!m_programFolder.isEmpty())
        return m_programFolder;
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

QString Tgl::workingFile(const QString &fileName) const {
    if (m_workingFolder.isEmpty())
        return fileName;
    return QDir(m_workingFolder).filePath(fileName);
}

void Tgl::setFolders(const QString &programFolder, const QString &workingFolder) {
    m_programFolder = programFolder;
    m_workingFolder = workingFolder;
    m_documents->setProgramFolder(programFolder);
}

QString Tgl::contractorFolder() const {
    return m_contractorFolder.isEmpty() ? programFolder() + QStringLiteral("/rodo")
                                        : m_contractorFolder;
}

void Tgl::setContractorFolder(const QString &folder, bool shared) {
    m_contractorFolder = folder;
    m_contractorFolderShared = shared;
    if (m_contractors)
        m_contractors->setSharedFolder(shared);
}

const QString &Tgl::ss() const {
    return m_documents->ss;
}

void Tgl::bindDataSources() {
    m_documents->bindData();
    if (m_staff)
        m_staff->bindData();
    if (m_personnel)
        m_personnel->bindData();
    if (m_diary)
        m_diary->bindData();
    if (m_contractors)
        m_contractors->bindData();
}

StaffRegister *Tgl::staff() {
    static_cast<LazyPage *>(TabSheet2)->build();
    return m_staff;
}

PersonnelRegister *Tgl::personnel() {
    static_cast<LazyPage *>(akta)->build();
    return m_personnel;
}

ContractorRegister *Tgl::contractors() {
    static_cast<LazyPage *>(kontrahenci)->build();
    return m_contractors;
}

DiaryPage *Tgl::diary() {
    static_cast<LazyPage *>(terminarz)->build();
    return m_diary;
}

void Tgl::buildPages() {
    staff();
    personnel();
    contractors();
    diary();
}

void Tgl::showPage(int index) {
    PageControl1->setCurrentIndex(index);
}

void Tgl::loadPortal() {
    m_web->loadPortal();
}

void Tgl::showEvent(QShowEvent *event) {
    // Shown events arrive before the window reaches the screen, so the window appears only
    // once the sequence has finished or stopped at its first failure.
    if (!m_shown) {
        m_shown = true;
        // The staff register is the working page where the sequence stops short of its own
        // page; it is made only then.
        Command::run([this] { runShowSequence(*this); });
        if (PageControl1->currentWidget() == TabSheet1)
            PageControl1->setCurrentWidget(TabSheet2);
    }
    QMainWindow::showEvent(event);
}

void Tgl::AdvToolBarButton16Click() {
    m_documents->AdvToolBarButton16Click();
}

void Tgl::AdvToolBarButton3Click() {
    m_documents->AdvToolBarButton3Click();
}

void Tgl::AdvToolBarButton5Click() {
    m_documents->AdvToolBarButton5Click();
}

void Tgl::AdvToolBarButton4Click() {
    m_documents->AdvToolBarButton4Click();
}

void Tgl::AdvToolBarButton1Click() {
    showPage(0);
}

void Tgl::AdvToolBarButton2Click() {
    m_documents->AdvToolBarButton2Click();
}

void Tgl::AdvToolBarButton26Click() {
    showPage(2);
}

void Tgl::AdvToolBarButton27Click() {
    showPage(3);
}

void Tgl::AdvToolBarButton28Click() {
    showPage(1);
}

// "Faktury JPK" opens the national e-invoice system's application on the web page.
void Tgl::AdvToolBarButton30Click() {
    m_web->AdvToolBarButton30Click();
}

// The diary is read afresh each time it is brought to the front, never at start-up.
void Tgl::AdvToolBarButton8Click() {
    showPage(6);
    diary()->refresh();
}

void Tgl::AdvToolBarButton40Click() {
    dodfirma->openFirm();
}

void Tgl::AdvToolBarButton14Click() {
    m_web->AdvToolBarButton14Click();
}

void Tgl::AdvToolBarButton12Click() {
    m_web->AdvToolBarButton12Click();
}

void Tgl::AdvToolBarButton13Click() {
    m_web->AdvToolBarButton13Click();
}

void Tgl::AdvToolBarButton9Click() {
    m_web->AdvToolBarButton9Click();
}

void Tgl::AdvToolBarButton11Click() {
    m_web->AdvToolBarButton11Click();
}

void Tgl::AdvToolBarButton10Click() {
    m_web->AdvToolBarButton10Click();
}

void Tgl::AdvToolBarButton15Click() {
    m_web->AdvToolBarButton15Click();
}

// The datasets shown in the page's grids, masters before their details, so that a detail
// follows its master's record as read again.
void Tgl::refreshClick() {
    QWidget *page = PageControl1->currentWidget();
    if (page == terminarz) {
        diary()->refresh();
        return;
    }
    QList<Dataset *> shown;
    for (const DbGrid *grid : page->findChildren<DbGrid *>())
        if (grid->dataset())
            shown << grid->dataset();
    for (Dataset *dataset : dm->openOrder())
        if (shown.contains(dataset))
            dataset->refresh();
}

void Tgl::AdvToolBarButton39Click() {
    ServerMove::run(programFolder(), this, m_afterQuit);
    if (m_afterQuit.restart)
        close();
}
