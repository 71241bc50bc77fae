#pragma once

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "tests/common/RawSql.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// The ground of a record page's tests: a program folder whose kadrel.db is made from `script`,
// the data module on it (as `dm`, its datasets closed) and a host window with an empty page for
// the page under test. A derived fixture opens its datasets, builds its page and dialogs, and
// then shows the host.
class RecordPageFixture {
public:
    explicit RecordPageFixture(const QString &script) {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        QDir(m_dir.path()).mkpath(QStringLiteral("db"));
        file = m_dir.filePath(QStringLiteral("db/kadrel.db"));
        if (!sqlExec(file, script))
            qFatal("cannot make the database");
        m_module = std::make_unique<Tdm>();
        dm = m_module.get();
        dm->setDatabaseFolder(m_dir.path());
        host = std::make_unique<QWidget>();
        host->resize(1200, 700);
        page = new QWidget(host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->addWidget(page);
    }
    ~RecordPageFixture() {
        host.reset();
        m_module.reset();
        dm = nullptr;
    }
    RecordPageFixture(const RecordPageFixture &) = delete;
    RecordPageFixture &operator=(const RecordPageFixture &) = delete;

    void showHost() {
        host->show();
        QApplication::setActiveWindow(host.get());
    }

    int transactions() const { return dm->Zkompd->transactionCount(); }
    // The rows of a query on the file itself, each as its values joined by "|" (NULL as "-").
    QStringList fileRows(const QString &sql) const {
        return sqlRows(file, sql, QStringLiteral("-"));
    }
    // Makes the row of `dataset` whose column `key` holds `value` current.
    static void select(Dataset *dataset, const QString &key, int value) {
        const int field = dataset->field(key);
        for (int row = 0; row < dataset->rowCount(); ++row)
            if (dataset->value(row, field).toInt() == value) {
                dataset->moveTo(row);
                return;
            }
        qWarning("no row with %s %d", qPrintable(key), value);
    }

    QString file;
    std::unique_ptr<QWidget> host;
    QWidget *page;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm> m_module;
};
