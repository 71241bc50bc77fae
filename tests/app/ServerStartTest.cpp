#include "app/ServerStart.h"
#include "data/Connection.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/PgServer.h"
#include "upkeep/ServerSchema.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Choosing the server in kompendor.ini, and what the user meets when it cannot be used.
class ServerStartTest : public QObject {
    Q_OBJECT
private slots:
    void iniSection_data();
    void iniSection();
    void unusableServerIsToldWithHostDatabaseAndReason_data();
    void unusableServerIsToldWithHostDatabaseAndReason();
    void passwordAskedInDialogWhenServerWantsOne();

private:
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
    QTest::addColumn<QString>("problem");
    QTest::newRow("no file") << QString() << QString() << QString();
    QTest::newRow("no section") << QStringLiteral("[web]\nNewsUrl=https://example.pl/\n")
                                << QString() << QString();
    QTest::newRow("sqlite") << QStringLiteral("[baza]\nrodzaj=sqlite\nhost=serwer\n") << QString()
                            << QString();
    QTest::newRow("postgresql")
        << QStringLiteral("[baza]\nrodzaj=PostgreSQL\nhost=biuro-serwer\nport=5433\nbaza=kadry\n"
                          "uzytkownik=anna\nsslmode=require\n")
        << QStringLiteral("biuro-serwer/kadry:5433 anna require") << QString();
    QTest::newRow("default port") << QStringLiteral(
                                         "[baza]\nrodzaj=postgresql\nhost=10.0.0.5\nbaza=kadrel\n")
                                  << QStringLiteral("10.0.0.5/kadrel:0  ") << QString();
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
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
    }
    const StoreChoice choice = StoreChoice::fromIniFile(path);
    QVERIFY2(problem.isEmpty() ? choice.problem.isEmpty() : choice.problem.contains(problem),
             qPrintable(choice.problem));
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

void ServerStartTest::unusableServerIsToldWithHostDatabaseAndReason() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QString, told);
    ServerAddress address = server().address();
    if (fault == QLatin1String("unreachable")) {
        address.host = QStringLiteral("/tmp/kompendor-bez-serwera");
    } else if (fault == QLatin1String("database")) {
        address.database = QStringLiteral("brak");
    } else if (fault == QLatin1String("password")) {
        address = server().address(QStringLiteral("kadrel"), QStringLiteral("haslo"));
        *address.password = QStringLiteral("zle");
    } else {
        QCOMPARE(server().exec(QStringLiteral("kadrel"), {QStringLiteral("DROP TABLE IF EXISTS "
                                                                         "kompendor_schemat")}),
                 QString());
    }
    Connection connection(QStringLiteral("Zkompd"));
    connection.setServer(address);
    Seen seen;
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
    QCOMPARE(server().exec(QStringLiteral("kadrel"),
                           {QStringLiteral("DROP SCHEMA public CASCADE"),
                            QStringLiteral("CREATE SCHEMA public AUTHORIZATION haslo")}),
             QString());
    ServerAddress address = server().address(QStringLiteral("kadrel"), QStringLiteral("haslo"));
    QCOMPARE(server().exec(QStringLiteral("kadrel"),
                           {QStringLiteral("SET ROLE haslo"), ServerSchema::staff().script()}),
             QString());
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
    QVERIFY2(label.contains(u"haslo") && label.contains(address.label()), qPrintable(label));
    QCOMPARE(*address.password, QStringLiteral("tajne"));
}

QTEST_MAIN(ServerStartTest)
#include "ServerStartTest.moc"
