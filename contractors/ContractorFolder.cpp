#include "contractors/ContractorFolder.h"

#include "data/DbError.h"
#include "data/RegularFile.h"
#include "ui/FileListBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace ContractorFolder {

namespace {

#ifndef PATH_MAX
constexpr int PATH_MAX = 260;
#endif
#ifndef NAME_MAX
constexpr int NAME_MAX = 255;
#endif

[[noreturn]] void pathTooLong() {
    throw DbError(QStringLiteral("The specified path is too long"));
}

// Whether the system refuses `path` for its length, as a whole or in one of its parts.
bool isTooLong(const QString &path) {
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= PATH_MAX)
        return true;
    for (const QByteArray &part : encoded.split('/'))
        if (part.size() > NAME_MAX)
            return true;
    return false;
}

// A name that stands for one file directly inside a folder, not for the folder itself, its
// parent or a path through other folders.
bool isPlainFileName(const QString &name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(QDir::separator());
}

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// What a folder's mark says: for whom it was made and when, and, for a folder that was there
// before the contractor now holding its key was added, that contractor.
struct Mark {
    bool exists = false;
    QString owner;
    QString made;
    QString before;
};

// Throws a DbError when something other than a regular file stands in the mark's place.
Mark readMark(const QString &folder) {
    Mark mark;
    QFile file(QDir(folder).filePath(QLatin1String(MarkerName)));
    if (const QString problem = RegularFile::problem(file.fileName()); !problem.isEmpty())
        throw DbError(problem);
    if (!RegularFile::openForReading(file))
        return mark;
    mark.exists = true;
    for (const QString &line : QString::fromUtf8(file.read(64 * 1024)).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (key == QStringLiteral("nazwa"))
            mark.owner = value;
        else if (key == QStringLiteral("utworzono"))
            mark.made = value;
        else if (key == QStringLiteral("sprzed"))
            mark.before = value;
    }
    return mark;
}

bool writeMark(const QString &folder, const Mark &mark) {
    QSaveFile file(QDir(folder).filePath(QLatin1String(MarkerName)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text = QStringLiteral("nazwa=%1\nutworzono=%2\n").arg(mark.owner, mark.made);
    if (!mark.before.isEmpty())
        text += QStringLiteral("sprzed=%1\n").arg(mark.before);
    file.write(text.toUtf8());
    return file.commit();
}

// One line, as a name is kept in the mark.
QString oneLine(const QString &name) {
    return name.simplified();
}

QString now() {
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

const QString kMoveAway = QStringLiteral(
    "Program go nie pokazuje. Przenieś jego pliki w inne miejsce i usuń folder; program założy "
    "wtedy nowy, pusty folder.");

} // namespace

QString path(const QString &rodo, qint64 id) {
    return rodo + u'/' + QString::number(id);
}

void create(const QString &folder, const QString &owner) {
    const bool existed = QFileInfo(folder).isDir();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error == std::errc::filename_too_long)
        pathTooLong();
    if (!existed && !error)
        writeMark(folder, {true, oneLine(owner), now(), QString()});
}

void checkOwner(const QString &folder, const QString &owner) {
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return;
    const QString rodo = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString resolved = info.canonicalFilePath();
    if (info.isSymLink() || resolved != rodo + u'/' + info.fileName()) {
        throw DbError(QStringLiteral("Folder dokumentów kontrahenta %1 prowadzi poza folder %2 "
                                     "(do %3). Program z niego nie korzysta: usuń to dowiązanie, "
                                     "a program założy zwykły folder.")
                          .arg(shown(folder), shown(info.absolutePath()),
                               shown(resolved.isEmpty() ? info.symLinkTarget() : resolved)));
    }
    if (!info.isDir()) {
        throw DbError(QStringLiteral("%1 jest plikiem, a nie folderem dokumentów kontrahenta. "
                                     "Zmień nazwę tego pliku albo przenieś go w inne miejsce; "
                                     "program założy folder przy następnym kliknięciu "
                                     "kontrahenta.")
                          .arg(shown(folder)));
    }
    const Mark mark = readMark(folder);
    const QString name = oneLine(owner);
    if (!mark.exists) {
        // Made by an older program, which kept no mark: the contractor's own as far as anyone
        // can tell.
        writeMark(folder, {true, name, now(), QString()});
        return;
    }
    if (!mark.before.isEmpty()) {
        throw DbError(
            QStringLiteral("Folder %1 istniał, zanim dodano kontrahenta „%2”: założono "
                           "go dla wcześniejszego kontrahenta z tym samym numerem%3. ")
                .arg(shown(folder), name,
                     mark.owner.isEmpty() ? QString() : QStringLiteral(" („%1”)").arg(mark.owner)) +
            kMoveAway);
    }
    if (mark.owner != name) {
        throw DbError(QStringLiteral("Folder %1 założono dla kontrahenta „%2”, nie dla „%3”. ")
                          .arg(shown(folder), mark.owner, name) +
                      kMoveAway);
    }
}

void claimForNew(const QString &folder, const QString &owner, const QDateTime &when) {
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!info.isDir() || info.isSymLink())
        return; // refused whenever it is shown
    Mark mark = readMark(folder);
    mark.before = QStringLiteral("%1 (%2)").arg(oneLine(owner), when.toString(Qt::ISODate));
    if (!writeMark(folder, mark)) {
        throw DbError(QStringLiteral("Folder %1 istniał, zanim dodano kontrahenta „%2”, i "
                                     "program nie może go oznaczyć jako cudzego. Przenieś jego "
                                     "pliki w inne miejsce i usuń folder, zanim otworzysz "
                                     "dokumenty tego kontrahenta.")
                          .arg(shown(folder), oneLine(owner)));
    }
}

void rename(const QString &folder, const QString &from, const QString &to) {
    Mark mark;
    try {
        mark = readMark(folder);
    } catch (const DbError &) {
        return; // refused whenever the folder is shown
    }
    if (!mark.exists || !mark.before.isEmpty() || mark.owner != oneLine(from))
        return;
    mark.owner = oneLine(to);
    writeMark(folder, mark);
}

void checkFileInside(const QString &filePath) {
    const QFileInfo info(filePath);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString resolved = info.canonicalFilePath();
    if (!info.isSymLink() || (!resolved.isEmpty() && QFileInfo(resolved).absolutePath() == folder))
        return;
    throw DbError(
        QStringLiteral("Plik %1 jest dowiązaniem do %2 poza folderem kontrahenta; "
                       "program go nie usuwa. Usuń to dowiązanie w menedżerze plików.")
            .arg(shown(filePath), shown(resolved.isEmpty() ? info.symLinkTarget() : resolved)));
}

QString copyInto(const QString &source, const QString &folder) {
    if (isTooLong(source))
        pathTooLong();
    const QFileInfo from(source);
    const QString name = from.fileName();
    if (!from.isFile() || !isPlainFileName(name))
        throw DbError(QStringLiteral("The specified file was not found"));
    const QString target = QDir(folder).filePath(name);
    if (isTooLong(target))
        pathTooLong();
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("The specified path was not found"));
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink())
        throw DbError(QStringLiteral("The specified file already exists"));

    // The system's text for a failed copy, with the file, the folder and what to do.
    const auto copyFailed = [&source, &folder](const QString &reason) {
        return DbError(QStringLiteral("Nie udało się skopiować pliku %1 do folderu %2: %3. "
                                      "Sprawdź, czy plik da się odczytać, czy masz prawo zapisu "
                                      "w folderze i czy na dysku jest wolne miejsce.")
                           .arg(shown(source), shown(folder), reason));
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw copyFailed(in.errorString());
    // Created here or not at all: the open fails on any name already there, a dangling link
    // included, so nothing is overwritten or written through a link.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QFileInfo now(target);
        if (now.exists() || now.isSymLink())
            throw DbError(QStringLiteral("The specified file already exists"));
        throw copyFailed(out.errorString());
    }
    const auto fail = [&out, &copyFailed](const QString &message) {
        out.close();
        out.remove();
        throw copyFailed(message);
    };
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(block.data(), block.size());
        if (read < 0)
            fail(in.errorString());
        if (read == 0)
            break;
        if (out.write(block.constData(), read) != read)
            fail(out.errorString());
    }
    if (!out.flush())
        fail(out.errorString());
    // The copy keeps the date of the document, which a failure to set does not spoil.
    out.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
    out.unsetError();
    out.close();
    if (out.error() != QFileDevice::NoError)
        fail(out.errorString());
    out.setPermissions(from.permissions());
    return name;
}

QString usablePath(const QString &folder, const QByteArray &name) {
    const QString decoded = QFile::decodeName(name);
    if (QFile::encodeName(decoded) == name)
        return QDir(folder).filePath(decoded);
    const QString target = QDir(folder).filePath(FileListBox::shownName(name));
    const QByteArray from = QFile::encodeName(folder) + '/' + name;
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink() ||
        std::rename(from.constData(), QFile::encodeName(target).constData()) != 0) {
        throw DbError(QStringLiteral("Nie można zmienić nazwy pliku %1 (nazwa nie jest zapisana "
                                     "w UTF-8) na %2: %3. Zmień jego nazwę w menedżerze plików.")
                          .arg(shown(FileListBox::shownName(from)), shown(target),
                               QFileInfo(target).exists()
                                   ? QStringLiteral("plik o tej nazwie już istnieje")
                                   : QString::fromLocal8Bit(std::strerror(errno))));
    }
    return target;
}

void deleteFile(const QString &filePath) {
    const QFileInfo info(filePath);
    if (!info.exists() && !info.isSymLink())
        return;
    QFile file(filePath);
    if (!file.remove())
        throw DbError(QStringLiteral("Nie udało się usunąć pliku „%1”: %2. Sprawdź, czy masz "
                                     "prawo zapisu w folderze %3 i czy plik nie jest otwarty w "
                                     "innym programie.")
                          .arg(info.fileName(), file.errorString(), shown(info.absolutePath())));
}

qint64 largestFolderKey(const QString &rodo) {
    qint64 largest = 0;
    for (const QString &name : QDir(rodo).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 key = name.toLongLong(&number);
        if (number)
            largest = std::max(largest, key);
    }
    return largest;
}

void keepKeysPastFolders(const QString &database, const QString &rodo) {
    const qint64 largest = largestFolderKey(rodo);
    if (largest <= 0)
        return;
    sqlite3 *opened = nullptr;
    const int code = sqlite3_open_v2(QFile::encodeName(database).constData(), &opened,
                                     SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(opened, sqlite3_close);
    const auto fail = [&db, &database] {
        throw DbError(QStringLiteral("Nie można ustawić numeracji kontrahentów w pliku %1: %2.")
                          .arg(shown(database), QString::fromUtf8(sqlite3_errmsg(db.get()))));
    };
    if (code != SQLITE_OK)
        fail();
    sqlite3_busy_timeout(db.get(), 5000);
    // Only a key with AUTOINCREMENT follows the sequence; a file without it has none to keep.
    const QByteArray sql =
        QStringLiteral(
            "UPDATE sqlite_sequence SET seq = %1 WHERE name = 'kontr' AND seq < %1;"
            "INSERT INTO sqlite_sequence (name, seq) SELECT 'kontr', %1 WHERE NOT EXISTS "
            "(SELECT 1 FROM sqlite_sequence WHERE name = 'kontr') AND EXISTS (SELECT 1 FROM "
            "sqlite_master WHERE type = 'table' AND name = 'kontr' AND sql LIKE "
            "'%AUTOINCREMENT%');")
            .arg(largest)
            .toUtf8();
    sqlite3_stmt *probe = nullptr;
    const bool hasSequence =
        sqlite3_prepare_v2(db.get(),
                           "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                           "'sqlite_sequence'",
                           -1, &probe, nullptr) == SQLITE_OK &&
        sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    if (hasSequence &&
        sqlite3_exec(db.get(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

void restoreFromTrash(const QString &pathInTrash, const QString &filePath) {
    const QString name = QFileInfo(filePath).fileName();
    const auto fail = [&name](const QString &reason) {
        throw DbError(QStringLiteral("Nie udało się przywrócić pliku „%1”: %2").arg(name, reason));
    };
    const QFileInfo trashed(pathInTrash);
    if (!trashed.exists() && !trashed.isSymLink())
        fail(QStringLiteral("nie ma go już w koszu"));
    const QFileInfo target(filePath);
    if (target.exists() || target.isSymLink())
        fail(QStringLiteral("w folderze jest już plik o tej nazwie"));
    // The folder replaced by a link meanwhile would take the file wherever the link points.
    if (QFileInfo(target.path()).isSymLink())
        fail(QStringLiteral("folder %1 jest teraz dowiązaniem do innego miejsca")
                 .arg(QDir::toNativeSeparators(target.path())));
    if (!QDir().mkpath(target.path()))
        fail(QStringLiteral("nie można utworzyć folderu %1").arg(target.path()));
    // A rename never replaces a file that appeared in the meantime; across disks it copies.
    QFile file(pathInTrash);
    if (!file.rename(filePath))
        fail(file.errorString());
    // The trash keeps a record of each file beside the folder of the files themselves.
    const QDir files = trashed.dir();
    if (files.dirName() == QStringLiteral("files"))
        QFile::remove(
            files.absoluteFilePath(QStringLiteral("../info/%1.trashinfo").arg(trashed.fileName())));
}

} // namespace ContractorFolder
