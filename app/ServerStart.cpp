#include "app/ServerStart.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/RegularFile.h"
#include "ui/Command.h"
#include "upkeep/ServerSchema.h"
#include "upkeep/ServerTransfer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>

namespace {

void tell(QMessageBox::Icon icon, const QString &text, QWidget *parent) {
    QMessageBox box(icon, Command::title(), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("komunikatSerwera"));
    box.exec();
}

} // namespace

ServerAddress StoreChoice::sectionAddress(const QSettings &ini) {
    ServerAddress address;
    address.host = ini.value(QStringLiteral("host")).toString().trimmed();
    address.database = ini.value(QStringLiteral("baza")).toString().trimmed();
    address.user = ini.value(QStringLiteral("uzytkownik")).toString().trimmed();
    address.sslmode = ini.value(QStringLiteral("sslmode")).toString().trimmed();
    address.port = ini.value(QStringLiteral("port")).toString().trimmed().toInt();
    return address;
}

StoreChoice StoreChoice::fromIniFile(const QString &path) {
    StoreChoice choice;
    choice.problem = RegularFile::problem(path);
    if (!choice.problem.isEmpty() || !QFileInfo::exists(path))
        return choice;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("baza"));
    const QString kind = ini.value(QStringLiteral("rodzaj"), QStringLiteral("sqlite"))
                             .toString()
                             .trimmed()
                             .toLower();
    if (kind == QLatin1String("sqlite"))
        return choice;
    if (kind != QLatin1String("postgresql")) {
        choice.problem = QStringLiteral("%1, sekcja [baza]: nieznany rodzaj bazy „%2” (dozwolone: "
                                        "sqlite, postgresql).")
                             .arg(QFileInfo(path).fileName(), kind);
        return choice;
    }
    ServerAddress address = sectionAddress(ini);
    const QString port = ini.value(QStringLiteral("port")).toString().trimmed();
    bool number = true;
    address.port = port.isEmpty() ? 0 : port.toInt(&number);
    if (!number || address.port < 0 || address.port > 65535) {
        choice.problem = QStringLiteral("%1, sekcja [baza]: port „%2” nie jest numerem portu.")
                             .arg(QFileInfo(path).fileName(), port);
        return choice;
    }
    choice.server = address;
    return choice;
}

QString askServerPassword(const ServerAddress &address, const QString &reason, QWidget *parent) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("hasloSerwera"));
    dialog.setWindowTitle(QStringLiteral("Hasło do bazy danych"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setLabelText(
        QStringLiteral("Serwer %1 prosi o hasło użytkownika %2.\n\n%3\n\nHasło:")
            .arg(address.label(),
                 address.user.isEmpty() ? QStringLiteral("(domyślnego)") : address.user, reason));
    dialog.setOkButtonText(QStringLiteral("Ok"));
    dialog.setCancelButtonText(QStringLiteral("Anuluj"));
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        edit->setObjectName(QStringLiteral("haslo"));
        edit->setAccessibleName(QStringLiteral("Hasło"));
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

// The case a refusal is, in the user's words with what to do, told by the text of the failure
// (libpq's own, English here; in another language the general advice stands).
QString serverAdvice(const ServerAddress &address, const QString &text) {
    const auto has = [&text](const char *words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    const QString ini = QStringLiteral("sekcji [baza] pliku kompendor.ini");
    if (has("password authentication failed") || has("no password supplied"))
        return QStringLiteral("Serwer nie przyjął hasła użytkownika %1 albo nie zna tego "
                              "użytkownika. Sprawdź hasło (w pliku .pgpass albo wpisane w oknie "
                              "hasła) i nazwę użytkownika w %2.")
            .arg(address.user.isEmpty() ? QStringLiteral("(domyślnego)") : address.user, ini);
    if (has("database") && has("does not exist"))
        return QStringLiteral("Na serwerze nie ma bazy %1. Sprawdź jej nazwę w %2 albo poproś "
                              "administratora serwera o jej założenie.")
            .arg(address.database, ini);
    if (has("nie ma tabel programu"))
        return QStringLiteral("Baza jest pusta: nie ma w niej jeszcze danych programu. Przenieś je "
                              "tam poleceniem „Przenieś dane na serwer” programu uruchomionego na "
                              "plikach lokalnych (albo: kompendor --przenies-na-serwer), a potem "
                              "uruchom program ponownie.");
    if (has("SSL"))
        return QStringLiteral("Połączenie szyfrowane nie doszło do skutku: serwer go wymaga albo "
                              "odmawia. Sprawdź ustawienie sslmode w %1 i certyfikat serwera.")
            .arg(ini);
    if (has("could not connect") || has("connection refused") || has("timeout expired") ||
        has("could not translate host name") || has("No such file or directory") ||
        has("Network is unreachable") || has("No route to host"))
        return QStringLiteral("Serwer nie odpowiada (host %1, port %2). Sprawdź, czy działa i czy "
                              "ten komputer ma do niego dostęp w sieci; jeśli adres jest błędny, "
                              "popraw go w %3.")
            .arg(address.host.isEmpty() ? QStringLiteral("(domyślny)") : address.host,
                 address.port > 0 ? QString::number(address.port) : QStringLiteral("5432"), ini);
    return QStringLiteral("Sprawdź ustawienia w %1.").arg(ini);
}

QString serverProblem(const ServerAddress &address, const QString &reason) {
    QString text = reason;
    if (text.startsWith(QLatin1String("SQL Error: ")))
        text = text.mid(11);
    return QStringLiteral("Nie można pracować na bazie danych na serwerze: host %1, baza %2.\n\n"
                          "%3\n\nSzczegóły: %4\n\nProgram zostanie zamknięty; pliki lokalne "
                          "pozostały nietknięte.")
        .arg(address.host.isEmpty() ? QStringLiteral("(domyślny)") : address.host,
             address.database.isEmpty() ? QStringLiteral("(domyślna)") : address.database,
             serverAdvice(address, text), text);
}

bool connectServer(Connection &connection) {
    try {
        connection.connect();
        ServerSchema::staff().upgrade(*connection.driver());
        return true;
    } catch (const DbError &error) {
        connection.disconnect();
        tell(QMessageBox::Critical, serverProblem(*connection.server(), error.message()),
             QApplication::activeWindow());
        return false;
    }
}

bool transferWithProgress(const QString &file, ServerAddress address, QWidget *parent) {
    address.askPassword = [&address, parent](const QString &reason) {
        return askServerPassword(address, reason, parent);
    };
    Connection server(QStringLiteral("serwer"));
    server.setServer(address);
    QProgressDialog progress(
        QStringLiteral("Przenoszenie danych na serwer %1…").arg(address.label()),
        QStringLiteral("Anuluj"), 0, 100, parent);
    progress.setObjectName(QStringLiteral("przenoszenieNaSerwer"));
    progress.setWindowTitle(QStringLiteral("Przenieś dane na serwer"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    try {
        server.connect();
        ServerTransfer(file, *server.driver()).run([&progress](qint64 done, qint64 total) {
            progress.setValue(total > 0 ? int(done * 100 / total) : 100);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const DbError &error) {
        progress.reset();
        QString reason = error.message();
        if (reason.startsWith(QLatin1String("SQL Error: ")))
            reason = reason.mid(11);
        tell(QMessageBox::Critical,
             QStringLiteral("Nie udało się przenieść danych na serwer: host %1, baza %2.\n\n"
                            "Powód: %3\n\nBaza na serwerze pozostała pusta, plik lokalny bez "
                            "zmian.")
                 .arg(address.host, address.database, reason),
             parent);
        return false;
    }
    progress.reset();
    return true;
}

int transferToServer(const QString &dataFolder, QWidget *parent) {
    const StoreChoice choice =
        StoreChoice::fromIniFile(QDir(dataFolder).filePath(QStringLiteral("kompendor.ini")));
    if (!choice.problem.isEmpty() || !choice.server) {
        tell(QMessageBox::Critical,
             choice.problem.isEmpty()
                 ? QStringLiteral("W pliku kompendor.ini nie wybrano serwera: sekcja [baza] musi "
                                  "mieć rodzaj=postgresql oraz host i bazę.")
                 : choice.problem,
             parent);
        return 1;
    }
    const QString file = QDir(dataFolder).filePath(QStringLiteral("db/kadrel.db"));
    if (!transferWithProgress(file, *choice.server, parent))
        return 1;
    tell(QMessageBox::Information,
         QStringLiteral("Dane z pliku %1 przeniesiono na serwer %2 i sprawdzono. Przy następnym "
                        "uruchomieniu program będzie pracował na serwerze.")
             .arg(QDir::toNativeSeparators(file), choice.server->label()),
         parent);
    return 0;
}
