/*
 * Drives the real diary window against a test database server and checks each result by reading
 * the terminarz table directly, not the widgets. The server, the folders and the shell are built
 * once and shared. The single test edits the seeded entry and then deletes it, so its second half
 * depends on the text its first half leaves behind.
 */
#include "tests/app/ShellFixture.h"

#include "data/Tdm.h"
#include "diary/DiaryPage.h"
#include "diary/MonthView.h"
#include "diary/Tdodterm.h"
#include "tests/common/PgServer.h"
#include "tests/common/TypeText.h"
#include "ui/DbEdit.h"
#include "upkeep/ServerSchema.h"

#include <QListWidget>
#include <QPushButton>

#include <memory>

// The diary's own entries on a server: chosen from the day's list, edited and deleted there.
class DiaryServerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void ownEntryEditedAndDeleted();

private:
    PgServer m_server;
    std::unique_ptr<shell::Folders> m_folders;
    std::unique_ptr<shell::Shell> m_shell;
};

void DiaryServerTest::initTestCase() {
    const QString failure = m_server.start();
    QVERIFY2(failure.isEmpty(),
             qPrintable(QStringLiteral("the test server did not start: ") + failure));
    const QString made = m_server.exec(
        QStringLiteral("kadrel"),
        {ServerSchema::staff().script(),
         QStringLiteral("INSERT INTO terminarz (data, godzina, opis) VALUES ('2026-06-15', "
                        "'10:00', 'Przegląd gaśnic')")});
    QVERIFY2(made.isEmpty(), qPrintable(made));
    shell::initApplication();
    m_folders = std::make_unique<shell::Folders>();
    m_shell = std::make_unique<shell::Shell>(m_folders->program(), m_folders->working());
    // Set before show(), so that the window comes up with the test server's address already in
    // place.
    dm->setStaffServer(m_server.address());
    QCOMPARE(m_shell->show().size(), 0);
}

void DiaryServerTest::cleanupTestCase() {
    // The shell goes first because it was built on the paths of m_folders.
    m_shell.reset();
    m_folders.reset();
}

void DiaryServerTest::ownEntryEditedAndDeleted() {
    DiaryPage *diary = m_shell->window()->diary();
    diary->showMonth(QDate(2026, 6, 1));
    // Matches on part of the text, so one search serves both rounds: "Przegląd" is found in
    // "Przegląd gaśnic" before the edit and in "Przegląd hydrantów" after it.
    const auto pick = [diary] {
        diary->monthView->selectDate(QDate(2026, 6, 15));
        const auto found =
            diary->listDzien->findItems(QStringLiteral("Przegląd"), Qt::MatchContains);
        QVERIFY(!found.isEmpty());
        diary->listDzien->setCurrentItem(found.first());
    };
    pick();
    // Registered ahead of the click on btnEdytuj, since these steps work on the dialog which that
    // click opens.
    whenModal([diary](QWidget *) {
        diary->dodterm->editOpis->selectAll();
        typeText(diary->dodterm->editOpis, QStringLiteral("Przegląd hydrantów"));
        diary->dodterm->btnOk->click();
    });
    diary->btnEdytuj->click();
    // Comparing the whole result also shows that the edit changed the row and did not add a second
    // one.
    QCOMPARE(m_server.rows(QStringLiteral("kadrel"), QStringLiteral("select opis from terminarz")),
             QStringList{QStringLiteral("Przegląd hydrantów")});

    pick();
    diary->btnUsun->click();
    QCOMPARE(
        m_server.rows(QStringLiteral("kadrel"), QStringLiteral("select count(*) from terminarz")),
        QStringList{QStringLiteral("0")});
}

QTEST_MAIN(DiaryServerTest)
#include "DiaryServerTest.moc"
