#include "ui/FileListBox.h"

#include "data/DbError.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

FileListBox::FileListBox(QWidget *parent)
    : QListWidget(parent)
    , m_directory(QDir::currentPath()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    const QFileInfo folder(m_directory);
    if (folder.isDir() && folder.isReadable())
        refresh();
}

void FileListBox::setDirectory(const QString &path) {
    m_directory = path;
    refresh();
}

void FileListBox::setDirectoryUnread(const QString &path) {
    m_directory = path;
    clear();
}

QString FileListBox::shownName(const QByteArray &name) {
    QString shown;
    qsizetype i = 0;
    while (i < name.size()) {
        // The longest run that is valid UTF-8 is shown as it is, the byte after it escaped.
        const auto lead = static_cast<unsigned char>(name[i]);
        const qsizetype length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        const QByteArray sequence = name.mid(i, length);
        const QString decoded = QString::fromUtf8(sequence);
        if (lead >= 0xc2 && lead <= 0xf4 && sequence.size() == length &&
            decoded.toUtf8() == sequence && !decoded.contains(QChar::ReplacementCharacter)) {
            shown += decoded;
            i += length;
        } else if (lead < 0x80) {
            shown += QLatin1Char(static_cast<char>(lead));
            ++i;
        } else {
            shown += QStringLiteral("\\x") +
                     QString::number(lead, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++i;
        }
    }
    return shown;
}

void FileListBox::refresh() {
    clear();
    const QFileInfo folder(m_directory);
    if (!folder.isDir()) {
        throw DbError(
            QStringLiteral("Nie ma folderu %1 albo nie jest to folder. Sprawdź, czy masz prawo "
                           "zapisu w folderze %2, i spróbuj jeszcze raz.")
                .arg(QDir::toNativeSeparators(m_directory),
                     QDir::toNativeSeparators(folder.absolutePath())));
    }
    // Read by the bytes of the names: a name that is not UTF-8 would not survive a QString.
    const QByteArray path = QFile::encodeName(m_directory);
    DIR *entries = ::opendir(path.constData());
    if (!entries) {
        throw DbError(
            QStringLiteral("Nie można odczytać folderu %1: %2. Sprawdź, czy masz prawo odczytu "
                           "tego folderu.")
                .arg(QDir::toNativeSeparators(m_directory),
                     QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QByteArray ignored = QFile::encodeName(m_ignored);
    QList<QByteArray> raw;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || (!ignored.isEmpty() && name == ignored))
            continue;
        // Files, links to files, and links that lead nowhere (so that they can be removed).
        struct stat target;
        struct stat link;
        if (::fstatat(::dirfd(entries), entry->d_name, &target, 0) == 0
                ? S_ISREG(target.st_mode)
                : ::fstatat(::dirfd(entries), entry->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(link.st_mode))
            raw.append(name);
    }
    ::closedir(entries);
    QStringList names;
    names.reserve(raw.size());
    for (const QByteArray &name : std::as_const(raw))
        names.append(shownName(name));
    // One sort key per name, so that each comparison of the sort is a plain byte comparison.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, int>> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (int i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names[i]), i);
    std::sort(keys.begin(), keys.end(), [&names](const auto &a, const auto &b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : names[a.second] < names[b.second];
    });
    for (const auto &key : keys) {
        auto *item = new QListWidgetItem(names[key.second], this);
        item->setData(Qt::UserRole, raw[key.second]);
    }
}

QString FileListBox::selectedFileName() const {
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QByteArray FileListBox::selectedEncodedName() const {
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QByteArray() : selected.first()->data(Qt::UserRole).toByteArray();
}

QString FileListBox::selectedFilePath() const {
    const QString name = selectedFileName();
    return name.isEmpty() ? QString() : QDir(m_directory).filePath(name);
}

void FileListBox::removeSelected() {
    const QList<QListWidgetItem *> selected = selectedItems();
    if (!selected.isEmpty())
        delete takeItem(row(selected.first()));
}
