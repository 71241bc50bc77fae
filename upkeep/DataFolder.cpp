#include "upkeep/DataFolder.h"

#include "data/DbError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

namespace {

const QString DbFolder = QStringLiteral("db");

// Copies a file that the target lacks, under a ".part" name first, so that a copy cut short
// never passes for a whole one. The copy can be written by its owner whatever the bundle's
// permissions were.
void copyMissing(const QString &source, const QString &target) {
    if (QFileInfo::exists(target))
        return;
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, part) ||
        !QFile::setPermissions(part, QFile::permissions(part) | QFile::WriteOwner) ||
        !QFile::rename(part, target)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("nie można skopiować pliku %1 do %2").arg(source, target));
    }
}

void copyTree(const QString &source, const QString &target) {
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        copyMissing(file, target + u'/' + QDir(source).relativeFilePath(file));
    }
}

} // namespace

const QStringList DataFolder::DatabaseNames = {
    QStringLiteral("varnel.db"), QStringLiteral("brenvik.db"), QStringLiteral("kompdinst.db"),
    QStringLiteral("kadrel.db")};

DataFolder::DataFolder(const QString &programFolder, const QString &userFolder,
                       const QString &installedBundle, const Probe &canWrite)
    : m_canWrite(canWrite) {
    const QDir program(programFolder);
    const bool holdsData = program.exists(DbFolder);
    const bool installed = !holdsData && QDir(installedBundle).exists(DbFolder);
    const bool dbWritable = !holdsData || canWrite(program.filePath(DbFolder));
    m_besideProgram = !installed && canWrite(programFolder) && dbWritable;
    m_path = QDir::cleanPath(m_besideProgram ? programFolder : userFolder);
    m_bundle = QDir::cleanPath(installed ? installedBundle : programFolder);
    if (holdsData && !m_besideProgram)
        m_readOnlyProgram = QDir::cleanPath(programFolder);
}

QStringList DataFolder::databaseFiles() const {
    QStringList files;
    for (const QString &name : DatabaseNames)
        files << databaseFile(name);
    return files;
}

void DataFolder::create() const {
    if (!QDir().mkpath(m_path))
        throw DbError(QStringLiteral("nie można utworzyć folderu %1").arg(m_path));
}

void DataFolder::fill() const {
    QDir data(m_path);
    const QDir bundle(m_bundle);
    if (m_besideProgram || data.exists(DbFolder) || !bundle.exists(DbFolder))
        return;
    for (const QString &folder : {QStringLiteral("druki"), QStringLiteral("dane")})
        copyTree(bundle.filePath(folder), data.filePath(folder));
    for (const QString &tree : {QStringLiteral("tree.txt"), QStringLiteral("treekompdinst.txt")}) {
        if (bundle.exists(tree))
            copyMissing(bundle.filePath(tree), data.filePath(tree));
    }
    for (const QString &folder : {QStringLiteral("rodo"), QStringLiteral("kopie")}) {
        if (!data.mkpath(folder))
            throw DbError(
                QStringLiteral("nie można utworzyć folderu %1").arg(data.filePath(folder)));
    }
    const QString part = data.filePath(DbFolder + QStringLiteral(".part"));
    QDir(part).removeRecursively();
    for (const QString &name : DatabaseNames) {
        for (const QString &file : {name, name + QStringLiteral("-journal")}) {
            if (bundle.exists(DbFolder + u'/' + file))
                copyMissing(bundle.filePath(DbFolder + u'/' + file), part + u'/' + file);
        }
    }
    if (!data.rename(DbFolder + QStringLiteral(".part"), DbFolder))
        throw DbError(QStringLiteral("nie można utworzyć folderu %1").arg(data.filePath(DbFolder)));
}

QStringList DataFolder::keepPrivate() const {
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QStringList refused;
    for (const QString &folder : {m_path, backupFolder()}) {
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, owner))
            refused << folder;
    }
    return refused;
}

void DataFolder::useSettings(const QString &iniFile) {
    m_contractorFolder.clear();
    // Nothing but a regular file is read: a pipe would keep the start waiting. What stands there
    // instead is told when the store is chosen from the same file.
    if (!QFileInfo(iniFile).isFile())
        return;
    const QSettings ini(iniFile, QSettings::IniFormat);
    const QString folder = ini.value(QStringLiteral("dane/rodo")).toString().trimmed();
    if (!folder.isEmpty())
        m_contractorFolder = QDir::cleanPath(QDir(m_path).absoluteFilePath(folder));
}

QString DataFolder::contractorFolderProblem() const {
    const QFileInfo folder(contractorFolder());
    if (!folder.exists()) {
        return contractorFolderShared()
                   ? QStringLiteral("nie istnieje albo udział sieciowy nie jest podłączony")
                   : QString();
    }
    if (!folder.isDir())
        return QStringLiteral("to plik, a nie folder");
    if (!m_canWrite(folder.filePath()))
        return QStringLiteral("nie można w nim zapisywać (brak uprawnień do zapisu)");
    return {};
}

bool DataFolder::writable(const QString &folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.zapis-XXXXXX"));
    return probe.open();
}
