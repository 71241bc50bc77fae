#include "app/DataStart.h"

#include "config.h"
#include "contractors/ContractorFolder.h"
#include "data/DbError.h"
#include "ui/Command.h"
#include "upkeep/DailyBackup.h"
#include "upkeep/InstanceLock.h"
#include "upkeep/SchemaUpgrade.h"
#include "upkeep/SqliteFile.h"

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
    for (const QString &file : m_folder.databaseFiles()) {
        // A missing file is left to the opening of its datasets, which reports it.
        if (!QFileInfo::exists(file))
            continue;
        check(file);
        if (!m_damaged.contains(file))
            upgrade(file);
    }
    keepContractorKeys();
    return true;
}

// A new contractor must not get the key, and with it the document folder, of one added after
// the copy of the file now in use was made: checked at every start, as a copy may have been
// restored since the last.
void DataStart::keepContractorKeys() {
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
    if (m_lock->tryLock())
        return true;
    const QString host = m_lock->holderHost();
    if (host.isEmpty()) {
        tell(QMessageBox::Critical, QStringLiteral("Nie można założyć blokady folderu danych %1.")
                                        .arg(shown(m_folder.path())));
        return false;
    }
    const QString user = m_lock->holderUser();
    tell(
        QMessageBox::Critical,
        QStringLiteral("Program jest już uruchomiony na tych samych danych: komputer %1, "
                       "użytkownik %2.\n\nFolder danych: %3\n\nDwa programy na tych samych "
                       "plikach nadpisywałyby sobie nawzajem zmiany. Zakończ tamten program "
                       "i uruchom ten ponownie.")
            .arg(host, user.isEmpty() ? QStringLiteral("nieznany") : user, shown(m_folder.path())));
    return false;
}

void DataStart::check(const QString &file) {
    QString damage;
    try {
        damage = SqliteFile(file, SqliteFile::Mode::ReadWrite).damage();
    } catch (const DbError &error) {
        damage = error.message();
    }
    if (damage.isEmpty())
        return;
    m_damaged << file;
    const QString copy = m_rotation.newestGoodCopy(file);
    QString text = QStringLiteral("Plik bazy danych %1 jest uszkodzony.").arg(shown(file));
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

void DataStart::startBackup() {
    QStringList sound;
    for (const QString &file : m_folder.databaseFiles()) {
        if (QFileInfo::exists(file) && !m_damaged.contains(file))
            sound << file;
    }
    m_backup = std::make_unique<DailyBackup>(m_rotation, sound);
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
