#include "app/DataStart.h"
#include "app/ServerStart.h"
#include "app/SlateClassico.h"
#include "app/Startup.h"
#include "app/Tgl.h"
#include "contractors/Tdodajkontr.h"
#include "data/Connection.h"
#include "data/Tdm.h"
#include "documents/Tszukajdok.h"
#include "forms/Tdodfirma.h"
#include "personnel/Tdodakta.h"
#include "personnel/Tdodzatr.h"
#include "staff/Tdodbad.h"
#include "staff/Tdodl4.h"
#include "staff/Tdodprac.h"
#include "staff/Tdodspoz.h"
#include "staff/Tdodurlop.h"
#include "ui/Command.h"
#include "web/WebEngine.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <memory>
#include <optional>

namespace {

template <typename Form> std::unique_ptr<Form> create(Form *&instance, QWidget *parent) {
    auto form = std::make_unique<Form>(parent);
    instance = form.get();
    return form;
}

} // namespace

int main(int argc, char **argv) {
    WebEngine::prepareProcess();
    QApplication application(argc, argv);
    prepareApplication(QCoreApplication::applicationDirPath());
    // The user's data location is named after the program; the desktop entry after its id.
    QApplication::setApplicationName(QStringLiteral("kompendor"));
    QApplication::setDesktopFileName(QStringLiteral("pl.kompendor.Kompendor"));

    SlateClassico::apply(application);

    const DataFolder folder = DataStart::locate();
    if (QCoreApplication::arguments().contains(QStringLiteral("--przenies-na-serwer")))
        return transferToServer(folder.path(), nullptr);

    // Where the staff data lives. A server is reached, its login answered and its schema
    // checked before any local file is touched; one that cannot be used ends the program.
    const StoreChoice store =
        StoreChoice::fromIniFile(QDir(folder.path()).filePath(QStringLiteral("kompendor.ini")));
    if (!store.problem.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, Command::title(), store.problem);
        box.exec();
        return 1;
    }
    std::optional<ServerAddress> server = store.server;
    if (server) {
        server->askPassword = [address = *server](const QString &reason) {
            return askServerPassword(address, reason, QApplication::activeWindow());
        };
        Connection probe(QStringLiteral("Zkompd"));
        probe.setServer(*server);
        if (!connectServer(probe))
            return 1;
    }

    // Before anything opens the files: one program per data folder, the files checked and
    // older ones upgraded.
    DataStart data(folder);
    if (server)
        data.setStaffServer(*server);
    if (!data.prepare())
        return 1;

    // The forms live for the whole run and go in the reverse order of their making: the
    // dialogs, the data module, then the main window. A top-level main window owns its
    // task-bar button.
    std::unique_ptr<Tgl> window;
    std::unique_ptr<Tdm> module;
    std::unique_ptr<Tszukajdok> search;
    std::unique_ptr<Tdodajkontr> contractor;
    std::unique_ptr<Tdodl4> sickLeave;
    std::unique_ptr<Tdodprac> employee;
    std::unique_ptr<Tdodspoz> lateness;
    std::unique_ptr<Tdodurlop> leave;
    std::unique_ptr<Tdodbad> examination;
    std::unique_ptr<Tdodakta> personnelFile;
    std::unique_ptr<Tdodzatr> employment;
    std::unique_ptr<Tdodfirma> firm;
    const bool created = Command::run([&] {
        window = create(gl, nullptr);
        module = std::make_unique<Tdm>();
        dm = module.get();
        if (server)
            dm->setStaffServer(*server);
        window->bindDataSources();
        search = create(szukajdok, window.get());
        contractor = create(dodajkontr, window.get());
        sickLeave = create(dodl4, window.get());
        employee = create(dodprac, window.get());
        lateness = create(dodspoz, window.get());
        leave = create(dodurlop, window.get());
        examination = create(dodbad, window.get());
        personnelFile = create(dodakta, window.get());
        employment = create(dodzatr, window.get());
        firm = create(dodfirma, window.get());
    });
    if (!created)
        return 1;

    window->setFolders(data.folder().path(), data.folder().treeFolder());
    window->setContractorFolder(data.folder().contractorFolder(),
                                data.folder().contractorFolderShared());
    window->showMaximized();
    // The day's copies are made once the window is up, from the event loop.
    data.startBackup();
    return application.exec();
}
