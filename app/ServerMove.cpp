#include "app/ServerMove.h"

#include "app/ServerStart.h"
#include "data/RegularFile.h"
#include "ui/Command.h"
#include "upkeep/BackupRotation.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

namespace ServerMove {

namespace {

void tell(QMessageBox::Icon icon, const QString &text, QWidget *parent) {
    QMessageBox box(icon, Command::title(), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("komunikatPrzeniesienia"));
    box.exec();
}

QLineEdit *lineEdit(QFormLayout *form, const QString &caption, const QString &name,
                    const QString &text) {
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    auto *label = new QLabel(caption);
    label->setBuddy(edit);
    edit->setAccessibleName(QString(caption).remove(u'&').remove(u':'));
    form->addRow(label, edit);
    return edit;
}

// The server to move the data to, proposed from the INI file's section when it has one; none
// when the user gives up.
std::optional<ServerAddress> askServer(const QString &file, const ServerAddress &proposed,
                                       QWidget *parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("przeniesNaSerwer"));
    dialog.setWindowTitle(QStringLiteral("Przenieś dane na serwer"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *intro = new QLabel(
        QStringLiteral("Pracownicy, akta osobowe, kontrahenci i terminarz zostaną skopiowani "
                       "z pliku %1 do pustej bazy na serwerze PostgreSQL i sprawdzeni. Potem "
                       "program uruchomi się ponownie i będzie pracował na serwerze.")
            .arg(QDir::toNativeSeparators(file)));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit *host = lineEdit(form, QStringLiteral("&Serwer (nazwa lub adres):"),
                               QStringLiteral("host"), proposed.host);
    auto *port = new QSpinBox;
    port->setObjectName(QStringLiteral("port"));
    port->setRange(1, 65535);
    port->setValue(proposed.port > 0 ? proposed.port : 5432);
    auto *portLabel = new QLabel(QStringLiteral("&Port:"));
    portLabel->setBuddy(port);
    port->setAccessibleName(QStringLiteral("Port"));
    form->addRow(portLabel, port);
    QLineEdit *database =
        lineEdit(form, QStringLiteral("&Baza:"), QStringLiteral("baza"),
                 proposed.database.isEmpty() ? QStringLiteral("kadrel") : proposed.database);
    QLineEdit *user =
        lineEdit(form, QStringLiteral("&Użytkownik:"), QStringLiteral("uzytkownik"),
                 proposed.user.isEmpty() ? QStringLiteral("kompendor") : proposed.user);
    auto *ssl = new QComboBox;
    ssl->setObjectName(QStringLiteral("sslmode"));
    ssl->addItems({QStringLiteral("prefer"), QStringLiteral("require"),
                   QStringLiteral("verify-full"), QStringLiteral("disable")});
    if (const int known = ssl->findText(proposed.sslmode); known >= 0)
        ssl->setCurrentIndex(known);
    auto *sslLabel = new QLabel(QStringLiteral("Sz&yfrowanie (sslmode):"));
    sslLabel->setBuddy(ssl);
    ssl->setAccessibleName(QStringLiteral("Szyfrowanie (sslmode)"));
    form->addRow(sslLabel, ssl);
    auto *buttons = new QDialogButtonBox;
    QPushButton *move =
        buttons->addButton(QStringLiteral("Przenieś"), QDialogButtonBox::AcceptRole);
    move->setObjectName(QStringLiteral("btnPrzenies"));
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnAnuluj"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const auto complete = [=] {
        move->setEnabled(!host->text().trimmed().isEmpty() &&
                         !database->text().trimmed().isEmpty());
    };
    QObject::connect(host, &QLineEdit::textChanged, &dialog, complete);
    QObject::connect(database, &QLineEdit::textChanged, &dialog, complete);
    complete();
    dialog.resize(dialog.fontMetrics().averageCharWidth() * 70, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    ServerAddress address;
    address.host = host->text().trimmed();
    address.port = port->value();
    address.database = database->text().trimmed();
    address.user = user->text().trimmed();
    address.sslmode = ssl->currentText();
    return address;
}

} // namespace

void run(const QString &dataFolder, QWidget *parent, AfterQuit &after) {
    const QString ini = QDir(dataFolder).filePath(QStringLiteral("kompendor.ini"));
    const QString file = QDir(dataFolder).filePath(QStringLiteral("db/kadrel.db"));
    const StoreChoice choice = StoreChoice::fromIniFile(ini);
    if (choice.server) {
        tell(QMessageBox::Information,
             QStringLiteral("Program już pracuje na bazie na serwerze %1.")
                 .arg(choice.server->label()),
             parent);
        return;
    }
    ServerAddress proposed;
    if (choice.problem.isEmpty() && QFileInfo::exists(ini)) {
        // A section left from an earlier try, or written by hand with rodzaj=sqlite.
        QSettings settings(ini, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("baza"));
        proposed = StoreChoice::sectionAddress(settings);
    }
    const std::optional<ServerAddress> address = askServer(file, proposed, parent);
    if (!address || !transferWithProgress(file, *address, parent))
        return;
    if (const QString problem = writeServerSection(ini, *address); !problem.isEmpty()) {
        tell(QMessageBox::Warning,
             QStringLiteral("Dane przeniesiono na serwer %1 i sprawdzono, ale nie udało się "
                            "zapisać pliku %2: %3.\n\nWpisz w nim sekcję [baza] ręcznie "
                            "(rodzaj=postgresql, host=%4, port=%5, baza=%6, uzytkownik=%7) "
                            "i uruchom program ponownie; do tego czasu program pracuje na "
                            "pliku lokalnym, a zmian w nim nie ma na serwerze.")
                 .arg(address->label(), QDir::toNativeSeparators(ini), problem, address->host)
                 .arg(address->port)
                 .arg(address->database, address->user),
             parent);
        return;
    }
    QMessageBox question(
        QMessageBox::Question, Command::title(),
        QStringLiteral("Dane przeniesiono na serwer %1 i sprawdzono.\n\nPlik %2 i jego kopie "
                       "w folderze %3 nadal zawierają wszystkie dane osobowe, a program nie "
                       "będzie już z nich korzystał. Przenieść je do folderu archiwum, który "
                       "może otworzyć tylko Twoje konto? Zrobi się to po zamknięciu programu.")
            .arg(address->label(), QDir::toNativeSeparators(file),
                 QDir::toNativeSeparators(QDir(dataFolder).filePath(QStringLiteral("kopie")))),
        QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("archiwumPoPrzeniesieniu"));
    QPushButton *yes = question.addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
    question.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
    question.setDefaultButton(yes);
    question.exec();
    after.archive = question.clickedButton() == yes;
    after.restart = true;
    tell(QMessageBox::Information,
         QStringLiteral("Plik kompendor.ini wskazuje teraz serwer %1. Program zostanie zamknięty "
                        "i uruchomiony ponownie, aby pracować na serwerze.")
             .arg(address->label()),
         parent);
}

void startAgain(const QString &dataFolder, const AfterQuit &after) {
    if (after.archive) {
        QString problem;
        const QString folder = archiveLocalCopies(dataFolder, problem);
        if (!problem.isEmpty())
            tell(QMessageBox::Warning,
                 QStringLiteral("Nie udało się przenieść lokalnych danych do archiwum: %1.")
                     .arg(problem),
                 nullptr);
        else if (!folder.isEmpty())
            tell(QMessageBox::Information,
                 QStringLiteral("Plik kadrel.db i jego kopie przeniesiono do folderu %1, który "
                                "może otworzyć tylko Twoje konto.")
                     .arg(QDir::toNativeSeparators(folder)),
                 nullptr);
    }
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            QCoreApplication::arguments().mid(1));
}

QString writeServerSection(const QString &path, const ServerAddress &address) {
    if (const QString problem = RegularFile::problem(path); !problem.isEmpty())
        return problem;
    QStringList lines;
    if (QFile in(path); in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return in.errorString();
        lines = QString::fromUtf8(in.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    static const QRegularExpression header(QStringLiteral("^\\s*\\[(.*)\\]\\s*$"));
    static const QRegularExpression key(
        QStringLiteral("^\\s*(rodzaj|host|port|baza|uzytkownik|sslmode)\\s*="));
    const QStringList section = {
        QStringLiteral("rodzaj=postgresql"),
        QStringLiteral("host=") + address.host,
        QStringLiteral("port=") + QString::number(address.port),
        QStringLiteral("baza=") + address.database,
        QStringLiteral("uzytkownik=") + address.user,
        QStringLiteral("sslmode=") + address.sslmode,
    };
    QStringList written;
    bool inSection = false;
    bool placed = false;
    for (const QString &line : std::as_const(lines)) {
        if (const QRegularExpressionMatch match = header.match(line); match.hasMatch()) {
            // As the settings are read: names of sections and settings match in case.
            inSection = match.captured(1).trimmed() == QLatin1String("baza");
            written << line;
            if (inSection && !placed) {
                written << section;
                placed = true;
            }
            continue;
        }
        // The section's own settings give way to the new ones; its comments and other
        // settings stay.
        if (inSection && key.match(line).hasMatch())
            continue;
        written << line;
    }
    if (!placed) {
        if (!written.isEmpty() && !written.last().trimmed().isEmpty())
            written << QString();
        written << QStringLiteral("[baza]") << section;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write((written.join(u'\n') + u'\n').toUtf8()) < 0 ||
        !out.commit())
        return out.errorString();
    return {};
}

QString archiveLocalCopies(const QString &dataFolder, QString &problem) {
    const QDir data(dataFolder);
    const QString staff = data.filePath(QStringLiteral("db/kadrel.db"));
    QStringList files;
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (QFileInfo::exists(staff + suffix))
            files << staff + suffix;
    files << BackupRotation(data.filePath(QStringLiteral("kopie"))).allCopies(staff);
    if (files.isEmpty())
        return {};
    const QString base = data.filePath(QStringLiteral("archiwum/kadrel-przed-serwerem-") +
                                       QDate::currentDate().toString(Qt::ISODate));
    QString folder = base;
    for (int number = 2; QFileInfo::exists(folder); ++number)
        folder = base + u'-' + QString::number(number);
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(data.filePath(QStringLiteral("archiwum")), own) ||
        !QFile::setPermissions(folder, own)) {
        problem =
            QStringLiteral("nie można utworzyć folderu %1").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    for (const QString &path : std::as_const(files)) {
        const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
        if (!QFile::rename(path, target)) {
            problem = QStringLiteral("nie można przenieść pliku %1 do folderu %2; pozostałe "
                                     "pliki zostały na swoich miejscach")
                          .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder));
            return folder;
        }
    }
    return folder;
}

} // namespace ServerMove
