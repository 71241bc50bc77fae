#pragma once

#include "contractors/ContractorRegister.h"
#include "contractors/DocumentFolderPanel.h"
#include "contractors/Tdodajkontr.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "tests/common/BundledScript.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/RawSql.h"
#include "tests/common/TypeText.h"
#include "ui/DbGrid.h"
#include "ui/FileListBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace fixture {

// Three contractors, listed by name: Alfa (id 3), Beta (id 1), Gamma (id 2).
inline const char *rows = R"sql(
INSERT INTO kontr (id, NAZWA, MIASTO, NUP, NOTATKI) VALUES
  (1, 'Beta sp. z o.o.', 'Łódź', '123-456-32-18', 'Umowa do końca roku.'),
  (2, 'Gamma s.c.', 'Kraków', NULL, NULL),
  (3, 'Alfa', 'Gdańsk', NULL, NULL);
)sql";

// The contractor table as an older program made it: no web or e-mail address.
inline const char *olderTable = R"sql(
DROP TABLE kontr;
CREATE TABLE kontr (id INTEGER PRIMARY KEY AUTOINCREMENT, NAZWA VARCHAR(150),
  ULICA VARCHAR(100), KOD VARCHAR(6), MIASTO VARCHAR(60), NUP VARCHAR(13), REGON VARCHAR(14),
  BANK VARCHAR(100), NRRACH VARCHAR(32), TELEFON VARCHAR(20), FAX VARCHAR(20), NOTATKI TEXT);
)sql";

inline void writeFile(const QString &path, const QByteArray &bytes = "dokument") {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

// The names a file list shows, in order.
inline QStringList names(const FileListBox *list) {
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

// A program folder with kadrel.db made from the bundled schema, the data module on it with
// `qkontr` open, the contractor page built into a host window, and the contractor dialog.
class Contractors {
public:
    explicit Contractors(const QString &sql = QString::fromUtf8(rows)) {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        QDir(m_dir.path()).mkpath(QStringLiteral("db"));
        file = m_dir.filePath(QStringLiteral("db/kadrel.db"));
        if (!sqlExec(file, bundledScript(QStringLiteral("kadrel.sql")) + sql))
            qFatal("cannot make the database");
        m_module = std::make_unique<Tdm>();
        dm = m_module.get();
        dm->setDatabaseFolder(m_dir.path());
        dm->qkontr->open();
        host = std::make_unique<QWidget>();
        host->resize(1400, 700);
        page = new QWidget(host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->addWidget(page);
        const QString folder = m_dir.filePath(QStringLiteral("rodo"));
        contractors = new ContractorRegister(
            page, [folder] { return folder; }, host.get());
        panel = contractors->PanelRodo;
        list = panel->FileListBox1;
        m_dialog = std::make_unique<Tdodajkontr>(host.get());
        dodajkontr = m_dialog.get();
        host->show();
        QApplication::setActiveWindow(host.get());
    }
    ~Contractors() {
        m_dialog.reset();
        host.reset();
        m_module.reset();
        dm = nullptr;
        dodajkontr = nullptr;
    }

    QString programFolder() const { return m_dir.path(); }
    QString folderOf(int id) const { return m_dir.filePath(QStringLiteral("rodo/%1").arg(id)); }
    int transactions() const { return dm->Zkompd->transactionCount(); }
    QStringList fileRows(const QString &sql) const {
        return sqlRows(file, sql, QStringLiteral("-"));
    }
    int currentId() const { return dm->qkontr->fieldValue(QStringLiteral("id")).toInt(); }
    int rowOf(int id) const {
        for (int row = 0; row < dm->qkontr->rowCount(); ++row)
            if (dm->qkontr->value(row, dm->qkontr->field(QStringLiteral("id"))).toInt() == id)
                return row;
        return -1;
    }
    void select(int id) { dm->qkontr->moveTo(rowOf(id)); }
    // A left click, and a double click, on the first cell of the contractor's row.
    void click(int id) { QTest::mouseClick(gridViewport(), Qt::LeftButton, {}, cellOf(id)); }
    void doubleClick(int id) {
        click(id);
        QTest::mouseDClick(gridViewport(), Qt::LeftButton, {}, cellOf(id));
    }

    QString file;
    std::unique_ptr<QWidget> host;
    QWidget *page;
    ContractorRegister *contractors;
    DocumentFolderPanel *panel;
    FileListBox *list;

private:
    QWidget *gridViewport() const { return contractors->DBGrid6->viewport(); }
    QPoint cellOf(int id) const {
        DbGrid *grid = contractors->DBGrid6;
        return grid->visualRect(grid->model()->index(rowOf(id), 0)).center();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Tdm> m_module;
    std::unique_ptr<Tdodajkontr> m_dialog;
};

} // namespace fixture
