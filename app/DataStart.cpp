#include "app/DataStart.h"

#include "config.h"
#include "contractors/ContractorFolder.h"
#include "data/DbError.h"
#include "ui/Command.h"
#include "upkeep/DailyBackup.h"
#include "upkeep/InstanceLock.h"
#include "upkeep/SchemaUpgrade.h"
#include "upkeep/ServerBackup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>

namespace {

void tell(QMessageBox::Icon icon, const QString &text) {
    QMessageBox box(icon, Command::title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

DataFolder DataStart::locate() {
    const QString program = QCoreApplication::applicationDirPath();
    return DataFolder(program, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                      program + QStringLiteral("/" KOMPENDOR_BUNDLE));
}

DataStart::DataStart(DataFolder folder, BackupRotation::Clock clock, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_rotation(m_folder.backupFolder(), std::move(clock)) {}

DataStart::~DataStart() = default;

bool DataStart::prepare() {
    try {
        m_folder.create();
    } catch (const DbError &error) {
        tell(QMessageBox::Critical,
             QStringLiteral("Nie można przygotować folderu danych: %1.").arg(error.message()));
        return false;
    }
    if (!lock())
        return false;
    try {
        m_folder.fill();
    } catch (const DbError &error) {
        tell(QMessageBox::Critical,
             QStringLiteral("Nie można skopiować danych programu do folderu %1: %2.")
                 .arg(shown(m_folder.path()), error.message()));
        return false;
    }
    // Personal data: the folder and its copies are the user's alone. A file system that keeps no
    // permissions (a USB stick) is no reason not to start.
    for (const QString &folder : m_folder.keepPrivate())
        std::fprintf(stderr,
                     "kompendor: nie można ograniczyć dostępu do folderu %s do właściciela\n",
                     qPrintable(QDir::toNativeSeparators(folder)));
    m_folder.useSettings(QDir(m_folder.path()).filePath(QStringLiteral("kompendor.ini")));
    // Edits made now stay in the user's folder: from the program's folder the next start would
    // seem to have lost them.
    if (!m_folder.readOnlyProgram().isEmpty()) {
        tell(QMessageBox::Warning,
             QStringLiteral("Folder programu %1 jest tylko do odczytu (np. pendrive "
                            "zabezpieczony przed zapisem).\n\nProgram pracuje na danych "
                            "w folderze %2 i tam zapisuje wszystkie zmiany; dane w folderze "
                            "programu pozostają bez zmian.")
                 .arg(shown(m_folder.readOnlyProgram()), shown(m_folder.path())));
    }
    for (const QString &file : usedFiles()) {
        // A missing file is left to the opening of its datasets, which reports it.
        if (!QFileInfo::exists(file)) {
            m_missing << file;
            continue;
        }
        check(file);
        if (!m_damaged.contains(file))
            upgrade(file);
    }
    keepContractorKeys();
    checkContractorFolder();
    return true;
}

// Told at start, not at the first click on a contractor: the rest of the program works on, and
// nothing is made in place of a share that is not mounted.
void DataStart::checkContractorFolder() {
    const QString problem = m_folder.contractorFolderProblem();
    if (problem.isEmpty())
        return;
    QString text = QStringLiteral("Folder dokumentów kontrahentów %1 jest niedostępny: %2.\n\n"
                                  "Dokumentów kontrahentów nie można teraz oglądać ani dodawać; "
                                  "pozostałe dane programu działają bez zmian.")
                       .arg(shown(m_folder.contractorFolder()), problem);
    if (m_folder.contractorFolderShared())
        text += QStringLiteral("\n\nFolder wskazuje wpis rodo= w sekcji [dane] pliku "
                               "kompendor.ini.");
    tell(QMessageBox::Warning, text);
}

// A new contractor must not get the key, and with it the document folder, of one added after
// the copy of the file now in use was made: checked at every start, as a copy may have been
// restored since the last.
void DataStart::keepContractorKeys() {
    // A server's keys are its own; the local file is not touched then.
    if (m_server)
        return;
    const QString staff = m_folder.databaseFile(QStringLiteral("kadrel.db"));
    if (!QFileInfo::exists(staff) || m_damaged.contains(staff))
        return;
    try {
        ContractorFolder::keepKeysPastFolders(staff, m_folder.contractorFolder());
    } catch (const DbError &error) {
        tell(QMessageBox::Warning, error.message());
    }
}

bool DataStart::lock() {
    m_lock = std::make_unique<InstanceLock>(m_folder.path());
    const InstanceLock::Result result = m_lock->lock();
    if (result == InstanceLock::Result::Locked)
        return true;
    const QString file = shown(m_lock->fileName());
    if (result == InstanceLock::Result::Failed) {
        tell(QMessageBox::Critical,
             QStringLiteral("Nie można założyć blokady folderu danych: plik %1 (%2).")
                 .arg(file, m_lock->error()));
        return false;
    }
    const QString host = m_lock->holderHost();
    if (host.isEmpty()) {
        tell(QMessageBox::Critical,
             QStringLiteral("Plik blokady %1 nie podaje, który program go założył, a jest "
                            "w użyciu.\n\nJeśli żaden program nie pracuje na tych danych, usuń "
                            "ten plik i uruchom program ponownie.")
                 .arg(file));
        return false;
    }
    const QString user = m_lock->holderUser();
    tell(QMessageBox::Critical,
         QStringLiteral("Program jest już uruchomiony na tych samych danych: komputer %1, "
                        "użytkownik %2.\n\nFolder danych: %3\n\nDwa programy na tych samych "
                        "plikach nadpisywałyby sobie nawzajem zmiany. Zakończ tamten program "
                        "i uruchom ten ponownie. Jeśli na pewno już nie działa (np. komputer %1 "
                        "został wyłączony lub uruchomiony ponownie), usuń plik blokady %4.")
             .arg(host, user.isEmpty() ? QStringLiteral("nieznany") : user, shown(m_folder.path()),
                  file));
    return false;
}

void DataStart::check(const QString &file) {
    const QString damage = BackupRotation::fault(file, file);
    if (damage.isEmpty())
        return;
    m_damaged << file;
    const QString copy = m_rotation.newestGoodCopy(file);
    const bool empty = damage == BackupRotation::EmptyFile || damage == BackupRotation::ForeignFile;
    QString text = (empty ? QStringLiteral("Plik bazy danych %1 nie zawiera danych programu.")
                          : QStringLiteral("Plik bazy danych %1 jest uszkodzony."))
                       .arg(shown(file));
    if (copy.isEmpty()) {
        text += QStringLiteral("\n\nW folderze %1 nie ma dobrej kopii zapasowej tego pliku.")
                    .arg(shown(m_rotation.folder()));
    } else {
        text += QStringLiteral("\n\nNajnowsza dobra kopia zapasowa: %1\n\nZamknij program i "
                               "przywróć tę kopię, jak opisuje plik README.")
                    .arg(shown(copy));
    }
    text += QStringLiteral("\n\nSzczegóły: %1").arg(damage.left(300));
    tell(QMessageBox::Critical, text);
}

void DataStart::upgrade(const QString &file) {
    try {
        SchemaUpgrade upgrade(file, SchemaUpgrade::scriptFor(file));
        if (!upgrade.needed())
            return;
        if (QFileInfo(file).fileName() == QStringLiteral("kadrel.db"))
            upgrade.setKeyFloor(QStringLiteral("kontr"),
                                ContractorFolder::largestFolderKey(m_folder.contractorFolder()));
        upgrade.run(m_rotation);
    } catch (const DbError &error) {
        tell(QMessageBox::Warning,
             QStringLiteral("Nie udało się zaktualizować pliku bazy danych %1: %2.\n\nPlik "
                            "pozostał bez zmian; program pracuje na nim w dotychczasowej "
                            "postaci.")
                 .arg(shown(file), error.message()));
    }
}

QStringList DataStart::usedFiles() const {
    QStringList files = m_folder.databaseFiles();
    if (m_server)
        files.removeIf([](const QString &file) {
            return QFileInfo(file).fileName() == QStringLiteral("kadrel.db");
        });
    return files;
}

void DataStart::startBackup() {
    QStringList sound;
    for (const QString &file : usedFiles()) {
        if (QFileInfo::exists(file) && !m_damaged.contains(file) && !m_missing.contains(file))
            sound << file;
    }
    m_backup = std::make_unique<DailyBackup>(m_rotation, sound);
    connect(m_backup.get(), &DailyBackup::clockBehind, this,
            [this](const QDateTime &now, const QDateTime &newest) {
                const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
                tell(QMessageBox::Warning,
                     QStringLiteral("Zegar komputera wskazuje %1, a najnowsza kopia zapasowa "
                                    "w folderze %2 jest z %3. Sprawdź datę, godzinę i strefę "
                                    "czasową komputera.\n\nDo tego czasu program zachowuje "
                                    "każdą nową kopię, a usuwa najstarsze.")
                         .arg(now.toString(format), shown(m_rotation.folder()),
                              newest.toString(format)));
            });
    connect(m_backup.get(), &DailyBackup::finished, this,
            [this](const QStringList &, const QStringList &failures) { tellFailures(failures); });
    m_backup->start();
    if (!m_server)
        return;
    m_serverBackup = std::make_unique<ServerBackup>(m_rotation, *m_server, m_serverTools);
    connect(m_serverBackup.get(), &ServerBackup::finished, this,
            [this](const QStringList &, const QStringList &failures) { tellFailures(failures); });
    m_serverBackup->start();
}

void DataStart::tellFailures(const QStringList &failures) {
    if (!failures.isEmpty()) {
        tell(
            QMessageBox::Warning,
            QStringLiteral("Nie udało się wykonać kopii zapasowej:\n%1").arg(failures.join(u'\n')));
    }
}
