#pragma once

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/RawSql.h"
#include "tests/common/TypeText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

// A staff file in a temporary folder with one dataset over it, as the pages use them.
class UiFixture {
public:
    UiFixture(const QString &script, const QString &sql) {
        m_path = m_dir.filePath(QStringLiteral("kadry.db"));
        exec(script);
        connection = std::make_unique<Connection>(QStringLiteral("Zkompd"));
        connection->setDatabase(m_path);
        dataset = std::make_unique<Dataset>(QStringLiteral("qspoz"), connection.get());
        dataset->setSql(sql);
        source = std::make_unique<DataSource>(QStringLiteral("dspoz"), dataset.get());
    }
    UiFixture(const UiFixture &) = delete;
    UiFixture &operator=(const UiFixture &) = delete;
    ~UiFixture() {
        source.reset();
        dataset.reset();
        connection.reset();
    }

    QString folder() const { return m_dir.path(); }

    bool exec(const QString &sql) const { return sqlExec(m_path, sql); }

    // The rows of a query read straight from the file, each as its values joined by "|".
    QStringList rows(const QString &sql) const {
        return sqlRows(m_path, sql, QStringLiteral("NULL"));
    }

    std::unique_ptr<Connection> connection;
    std::unique_ptr<Dataset> dataset;
    std::unique_ptr<DataSource> source;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The lateness table of the staff file with three entries in date order.
inline const QString kLatenessScript =
    QStringLiteral("CREATE TABLE spoznienia (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPrac INTEGER,"
                   " DATA DATE, OPIS VARCHAR(20), MINUTY INTEGER, ZAPISANO DATETIME);"
                   "INSERT INTO spoznienia (IDPrac, DATA, OPIS, MINUTY, ZAPISANO) VALUES"
                   " (1, '2019-03-14', 'korek', 10, '2019-03-14 08:30:00'),"
                   " (1, '2019-04-02', 'autobus', 25, '2019-04-02 00:00:00'),"
                   " (2, '2019-05-20', NULL, NULL, NULL);");
inline const QString kLatenessQuery = QStringLiteral("select * from spoznienia order by DATA");

// Answers the next modal message box with `button` and keeps its text; a box that has not come
// up by the time this goes out of scope is no longer expected.
class BoxAnswer {
public:
    explicit BoxAnswer(QMessageBox::StandardButton button)
        : m_state(std::make_shared<State>()) {
        m_id = ModalWatch::instance().expect(ModalWatch::Kind::MessageBox,
                                             [state = m_state, button](QWidget *modal) {
                                                 auto *box = static_cast<QMessageBox *>(modal);
                                                 state->shown = true;
                                                 state->text = box->text();
                                                 press(box, button);
                                             });
    }
    BoxAnswer(const BoxAnswer &) = delete;
    BoxAnswer &operator=(const BoxAnswer &) = delete;
    ~BoxAnswer() { ModalWatch::instance().forget(m_id); }

    bool shown() const { return m_state->shown; }
    QString text() const { return m_state->text; }

private:
    struct State {
        bool shown = false;
        QString text;
    };

    std::shared_ptr<State> m_state;
    int m_id = 0;
};

// Types `text` into the widget that has the focus, one key a character, Polish letters included;
// the focus is looked up for every key, since the first key may open a cell editor.
inline void typeText(const QString &text) {
    for (const QChar character : text)
        typeText(QApplication::focusWidget(), QString(character));
}

inline void pinPolishLocale() {
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}
