#include "PersonnelFixture.h"

#include "tests/common/GridTyping.h"
#include "ui/CommandBar.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace fixture;

namespace {

// The history grid's rows as its cells show them, each row's cells joined by "|".
QStringList historyShown() {
    QStringList rows;
    const QAbstractItemModel *model = dodakta->DBGridZatr->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->data(model->index(row, column)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Fills the history dialog: the employer and position typed, the dates picked.
void fillEntry(const QString &employer, const QDate &from, const QDate &to) {
    dodzatr->editPracodawca->selectAll();
    typeText(dodzatr->editPracodawca, employer);
    dodzatr->editStanowisko->selectAll();
    typeText(dodzatr->editStanowisko, QStringLiteral("Kierownik zmiany"));
    dodzatr->pickerOd->setDate(from);
    dodzatr->pickerDo->setDate(to);
}

} // namespace

// The employment history inside the personnel-file dialog: its grid, its commands, the history
// dialog nested in the file's bracket, and entries of a file not stored yet.
class EmploymentHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void nestedBrackets_data();
    void nestedBrackets();
    void emptyHistoryEditAndRemoveDoNothing();
    void removeAtOnceStaysRemoved();
    void ctrlDeleteAsks_data();
    void ctrlDeleteAsks();
    void gridKeysStoreLinkedEntries();
    void newFileIsStoredBeforeItsFirstEntry_data();
    void newFileIsStoredBeforeItsFirstEntry();
    void newFileThatCannotBeStoredGetsNoEntry();
    void failedPostKeepsHistoryDialogOpen();
};

void EmploymentHistoryTest::layout() {
    Personnel p;
    DbGrid *grid = dodakta->DBGridZatr;
    const QStringList titles = {QStringLiteral("PRACODAWCA"), QStringLiteral("STANOWISKO"),
                                QStringLiteral("OD"), QStringLiteral("DO")};
    const QList<int> widths = {300, 220, 100, 100};
    QCOMPARE(grid->model()->columnCount(), titles.size());
    for (int column = 0; column < titles.size(); ++column) {
        QCOMPARE(grid->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
        QCOMPARE(grid->columnWidth(column), widths[column]);
    }
    QVERIFY(grid->isEditing());
    QVERIFY(grid->confirmDelete());
    auto *bar = dodakta->TabZatrudnienie->findChild<CommandBar *>();
    QCOMPARE(bar->height(), 65);
    const QList<QPushButton *> buttons = {dodakta->btnDodajZatr, dodakta->btnEdytujZatr,
                                          dodakta->btnUsunZatr};
    const QStringList captions = {QStringLiteral("Dodaj"), QStringLiteral("Edytuj"),
                                  QStringLiteral("Usuń")};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->text(), captions[i]);
        QCOMPARE(buttons[i]->size(), QSize(100, 51));
    }

    QCOMPARE(dodzatr->windowTitle(), QStringLiteral("Zatrudnienie"));
    QCOMPARE(dodzatr->size(), QSize(495, 263));
    QVERIFY(!(dodzatr->windowFlags() & Qt::WindowCloseButtonHint));
    const QList<QPair<QWidget *, QString>> labelled = {
        {dodzatr->editPracodawca, QStringLiteral("Pracodawca")},
        {dodzatr->editStanowisko, QStringLiteral("Stanowisko")},
        {dodzatr->pickerOd, QStringLiteral("Od")},
        {dodzatr->pickerDo, QStringLiteral("Do")}};
    const QList<QLabel *> labels = dodzatr->findChildren<QLabel *>();
    for (const auto &[control, text] : labelled) {
        QCOMPARE(control->accessibleName(), text);
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel *label) {
            return label->buddy() == control && label->text() == text;
        }));
    }
    for (DbEdit *box : {dodzatr->editPracodawca, dodzatr->editStanowisko}) {
        QCOMPARE(box->width(), 441);
        QCOMPARE(box->maxLength(), 255);
    }
    QCOMPARE(dodzatr->editPracodawca->dataField(), QStringLiteral("PRACODAWCA"));
    QCOMPARE(dodzatr->pickerOd->dataField(), QStringLiteral("OD"));
    QCOMPARE(dodzatr->pickerDo->dataField(), QStringLiteral("DOZAT"));
    dodzatr->show();
    QVERIFY(QTest::qWaitForWindowExposed(dodzatr));
    QVERIFY(dodzatr->pickerOd->x() < dodzatr->pickerDo->x());
    dodzatr->hide();
}

// The counts of the nested brackets: 1 in the file, 2 in the history dialog, 1 after it, 0 after
// the file. An entry saved with the history dialog's "Ok" stays stored when the file is left with
// "Anuluj", and the file's own fields return to their stored values; the history dialog's
// "Anuluj" drops the pending entry.
void EmploymentHistoryTest::nestedBrackets_data() {
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("shown");
    const QString first = QStringLiteral("Zakład Ślusarski|Ślusarz|01.09.1995|28.02.2001");
    const QString second = QStringLiteral("Huta Łabędy|Spawacz|01.03.2001|31.12.2010");
    const QString added = QStringLiteral("Fabryka Łożysk|Kierownik zmiany|01.04.2011|30.06.2015");
    QTest::newRow("Dodaj, Ok") << true << true << QStringList{added, first, second};
    QTest::newRow("Dodaj, Anuluj") << true << false << QStringList{first, second};
    QTest::newRow("Edytuj, Ok") << false << true << QStringList{added, second};
    QTest::newRow("Edytuj, Anuluj") << false << false << QStringList{first, second};
}

void EmploymentHistoryTest::nestedBrackets() {
    QFETCH(bool, add);
    QFETCH(bool, ok);
    QFETCH(QStringList, shown);
    Personnel p;
    p.selectFile(2);
    QList<int> counts;
    QStringList shownAfter;
    whenModal([&](QWidget *) {
        counts << p.transactions();
        DbEdit *name = dodakta->edit(QStringLiteral("NAZWISKOIMIE"));
        name->selectAll();
        typeText(name, QStringLiteral("Zmieniony"));
        dodakta->PageControl1->setCurrentWidget(dodakta->TabZatrudnienie);
        whenModal([&](QWidget *modal) {
            QCOMPARE(modal, dodzatr);
            counts << p.transactions();
            fillEntry(QStringLiteral("Fabryka Łożysk"), QDate(2011, 4, 1), QDate(2015, 6, 30));
            (ok ? dodzatr->btnOk : dodzatr->btnAnuluj)->click();
        });
        (add ? dodakta->btnDodajZatr : dodakta->btnEdytujZatr)->click();
        QVERIFY(!dodzatr->isVisible());
        counts << p.transactions();
        QCOMPARE(dm->qzatr->state(), Dataset::State::Browsing);
        shownAfter = historyShown();
        dodakta->btnAnuluj->click();
    });
    p.list->btnEdytujAkta->click();
    counts << p.transactions();
    QCOMPARE(counts, (QList<int>{1, 2, 1, 0}));
    QCOMPARE(shownAfter, shown);
    QCOMPARE(historyShown(), shown);
    QCOMPARE(p.fileRows(QStringLiteral("select NAZWISKOIMIE from akta where IDA = 2")),
             QStringList{QStringLiteral("Bąk Jerzy")});
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from zatrudnienie where ID = 2 and "
                                       "PRACODAWCA = 'Fabryka Łożysk' and OD = '2011-04-01' and "
                                       "DOZAT = '2015-06-30'")),
             QStringList{QString::number(ok ? 1 : 0)});
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from zatrudnienie")),
             QStringList{QString::number(add && ok ? 4 : 3)});
}

// A history dialog that opened would be an unexpected modal window, which fails the test.
void EmploymentHistoryTest::emptyHistoryEditAndRemoveDoNothing() {
    Personnel p;
    whenModal([&](QWidget *) {
        dodakta->btnEdytujZatr->click();
        dodakta->btnUsunZatr->click();
        QCOMPARE(p.transactions(), 1);
        dodakta->btnOk->click();
    });
    p.selectFile(1);
    p.list->btnEdytujAkta->click();
    QCOMPARE(p.transactions(), 0);
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from zatrudnienie")),
             QStringList{QStringLiteral("3")});
}

// History "Usuń" deletes at once, without a question, and the file's "Anuluj" does not bring
// the entry back.
void EmploymentHistoryTest::removeAtOnceStaysRemoved() {
    Personnel p;
    p.selectFile(2);
    whenModal([&](QWidget *) {
        dodakta->btnUsunZatr->click();
        QVERIFY(qApp->activeModalWidget() == dodakta);
        dodakta->btnAnuluj->click();
    });
    p.list->btnEdytujAkta->click();
    QCOMPARE(historyShown(),
             QStringList{QStringLiteral("Huta Łabędy|Spawacz|01.03.2001|31.12.2010")});
    QCOMPARE(p.fileRows(QStringLiteral("select PRACODAWCA from zatrudnienie where ID = 2")),
             QStringList{QStringLiteral("Huta Łabędy")});
}

void EmploymentHistoryTest::ctrlDeleteAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("OK") << int(QMessageBox::Ok) << 1;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << 2;
}

void EmploymentHistoryTest::ctrlDeleteAsks() {
    QFETCH(int, answer);
    QFETCH(int, left);
    Personnel p;
    p.selectFile(2);
    Seen question;
    whenModal([&](QWidget *) {
        answerMessage(&question, QMessageBox::StandardButton(answer));
        QTest::keyClick(dodakta->DBGridZatr, Qt::Key_Delete, Qt::ControlModifier);
        dodakta->btnOk->click();
    });
    p.list->btnEdytujAkta->click();
    QCOMPARE(question.text, QStringLiteral("Delete record?"));
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from zatrudnienie where ID = 2")),
             QStringList{QString::number(left)});
}

// Entries typed into the grid get the file's key: Insert inserts, Down on the last row appends
// and posts the row it leaves, and the file's "Ok" posts what is pending.
void EmploymentHistoryTest::gridKeysStoreLinkedEntries() {
    Personnel p;
    p.selectFile(3);
    whenModal([&](QWidget *) {
        dodakta->PageControl1->setCurrentWidget(dodakta->TabZatrudnienie);
        DbGrid *grid = dodakta->DBGridZatr;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(dm->qzatr->state(), Dataset::State::Inserting);
        typeIntoCell(grid, QStringLiteral("Sklep Żabka"));
        // Down to the stored row, and on from the last row to a new one.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(dm->qzatr->state(), Dataset::State::Browsing);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(dm->qzatr->state(), Dataset::State::Inserting);
        typeIntoCell(grid, QStringLiteral("Bar Wiśnia"));
        QCOMPARE(p.transactions(), 1);
        dodakta->btnOk->click();
    });
    p.list->btnEdytujAkta->click();
    QCOMPARE(p.transactions(), 0);
    QCOMPARE(p.fileRows(QStringLiteral("select ID, PRACODAWCA from zatrudnienie where IDZ > 3 "
                                       "order by IDZ")),
             (QStringList{QStringLiteral("3|Sklep Żabka"), QStringLiteral("3|Bar Wiśnia")}));
    QCOMPARE(p.fileRows(QStringLiteral("select PRACODAWCA from zatrudnienie where IDZ = 3")),
             QStringList{QStringLiteral("Poczta Polska")});
    QCOMPARE(dm->qzatr->recordCount(), 3);
}

// A file that is still new shows no history. The first entry, by the button, the Insert key or
// typing into the empty grid, stores the file first so the entry gets its key; the file is edited
// on, and its "Anuluj" keeps what was stored, as it keeps the stored entry.
void EmploymentHistoryTest::newFileIsStoredBeforeItsFirstEntry_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Dodaj") << QStringLiteral("button");
    QTest::newRow("Insert") << QStringLiteral("insert");
    QTest::newRow("typing") << QStringLiteral("typing");
}

void EmploymentHistoryTest::newFileIsStoredBeforeItsFirstEntry() {
    QFETCH(QString, how);
    Personnel p;
    p.selectFile(2);
    int historyOfNewFile = -1;
    Dataset::State fileState = Dataset::State::Closed;
    whenModal([&](QWidget *) {
        historyOfNewFile = dodakta->DBGridZatr->model()->rowCount();
        DbEdit *name = dodakta->edit(QStringLiteral("NAZWISKOIMIE"));
        typeText(name, QStringLiteral("Nowicka Żaneta"));
        dodakta->PageControl1->setCurrentWidget(dodakta->TabZatrudnienie);
        DbGrid *grid = dodakta->DBGridZatr;
        if (how == QStringLiteral("button")) {
            whenModal([&](QWidget *) {
                fillEntry(QStringLiteral("Urząd Gminy"), QDate(2010, 1, 4), QDate(2012, 8, 31));
                dodzatr->btnOk->click();
            });
            dodakta->btnDodajZatr->click();
        } else {
            grid->setFocus();
            if (how == QStringLiteral("insert"))
                QTest::keyClick(grid, Qt::Key_Insert);
            typeIntoCell(grid, QStringLiteral("Urząd Gminy"));
            QTest::keyClick(grid, Qt::Key_Return);
        }
        fileState = dm->qakta->state();
        // Typed after the file was stored: given up with "Anuluj".
        name->selectAll();
        typeText(name, QStringLiteral("Porzucona"));
        dodakta->btnAnuluj->click();
    });
    p.list->btnDodajAkta->click();
    QCOMPARE(historyOfNewFile, 0);
    QCOMPARE(fileState, Dataset::State::Editing);
    QCOMPARE(p.transactions(), 0);
    QCOMPARE(p.fileRows(QStringLiteral("select IDA, NAZWISKOIMIE from akta where IDA > 3")),
             QStringList{QStringLiteral("4|Nowicka Żaneta")});
    QCOMPARE(p.fileRows(QStringLiteral("select ID, PRACODAWCA from zatrudnienie where IDZ > 3")),
             QStringList{QStringLiteral("4|Urząd Gminy")});
    QCOMPARE(dm->qakta->fieldValue(QStringLiteral("IDA")).toInt(), 4);
    QCOMPARE(dm->qakta->fieldValue(QStringLiteral("NAZWISKOIMIE")).toString(),
             QStringLiteral("Nowicka Żaneta"));
    QCOMPARE(dm->qzatr->recordCount(), 1);
    QCOMPARE(dm->qzatr->fieldValue(QStringLiteral("PRACODAWCA")).toString(),
             QStringLiteral("Urząd Gminy"));
}

// When the new file cannot be stored, no entry begins, the history dialog does not open and its
// bracket is closed again; the file stays new in its dialog.
void EmploymentHistoryTest::newFileThatCannotBeStoredGetsNoEntry() {
    Personnel p;
    Seen error;
    bool historyOpened = true;
    int count = -1;
    Dataset::State fileState = Dataset::State::Closed;
    whenModal([&](QWidget *) {
        typeText(dodakta->edit(QStringLiteral("NAZWISKOIMIE")), QStringLiteral("Zamknięta Ewa"));
        {
            const FileLock lock(p.file);
            answerMessage(&error);
            dodakta->btnDodajZatr->click();
        }
        historyOpened = dodzatr->isVisible();
        count = p.transactions();
        fileState = dm->qakta->state();
        dodakta->btnAnuluj->click();
    });
    p.list->btnDodajAkta->click();
    QVERIFY(error.text.contains(QStringLiteral("database is locked")));
    QVERIFY(!historyOpened);
    QCOMPARE(count, 1);
    QCOMPARE(fileState, Dataset::State::Inserting);
    QCOMPARE(p.transactions(), 0);
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from akta")),
             QStringList{QStringLiteral("3")});
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from zatrudnienie")),
             QStringList{QStringLiteral("3")});
}

// A post that fails keeps the history dialog open with its entry pending and the bracket
// raised; "Anuluj" then drops the entry.
void EmploymentHistoryTest::failedPostKeepsHistoryDialogOpen() {
    Personnel p;
    p.selectFile(3);
    Seen error;
    bool stayedOpen = false;
    int countWhileOpen = -1;
    whenModal([&](QWidget *) {
        whenModal([&](QWidget *) {
            fillEntry(QStringLiteral("Blokada"), QDate(2019, 1, 1), QDate(2019, 2, 1));
            {
                const FileLock lock(p.file);
                answerMessage(&error);
                dodzatr->btnOk->click();
            }
            stayedOpen = dodzatr->isVisible() && dm->qzatr->state() == Dataset::State::Inserting;
            countWhileOpen = p.transactions();
            dodzatr->btnAnuluj->click();
        });
        dodakta->btnDodajZatr->click();
        dodakta->btnOk->click();
    });
    p.list->btnEdytujAkta->click();
    QVERIFY(error.text.contains(QStringLiteral("database is locked")));
    QCOMPARE(error.title, QApplication::applicationDisplayName());
    QVERIFY(stayedOpen);
    QCOMPARE(countWhileOpen, 2);
    QCOMPARE(p.transactions(), 0);
    QCOMPARE(p.fileRows(QStringLiteral("select count(*) from zatrudnienie")),
             QStringList{QStringLiteral("3")});
    QCOMPARE(historyShown(), QStringList{QStringLiteral("Poczta Polska|Listonosz|02.01.2012|")});
}

QTEST_MAIN(EmploymentHistoryTest)
#include "EmploymentHistoryTest.moc"
