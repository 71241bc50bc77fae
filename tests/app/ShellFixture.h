#pragma once

#include "app/Tgl.h"
#include "data/Tdm.h"
#include "tests/common/BundledScript.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/RawSql.h"
#include "ui/Command.h"
#include "ui/LazyForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The start-up fixtures of the shell tests: a program folder with the four database files made
// from the bundled scripts, a working folder with the bundled tree files, and the main window
// over them.
namespace shell {

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

inline void makeDatabase(const QString &path, const QStringList &scripts) {
    // A fixture need not survive a power cut: no waiting for the disk after each row.
    QString sql = QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;\n");
    for (const QString &script : scripts)
        if (QFile::exists(QStringLiteral(SQL_DIR "/") + script))
            sql += bundledScript(script);
    if (!sqlExec(path, sql))
        qFatal("cannot make %s", qPrintable(path));
}

// The number of rows of a query on a database file, read over the plain sqlite3 API.
inline int countRows(const QString &path, const QString &sql) {
    const QStringList rows = sqlRows(path, sql, QString());
    return rows.isEmpty() ? -1 : rows.first().toInt();
}

// A program folder ("program", with db/) and a working folder ("working", with the tree
// files) in a temporary directory.
class Folders {
public:
    Folders() {
        QDir root(m_root.path());
        root.mkpath(QStringLiteral("program/db"));
        root.mkpath(QStringLiteral("working"));
        root.mkpath(QStringLiteral("elsewhere"));
        const QString db = program() + QStringLiteral("/db/");
        makeDatabase(db + QStringLiteral("kadrel.db"),
                     {QStringLiteral("kadrel.sql"), QStringLiteral("kadrel-sample.sql")});
        for (const char *base : {"varnel", "brenvik", "kompdinst"}) {
            makeDatabase(db + QLatin1String(base) + QStringLiteral(".db"),
                         {QStringLiteral("dokumenty.sql"),
                          QLatin1String(base) + QStringLiteral("-rows.sql")});
        }
        for (const char *tree : {"tree.txt", "treekompdinst.txt"}) {
            QFile::copy(QStringLiteral(DOCS_DIR "/") + QLatin1String(tree),
                        working() + u'/' + QLatin1String(tree));
        }
    }

    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QString program() const { return path(QStringLiteral("program")); }
    QString working() const { return path(QStringLiteral("working")); }
    // An empty folder: neither tree file is there.
    QString elsewhere() const { return path(QStringLiteral("elsewhere")); }

private:
    QTemporaryDir m_root;
};

// Answers every modal message box that comes up while it lives, recording what it said.
class MessageBoxes {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    MessageBoxes()
        : m_boxes(std::make_shared<QList<Box>>()) {
        m_id = ModalWatch::instance().expect(
            ModalWatch::Kind::MessageBox,
            [boxes = m_boxes](QWidget *modal) {
                auto *box = static_cast<QMessageBox *>(modal);
                boxes->push_back({box->windowTitle(), box->text(), box->icon()});
                box->done(QMessageBox::Ok);
            },
            true);
    }
    MessageBoxes(const MessageBoxes &) = delete;
    MessageBoxes &operator=(const MessageBoxes &) = delete;
    ~MessageBoxes() { ModalWatch::instance().forget(m_id); }

    const QList<Box> &boxes() const { return *m_boxes; }

private:
    std::shared_ptr<QList<Box>> m_boxes;
    int m_id = 0;
};

// The main window and the data module over a program and a working folder, made and bound
// in start-up's order, the record dialogs made on first use; show() runs the show sequence.
class Shell {
public:
    Shell(const QString &programFolder, const QString &workingFolder)
        : m_window(std::make_unique<Tgl>())
        , m_module(std::make_unique<Tdm>()) {
        dm = m_module.get();
        m_window->bindDataSources();
        LazyFormBase::makeOnDemand(m_window.get());
        m_window->setFolders(programFolder, workingFolder);
    }
    ~Shell() {
        LazyFormBase::destroyMade();
        m_module.reset();
        dm = nullptr;
        m_window.reset();
    }

    Tgl *window() const { return m_window.get(); }

    // Shows the window maximised as the event loop's first act does; returns the boxes that
    // the show sequence put up.
    QList<MessageBoxes::Box> show() {
        MessageBoxes boxes;
        m_window->showMaximized();
        return boxes.boxes();
    }

private:
    std::unique_ptr<Tgl> m_window;
    std::unique_ptr<Tdm> m_module;
};

// What the program sets before anything else: the title of the error boxes and the locale.
inline void initApplication() {
    Command::setTitle(QStringLiteral("Kompendor BHP 2019"));
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

} // namespace shell
