#pragma once

#include "app/ServerMove.h"

#include <QMainWindow>
#include <QString>
#include <QWidget>

#include <functional>

class BrowserView;
class DiaryPage;
class ContractorRegister;
class DataStatus;
class DbGrid;
class DocumentLibrary;
class PersonnelRegister;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class Ribbon;
class StaffRegister;
class WebPage;

// The main window: a frameless window whose ribbon draws the caption bar, over the page control
// with the six working pages. It builds the pages and the ribbon and holds the ribbon's
// handlers; each page's content and commands belong to its subsystem. Showing it the first
// time runs the show sequence.
class Tgl : public QMainWindow {
    Q_OBJECT
public:
    // The design client size, which the window takes at the top-left corner when restored, as
    // far as the screen has room for it.
    static constexpr int DesignWidth = 977;
    static constexpr int DesignHeight = 743;
    // A screen with less room than this, in device-independent pixels, starts with the ribbon
    // folded.
    static constexpr int ShortScreenHeight = 600;

    explicit Tgl(QWidget *parent = nullptr);
    ~Tgl() override;

    // The folder of the data (db/, druki/, dane/, rodo/), without a trailing separator: the
    // folder set by start-up, else the running program's folder.
    QString programFolder() const;
    // The tree files are looked up in the working folder: the current directory unless set.
    QString workingFile(const QString &fileName) const;
    // The data folder and the tree files' folder that start-up found (or a test's own).
    void setFolders(const QString &programFolder, const QString &workingFolder);
    // The contractors' folder: the one start-up found (`shared`: a network share named in
    // kompendor.ini), else `rodo` in the data folder.
    QString contractorFolder() const;
    void setContractorFolder(const QString &folder, bool shared);

    // Binds the pages' lists to the data module's data sources, once the module exists.
    void bindDataSources();

    // Makes the page with the given index (0 to 6) the visible working page.
    void showPage(int index);
    // Points the browser page at the portal, once the window is on screen.
    void loadPortal();

    // The pages' content; a page not made yet is made on the way.
    DocumentLibrary *documents() const { return m_documents; }
    StaffRegister *staff();
    PersonnelRegister *personnel();
    ContractorRegister *contractors();
    DiaryPage *diary();
    WebPage *web() const { return m_web; }
    // Makes every page's content now, for what walks the whole window.
    void buildPages();
    // Where the shared data lives, under the pages.
    DataStatus *dataStatus() const { return m_dataStatus; }
    // The caption of the last category chosen by a tree click.
    const QString &ss() const;

    Ribbon *AdvToolBarPager1;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *kontrahenci;
    QWidget *akta;
    QWidget *TabSheet7;
    QWidget *TabSheet8;
    QWidget *terminarz;
    QTreeWidget *TreeView1;
    QSplitter *Splitter1;
    DbGrid *DBGrid1;
    QTreeWidget *TreeView2;
    DbGrid *DBGrid8;
    BrowserView *crm;

public slots:
    // "Kompendor BHP 2019": the fixed document categories.
    void AdvToolBarButton16Click();
    void AdvToolBarButton3Click();
    void AdvToolBarButton5Click();
    void AdvToolBarButton4Click();
    // "Baza dokumentów": the document base page and the search.
    void AdvToolBarButton1Click();
    void AdvToolBarButton2Click();
    // "Biuro": the contractors, personnel files and staff register pages; invoices and diary.
    void AdvToolBarButton26Click();
    void AdvToolBarButton27Click();
    void AdvToolBarButton28Click();
    void AdvToolBarButton30Click();
    void AdvToolBarButton8Click();
    // "Dane firmy": the firm's details that the filled forms take.
    void AdvToolBarButton40Click();
    // "Dodatki": the web services and the desktop tools.
    void AdvToolBarButton14Click();
    void AdvToolBarButton12Click();
    void AdvToolBarButton13Click();
    void AdvToolBarButton9Click();
    void AdvToolBarButton11Click();
    void AdvToolBarButton10Click();
    void AdvToolBarButton15Click();
    // "Przenieś dane na serwer": the local staff file to a server the user names, after which
    // the program closes to start again on the server.
    void AdvToolBarButton39Click();
    // What is to follow the end of the program.
    const ServerMove::AfterQuit &afterQuit() const { return m_afterQuit; }
    // "Odśwież" (F5): the lists of the visible page read again.
    void refreshClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *addPage(const QString &name, const QString &caption);
    QWidget *addLazyPage(const QString &name, const QString &caption, std::function<void()> build);

    DocumentLibrary *m_documents;
    StaffRegister *m_staff = nullptr;
    PersonnelRegister *m_personnel = nullptr;
    DiaryPage *m_diary = nullptr;
    WebPage *m_web;
    ContractorRegister *m_contractors = nullptr;
    DataStatus *m_dataStatus = nullptr;
    QString m_programFolder;
    QString m_workingFolder;
    QString m_contractorFolder;
    bool m_contractorFolderShared = false;
    bool m_shown = false;
    ServerMove::AfterQuit m_afterQuit;
};

extern Tgl *gl;
