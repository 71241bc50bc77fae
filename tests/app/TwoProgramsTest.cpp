#include "tests/app/ShellFixture.h"

#include "data/Dataset.h"
#include "data/Tdm.h"
#include "staff/StaffRegister.h"
#include "staff/Tdodprac.h"
#include "tests/common/PgServer.h"
#include "tests/common/ProcessEnd.h"
#include "tests/common/TypeText.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "upkeep/ServerSchema.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <cstring>
#include <memory>

// Two programs on one server, each a whole main window in a process of its own: the employee
// that one of them posts through its dialog shows in the other's grid within a second, with
// nobody touching the other program.

namespace {

const char *posterMode = "--child-poster";

StaffRegister *openStaffPage(Tgl *window) {
    StaffRegister *staff = window->staff();
    window->showPage(window->PageControl1->indexOf(window->TabSheet2));
    return staff;
}

// The other workstation: starts on the server, adds `name` through the employee dialog and
// prints "posted <key>" once the dialog's post went through.
int postAsAnotherProgram(const QString &socketDir, const QString &name) {
    shell::initApplication();
    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    dm->setStaffServer(PgServer::addressAt(socketDir));
    Tdodprac dialog(shell.window());
    dodprac = &dialog;
    if (!shell.show().isEmpty())
        return 1;
    whenModal([&name](QWidget *) {
        typeText(dodprac->editNazwiskoImie, name);
        dodprac->btnOk->click();
    });
    openStaffPage(shell.window())->btnDodajPrac->click();
    if (dm->qprac->state() != Dataset::State::Browsing || dialog.isVisible())
        return 1;
    std::printf("posted %lld\n", dm->qprac->fieldValue(QStringLiteral("ID")).toLongLong());
    std::fflush(stdout);
    return 0;
}

} // namespace

class TwoProgramsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void employeePostedElsewhereShowsWithinASecond();

private:
    PgServer m_server;
    std::unique_ptr<shell::Folders> m_folders;
    std::unique_ptr<shell::Shell> m_shell;
};

void TwoProgramsTest::initTestCase() {
    const QString failure = m_server.start();
    QVERIFY2(failure.isEmpty(),
             qPrintable(QStringLiteral("the test server did not start: ") + failure));
    const QString made = m_server.exec(
        QStringLiteral("kadrel"),
        {ServerSchema::staff().script(),
         QStringLiteral("INSERT INTO pracownicy (nazwiskoimie, urlop) VALUES ('Kowalski Jan', 26),"
                        " ('Nowak Anna', 20), ('Zając Piotr', 26)")});
    QVERIFY2(made.isEmpty(), qPrintable(made));
    shell::initApplication();
    m_folders = std::make_unique<shell::Folders>();
    m_shell = std::make_unique<shell::Shell>(m_folders->program(), m_folders->working());
    dm->setStaffServer(m_server.address());
    QCOMPARE(m_shell->show().size(), 0);
}

void TwoProgramsTest::cleanupTestCase() {
    m_shell.reset();
    m_folders.reset();
}

void TwoProgramsTest::employeePostedElsewhereShowsWithinASecond() {
    DbGrid *grid = openStaffPage(m_shell->window())->DBGridPrac;
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->rowCount(), 3);
    // The user stands on Nowak Anna; the new employee sorts before her.
    dm->qprac->moveTo(1);
    const qlonglong current = dm->qprac->fieldValue(QStringLiteral("ID")).toLongLong();

    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    other.setProcessEnvironment(environment);
    other.start(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(posterMode), m_server.socketDir(), QStringLiteral("Bąk Zofia")});
    // The event loop runs meanwhile, as in a program nobody touches.
    QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine() || other.state() == QProcess::NotRunning, 120000);
    const QByteArray line = other.readLine().trimmed();
    QElapsedTimer sinceAcknowledged;
    sinceAcknowledged.start();
    QVERIFY2(line.startsWith("posted "), "the other program did not post its employee");
    const qlonglong key = line.mid(7).toLongLong();

    const auto shown = [model] {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row, 0)).toString() == QStringLiteral("Bąk Zofia"))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 1000);
    qInfo("the row showed %lld ms after the other program's post", sinceAcknowledged.elapsed());
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("Bąk Zofia"));
    QCOMPARE(m_server.rows(QStringLiteral("kadrel"),
                           QStringLiteral("select id from pracownicy where nazwiskoimie = "
                                          "'Bąk Zofia'")),
             QStringList{QString::number(key)});
    // The current record is still Nowak Anna, now one row lower, and the grid shows it so.
    QCOMPARE(dm->qprac->fieldValue(QStringLiteral("ID")).toLongLong(), current);
    QCOMPARE(dm->qprac->currentRow(), 2);
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(finishedWithin(other, 30000));
    QCOMPARE(other.exitStatus(), QProcess::NormalExit);
    QCOMPARE(other.exitCode(), 0);
}

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], posterMode) == 0) {
        QApplication application(argc, argv);
        return postAsAnotherProgram(QString::fromLocal8Bit(argv[2]),
                                    QString::fromLocal8Bit(argv[3]));
    }
    QApplication application(argc, argv);
    TwoProgramsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TwoProgramsTest.moc"
