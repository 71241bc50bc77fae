/*
 * Tests how the program picks its database from the INI file and how it moves local data to a
 * PostgreSQL server. One PostgreSQL test server, started on first use, is shared by the tests that
 * need a real connection, so each of them first puts the database into the state it needs. Modal
 * dialogs and message boxes block the call that opens them, so their answers are registered before
 * that call and the results are checked after it returns. The INI tests need no server: they write
 * a file to a temporary folder and read it back through StoreChoice.
 */
#include "app/ServerStart.h"
#include "app/ServerMove.h"
#include "data/Connection.h"
#include "tests/app/ShellFixture.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/PgServer.h"
#include "upkeep/ServerSchema.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

// Choosing the server in kompendor.ini, and what the user meets when it cannot be used.
class ServerStartTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. It also keeps the application from quitting with its last
    // window, which matters because a successful ribbonMove closes the main window and then goes
    // on checking.
    void initTestCase() { shell::initApplication(); }
    void iniSection_data();
    void iniSection();
    void unusableServerIsToldWithHostDatabaseAndReason_data();
    void unusableServerIsToldWithHostDatabaseAndReason();
    void passwordAskedInDialogWhenServerWantsOne();
    void serverSectionWritten_data();
    void serverSectionWritten();
    void ribbonMove_data();
    void ribbonMove();
    void commandLineMoveWithoutServerIsRefused();

private:
    // Both statics are initialised on the first call, so the server starts once, and only when a
    // test asks for it. The failure text is kept, and the warning is repeated on each later call,
    // next to whichever test is then affected.
    PgServer &server() {
        static PgServer instance;
        static const QString failure = instance.start();
        if (!failure.isEmpty())
            qWarning("the test server did not start: %s", qPrintable(failure));
        return instance;
    }
};

void ServerStartTest::iniSection_data() {
    QTest::addColumn<QString>("ini");    // empty: no file
    QTest::addColumn<QString>("server"); // host/database:port user sslmode, empty for the file
    // A fragment of the expected message, empty when there must be no problem.
    QTest::addColumn<QString>("problem");
    QTest::newRow("no file") << QString() << QString() << QString();
    QTest::newRow("no section") << QStringLiteral("[web]\nNewsUrl=https://example.pl/\n")
                                << QString() << QString();
    // The host is ignored here: the kind alone decides that the local file is used.
    QTest::newRow("sqlite") << QStringLiteral("[baza]\nrodzaj=sqlite\nhost=serwer\n") << QString()
                            << QString();
    // The mixed case is deliberate: the kind is accepted both as "PostgreSQL" and, in the next
    // row, as "postgresql".
    QTest::newRow("postgresql")
        << QStringLiteral("[baza]\nrodzaj=PostgreSQL\nhost=biuro-serwer\nport=5433\nbaza=kadry\n"
                          "uzytkownik=anna\nsslmode=require\n")
        << QStringLiteral("biuro-serwer/kadry:5433 anna require") << QString();
    QTest::newRow("default port") << QStringLiteral(
                                         "[baza]\nrodzaj=postgresql\nhost=10.0.0.5\nbaza=kadrel\n")
                                  << QStringLiteral("10.0.0.5/kadrel:0  ") << QString();
    // A kind or port that cannot be read yields a problem and no server, so the server column
    // stays empty in these two rows.
    QTest::newRow("unknown kind") << QStringLiteral("[baza]\nrodzaj=mysql\n") << QString()
                                  << QStringLiteral("nieznany rodzaj bazy „mysql”");
    QTest::newRow("bad port") << QStringLiteral("[baza]\nrodzaj=postgresql\nport=piec\n")
                              << QString() << QStringLiteral("port „piec”");
}

void ServerStartTest::iniSection() {
    QFETCH(QString, ini);
    QFETCH(QString, server);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kompendor.ini"));
    if (!ini.isEmpty()) {
        // The file object lives only in this block: its destructor flushes and closes the file
        // before fromIniFile() reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
    }
    const StoreChoice choice = StoreChoice::fromIniFile(path);
    // The two cases are split because every string contains the empty string: contains() alone
    // would let an unexpected problem pass.
    QVERIFY2(problem.isEmpty() ? choice.problem.isEmpty() : choice.problem.contains(problem),
             qPrintable(choice.problem));
    // Stays empty when no server was chosen, which is what the rows for the local file expect.
    QString got;
    if (choice.server)
        got = QStringLiteral("%1:%2 %3 %4")
                  .arg(choice.server->label())
                  .arg(choice.server->port)
                  .arg(choice.server->user, choice.server->sslmode);
    QCOMPARE(got, server);
}

void ServerStartTest::unusableServerIsToldWithHostDatabaseAndReason_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason"); // the detail, as libpq or the program words it
    QTest::addColumn<QString>("told");   // the case in the user's words
    QTest::newRow("unreachable") << QStringLiteral("unreachable")
                                 << QStringLiteral("No such file or directory")
                                 << QStringLiteral("Serwer nie odpowiada");
    QTest::newRow("without our tables")
        << QStringLiteral("tables") << QStringLiteral("kompendor_schemat")
        << QStringLiteral("Przenieś dane na serwer");
    QTest::newRow("no such database")
        << QStringLiteral("database") << QStringLiteral("does not exist")
        << QStringLiteral("Na serwerze nie ma bazy brak");
    QTest::newRow("wrong password")
        << QStringLiteral("password") << QStringLiteral("password authentication failed")
        << QStringLiteral("Serwer nie przyjął hasła użytkownika haslo");
}

// Each row spoils one thing about a working address, or the database behind it, then expects
// connectServer() to fail and its message to carry the place, the user's wording and the technical
// detail together.
void ServerStartTest::unusableServerIsToldWithHostDatabaseAndReason() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QString, told);
    ServerAddress address = server().address();
    if (fault == QLatin1String("unreachable")) {
        // libpq takes a host that begins with a slash as the folder of a Unix socket. This folder
        // does not exist, hence the expected "No such file or directory" instead of a network
        // error.
        address.host = QStringLiteral("/tmp/kompendor-bez-serwera");
    } else if (fault == QLatin1String("database")) {
        address.database = QStringLiteral("brak");
    } else if (fault == QLatin1String("password")) {
        address = server().address(QStringLiteral("kadrel"), QStringLiteral("haslo"));
        *address.password = QStringLiteral("zle");
    } else {
        // The address stays valid here; only the table that the reason names is removed. IF EXISTS
        // lets the statement succeed on a database that never had it. exec() gives an empty string
        // on success.
        QCOMPARE(server().exec(QStringLiteral("kadrel"), {QStringLiteral("DROP TABLE IF EXISTS "
                                                                         "kompendor_schemat")}),
                 QString());
    }
    Connection connection(QStringLiteral("Zkompd"));
    connection.setServer(address);
    Seen seen;
    // Must come before connectServer(), which does not return until its message box is answered.
    answerMessage(&seen);
    QVERIFY(!connectServer(connection));
    QVERIFY(!connection.isConnected());
    QVERIFY2(seen.text.contains(
                 QStringLiteral("host %1, baza %2").arg(address.host, address.database)) &&
                 seen.text.contains(QStringLiteral("Szczegóły: ")) && seen.text.contains(reason) &&
                 seen.text.contains(told) && seen.text.contains(u"zamknięty"),
             qPrintable(seen.text));
    // "Sprawdź sekcję [baza]" only where the settings are the likely cause.
    QCOMPARE(seen.text.contains(QStringLiteral("[baza]")), fault != QLatin1String("tables"));
}

void ServerStartTest::passwordAskedInDialogWhenServerWantsOne() {
    // Starts from an empty schema whatever earlier tests left behind, and makes the password role
    // its owner so that this role may create tables in it.
    QCOMPARE(server().exec(QStringLiteral("kadrel"),
                           {QStringLiteral("DROP SCHEMA public CASCADE"),
                            QStringLiteral("CREATE SCHEMA public AUTHORIZATION haslo")}),
             QString());
    ServerAddress address = server().address(QStringLiteral("kadrel"), QStringLiteral("haslo"));
    // SET ROLE comes first so that the tables belong to haslo. Made by another role, they would by
    // default be closed to the user who connects below.
    QCOMPARE(server().exec(QStringLiteral("kadrel"),
                           {QStringLiteral("SET ROLE haslo"), ServerSchema::staff().script()}),
             QString());
    // The lambda holds its own copy of the address. The password sits behind a pointer shared by
    // the copies, which is how the last check can see the typed password through the local
    // address.
    address.askPassword = [address](const QString &reason) {
        return askServerPassword(address, reason, nullptr);
    };
    QString label;
    whenModal([&label](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        label = dialog->labelText();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("haslo"));
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, QStringLiteral("tajne"));
        dialog->accept();
    });
    Connection connection(QStringLiteral("Zkompd"));
    connection.setServer(address);
    QVERIFY(connectServer(connection));
    // The prompt has to say whose password is wanted and for which host and database.
    QVERIFY2(label.contains(u"haslo") && label.contains(address.label()), qPrintable(label));
    QCOMPARE(*address.password, QStringLiteral("tajne"));
}

// The expected text is compared whole, so the order of the keys, blank lines and comments all
// count.
void ServerStartTest::serverSectionWritten_data() {
    QTest::addColumn<QString>("before"); // empty: no file
    QTest::addColumn<QString>("after");
    const QString section = QStringLiteral("rodzaj=postgresql\nhost=10.0.0.5\nport=5433\n"
                                           "baza=kadrel\nuzytkownik=anna\nsslmode=require\n");
    QTest::newRow("no file") << QString() << QStringLiteral("[baza]\n") + section;
    // A new section goes at the end, set off by one blank line.
    QTest::newRow("other sections kept, the new one added")
        << QStringLiteral("; ustawienia biura\n[dane]\nrodo=/mnt/biuro/rodo\n")
        << QStringLiteral("; ustawienia biura\n[dane]\nrodo=/mnt/biuro/rodo\n\n[baza]\n") + section;
    // The new settings go directly under the header. The old "rodzaj" and " host = stary" go, the
    // latter despite its spaces, while the comment and the unknown key "inne" stay below them in
    // their order.
    QTest::newRow("the section's settings replaced, its comments and the rest kept")
        << QStringLiteral("[baza]\n; wcześniej plik\nrodzaj=sqlite\n host = stary\ninne=1\n"
                          "[dane]\nrodo=rodo\n")
        << QStringLiteral("[baza]\n") + section +
               QStringLiteral("; wcześniej plik\ninne=1\n[dane]\nrodo=rodo\n");
}

// The section the ribbon's move writes is read back as the server it names, and nothing else
// in the file changes.
void ServerStartTest::serverSectionWritten() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kompendor.ini"));
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before.toUtf8());
    }
    ServerAddress address;
    address.host = QStringLiteral("10.0.0.5");
    address.port = 5433;
    address.database = QStringLiteral("kadrel");
    address.user = QStringLiteral("anna");
    address.sslmode = QStringLiteral("require");
    // An empty string means the section was written.
    QCOMPARE(ServerMove::writeServerSection(path, address), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), after);
    const StoreChoice choice = StoreChoice::fromIniFile(path);
    QVERIFY(choice.server);
    // The label covers only host and database; port, user and sslmode are covered by the text
    // comparison above.
    QCOMPARE(choice.server->label(), address.label());
}

void ServerStartTest::ribbonMove_data() {
    QTest::addColumn<QString>("answer"); // what the user does in the dialog
    QTest::addColumn<bool>("moved");
    QTest::newRow("moved, the local copies put away") << QStringLiteral("move") << true;
    QTest::newRow("the dialog cancelled") << QStringLiteral("cancel") << false;
    QTest::newRow("a database that holds rows refused") << QStringLiteral("occupied") << false;
}

// "Przenieś dane na serwer" on the ribbon, as the user follows it: names the server in the
// dialog, the rows go over, the INI file names the server and the window closes for the program
// to start again; the local file and its copies are put away once the program has ended, in a
// folder only its owner can open. A cancelled or failed move changes nothing and closes nothing.
void ServerStartTest::ribbonMove() {
    QFETCH(QString, answer);
    QFETCH(bool, moved);
    // The server outlives the rows, and CREATE DATABASE fails on a name already taken, so each row
    // gets its own: przeniesienie1, przeniesienie2, przeniesienie3.
    static int made = 0;
    const QString database = QStringLiteral("przeniesienie%1").arg(++made);
    QCOMPARE(
        server().exec(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + database}),
        QString());
    // One foreign employee in otherwise correct tables is enough for the move to be refused.
    if (answer == QLatin1String("occupied"))
        QCOMPARE(server().exec(database, {ServerSchema::staff().script(),
                                          QStringLiteral("INSERT INTO pracownicy (nazwiskoimie) "
                                                         "VALUES ('Obcy Jan')")}),
                 QString());
    shell::Folders folders;
    const QString data = folders.program();
    // The fixture makes only db/ in the program folder, and QFile::copy() does not create folders.
    QVERIFY(QDir(data).mkpath(QStringLiteral("kopie")));
    const QString file = data + QStringLiteral("/db/kadrel.db");
    const QString copy = data + QStringLiteral("/kopie/kadrel_2026-12-17_08-00-00.db");
    QVERIFY(QFile::copy(file, copy));
    // Counted before the move, while the file is still in place. A count above zero keeps the
    // later comparison from passing on two empty tables.
    const int employees = shell::countRows(file, QStringLiteral("select count(*) from pracownicy"));
    QVERIFY(employees > 0);
    shell::Shell shell(data, folders.working());
    shell.show();
    Tgl *window = shell.window();

    // Runs inside the button's click handler below, so the locals it captures by reference are
    // still alive.
    whenModal([&](QWidget *modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("przeniesNaSerwer"));
        auto *host = modal->findChild<QLineEdit *>(QStringLiteral("host"));
        auto *base = modal->findChild<QLineEdit *>(QStringLiteral("baza"));
        auto *user = modal->findChild<QLineEdit *>(QStringLiteral("uzytkownik"));
        auto *move = modal->findChild<QPushButton *>(QStringLiteral("btnPrzenies"));
        QVERIFY(host && base && user && move);
        QCOMPARE(base->text(), QStringLiteral("kadrel"));
        // The database name is filled in beforehand, but the move stays disabled until the
        // remaining fields are given.
        QVERIFY(!move->isEnabled());
        if (answer == QLatin1String("cancel")) {
            modal->findChild<QPushButton *>(QStringLiteral("btnAnuluj"))->click();
            return;
        }
        QTest::keyClicks(host, server().socketDir());
        base->setText(database);
        user->setText(QStringLiteral("postgres"));
        // The port matters even over a socket: libpq makes it part of the socket file's name.
        modal->findChild<QSpinBox *>(QStringLiteral("port"))->setValue(server().address().port);
        modal->findChild<QComboBox *>(QStringLiteral("sslmode"))
            ->setCurrentText(QStringLiteral("disable"));
        QVERIFY(move->isEnabled());
        move->click();
    });
    QString question;
    // The question about the local copies is expected only after a successful move, so the other
    // rows register no answer for it.
    if (moved)
        whenMessageBox([&question](QMessageBox *box) {
            question = box->text();
            for (QAbstractButton *button : box->buttons())
                if (button->text() == QLatin1String("Tak"))
                    button->click();
        });
    Seen told;
    // A cancelled dialog is followed by no message, so no answer is prepared for one.
    if (answer != QLatin1String("cancel"))
        answerMessage(&told);
    // Returns only after the dialog and the boxes that follow it have been answered, so everything
    // below sees the final state.
    window->AdvToolBarButton39Click();

    const StoreChoice choice = StoreChoice::fromIniFile(data + QStringLiteral("/kompendor.ini"));
    QCOMPARE(window->afterQuit().restart, moved);
    QCOMPARE(window->afterQuit().archive, moved);
    QCOMPARE(window->isVisible(), !moved);
    QCOMPARE(bool(choice.server), moved);
    if (!moved) {
        if (answer == QLatin1String("occupied"))
            QVERIFY2(told.text.contains(u"Nie udało się przenieść danych"), qPrintable(told.text));
        QVERIFY(QFileInfo::exists(file));
        return;
    }
    QVERIFY2(question.contains(u"nadal zawierają wszystkie dane osobowe"), qPrintable(question));
    QVERIFY2(told.text.contains(u"uruchomiony ponownie"), qPrintable(told.text));
    QCOMPARE(server().rows(database, QStringLiteral("select count(*) from pracownicy")),
             QStringList{QString::number(employees)});
    QCOMPARE(choice.server->database, database);
    QCOMPARE(choice.server->sslmode, QStringLiteral("disable"));

    QString problem;
    // Called directly here, in place of the program's own end. Only the staff database and its
    // dated copy are put away; varnel.db has to stay in db/.
    const QString archive = ServerMove::archiveLocalCopies(data, problem);
    QCOMPARE(problem, QString());
    QVERIFY(!QFileInfo::exists(file) && !QFileInfo::exists(copy) &&
            QFileInfo::exists(data + QStringLiteral("/db/varnel.db")));
    QVERIFY(QFileInfo::exists(archive + QStringLiteral("/kadrel.db")) &&
            QFileInfo::exists(archive + QStringLiteral("/kadrel_2026-12-17_08-00-00.db")));
    // Qt reports the current user's rights in the User flags besides the owner's, so these are
    // masked out. What remains must be exactly the owner's read, write and enter: a folder with
    // mode 0750 would still show group flags and fail. The parent "archiwum" is held to the same
    // rule.
    for (const QString &folder : {archive, data + QStringLiteral("/archiwum")})
        QCOMPARE(QFileInfo(folder).permissions() &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The command line's move needs the server named in kompendor.ini first, and says so.
void ServerStartTest::commandLineMoveWithoutServerIsRefused() {
    // The folder is empty, so there is no INI file and no server to move to. The refusal shows
    // both as a message and as the return value 1.
    QTemporaryDir data;
    Seen told;
    answerMessage(&told);
    QCOMPARE(transferToServer(data.path(), nullptr), 1);
    QVERIFY2(told.text.contains(u"nie wybrano serwera"), qPrintable(told.text));
}

// Supplies a main() with a QApplication, which the widgets need. The .moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ServerStartTest)
#include "ServerStartTest.moc"
