#include "app/DataStart.h"

#include "config.h"
#include "data/DbError.h"
#include "ui/Command.h"
#include "upkeep/DailyBackup.h"
#include "upkeep/InstanceLock.h"
#include "upkeep/SchemaUpgrade.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

void tell(QMessageBox::Icon icon, const QString &text) {
    QMessageBox box(icon, Command::title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// The largest contractor key that still names a document folder: a new contractor must not get
// a deleted one's number, and with it the deleted one's documents.
qint64 largestContractorFolder(const QString &folder) {
    qint64 largest = 0;
    for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 key = name.toLongLong(&number);
        if (number)
            largest = std::max(largest, key);
    }
    return largest;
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
    for (const QString &file : m_folder.databaseFiles()) {
        // A missing file is left to the opening of its datasets, which reports it.
        if (!QFileInfo::exists(file)) {
            m_missing << file;
            continue;
        }
        check(file);
        if (!m_damaged.contains(file))
            upgrade(file);
    }
    return true;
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
                                largestContractorFolder(m_folder.contractorFolder()));
        upgrade.run(m_rotation);
    } catch (const DbError &error) {
        tell(QMessageBox::Warning,
             QStringLiteral("Nie udało się zaktualizować pliku bazy danych %1: %2.\n\nPlik "
                            "pozostał bez zmian; program pracuje na nim w dotychczasowej "
                            "postaci.")
                 .arg(shown(file), error.message()));
    }
}

void DataStart::startBackup() {
    QStringList sound;
    for (const QString &file : m_folder.databaseFiles()) {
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
            [](const QStringList &, const QStringList &failures) {
                if (!failures.isEmpty()) {
                    tell(QMessageBox::Warning,
                         QStringLiteral("Nie udało się wykonać kopii zapasowej:\n%1")
                             .arg(failures.join(u'\n')));
                }
            });
    m_backup->start();
}
