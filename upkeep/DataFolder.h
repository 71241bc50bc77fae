#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where the program's data lives: the database files (db/), the documents (druki/, dane/), the
// contractors' folders (rodo/, or a network share that kompendor.ini names), the backup copies
// (kopie/) and the two tree files. A program
// whose folder can be written (a build's stage folder, a copy on a USB stick) keeps everything
// beside itself. An installed program's folder cannot be written: its data goes to the user's
// data location, which the first start fills from the bundled files. Every part takes the
// folder of its files from here.
class DataFolder {
public:
    // The database files, in the order of the connections that open them.
    static const QStringList DatabaseNames;

    // Whether a file can be made in a folder.
    using Probe = std::function<bool(const QString &)>;

    // `programFolder`: the running program's folder; `userFolder`: the user's data location;
    // `installedBundle`: where an installed program's bundled files lie.
    DataFolder(const QString &programFolder, const QString &userFolder,
               const QString &installedBundle, const Probe &canWrite = &DataFolder::writable);

    // The folder of the data, without a trailing separator.
    const QString &path() const { return m_path; }
    // The folder of the bundled files that fill the user's data location.
    const QString &bundle() const { return m_bundle; }
    bool besideProgram() const { return m_besideProgram; }
    // The program's folder when it holds data (db/) that cannot be written there, so that the
    // data folder is the user's instead (a write-protected USB stick); else an empty text.
    const QString &readOnlyProgram() const { return m_readOnlyProgram; }
    // Where the tree files are read: beside the program, the current directory (an empty text);
    // in the user's data location, that folder.
    QString treeFolder() const { return m_besideProgram ? QString() : m_path; }
    QString databaseFile(const QString &name) const {
        return m_path + QStringLiteral("/db/") + name;
    }
    QStringList databaseFiles() const;
    QString backupFolder() const { return m_path + QStringLiteral("/kopie"); }
    // The contractors' folder: `rodo` in the data folder unless `kompendor.ini` names another.
    QString contractorFolder() const {
        return m_contractorFolder.isEmpty() ? m_path + QStringLiteral("/rodo") : m_contractorFolder;
    }
    // Whether the contractors' folder is the one the INI file names (a network share, mounted
    // on each computer), which the program never makes.
    bool contractorFolderShared() const { return !m_contractorFolder.isEmpty(); }
    // Takes the contractors' folder from `[dane] rodo=` of the INI file, if it names one; a
    // relative path is taken from the data folder.
    void useSettings(const QString &iniFile);
    // Why the contractors' folder cannot be used (in Polish, to follow "is unusable: "); empty
    // when it can. The default folder may be missing: it is made when first needed.
    QString contractorFolderProblem() const;

    // Makes the data folder; throws a DbError when it cannot be made.
    void create() const;
    // In the user's data location, copies the bundled files that the first start has not copied
    // yet. The database files come last, as one folder, so that a first start cut short is
    // finished by the next one and the folder holds either all of them or none. A database
    // file's journal goes with it: left by a program stopped in the middle of a change, it is
    // what puts the file back as it was.
    void fill() const;
    // Keeps the data folder and the backup folder (made here if missing) to their owner, as they
    // hold personal data: rwx for the owner alone, existing folders too. Empty, or the folders
    // whose permissions could not be set.
    QStringList keepPrivate() const;

    // Whether a file can be made in the folder.
    static bool writable(const QString &folder);

private:
    QString m_path;
    QString m_bundle;
    QString m_readOnlyProgram;
    QString m_contractorFolder;
    Probe m_canWrite;
    bool m_besideProgram = false;
};
