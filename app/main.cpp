#include "app/DataStart.h"
#include "app/ServerMove.h"
#include "app/ServerStart.h"
#include "app/SlateClassico.h"
#include "app/Startup.h"
#include "app/Tgl.h"
#include "data/Connection.h"
#include "data/Tdm.h"
#include "ui/Command.h"
#include "ui/LazyForm.h"
#include "web/WebEngine.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>

#include <memory>
#include <optional>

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

    ServerMove::AfterQuit after;
    int status = 0;
    {
        // Before anything opens the files: one program per data folder, the files checked and
        // older ones upgraded.
        DataStart data(folder);
        if (server)
            data.setStaffServer(*server);
        if (!data.prepare())
            return 1;

        // The data module and the main window live for the whole run and go in the reverse
        // order of their making; the record dialogs, made the first time a command uses them,
        // go before the data module that they are bound to. A top-level main window owns its
        // task-bar button.
        std::unique_ptr<Tgl> window;
        std::unique_ptr<Tdm> module;
        const auto dialogsGo = qScopeGuard([] { LazyFormBase::destroyMade(); });
        const bool created = Command::run([&] {
            window = std::make_unique<Tgl>();
            gl = window.get();
            module = std::make_unique<Tdm>();
            dm = module.get();
            if (server)
                dm->setStaffServer(*server);
            window->bindDataSources();
            LazyFormBase::makeOnDemand(window.get());
        });
        if (!created)
            return 1;

        window->setFolders(data.folder().path(), data.folder().treeFolder());
        window->setContractorFolder(data.folder().contractorFolder(),
                                    data.folder().contractorFolderShared());
        window->showMaximized();
        // The day's copies are made once the window is up, from the event loop.
        data.startBackup();
        status = application.exec();
        after = window->afterQuit();
    }
    // The files are closed and the folder's lock is free: the local copies can be put away and
    // the program can start again, now on the server.
    if (after.restart)
        ServerMove::startAgain(folder.path(), after);
    return status;
}
