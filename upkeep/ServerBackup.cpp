#include "upkeep/ServerBackup.h"

#include "upkeep/ServerSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace {

// pg_restore reads no more than a dump's table of contents: quick, even for a large dump.
constexpr int ListTimeoutMs = 60000;

// The last lines of what a tool said, enough to tell the reason.
QString said(const QByteArray &output) {
    return QString::fromLocal8Bit(output).trimmed().right(600);
}

} // namespace

ServerBackup::ServerBackup(BackupRotation rotation, ServerAddress address, QString tools,
                           QObject *parent)
    : QObject(parent)
    , m_rotation(std::move(rotation))
    , m_address(std::move(address))
    , m_tools(std::move(tools)) {}

ServerBackup::~ServerBackup() {
    // A dump cut short by the program's end is left as ".part", removed by the next round.
    if (m_dump) {
        m_dump->disconnect(this);
        m_dump->kill();
        m_dump->waitForFinished(5000);
    }
}

QString ServerBackup::tool(const QString &name) const {
    return m_tools.isEmpty() ? QStandardPaths::findExecutable(name)
                             : QStandardPaths::findExecutable(name, {m_tools});
}

bool ServerBackup::available() const {
    return !tool(QStringLiteral("pg_dump")).isEmpty() &&
           !tool(QStringLiteral("pg_restore")).isEmpty();
}

void ServerBackup::start() {
    if (m_running)
        return;
    m_running = true;
    const QString dump = dumpName();
    if (!available() || m_rotation.copiedToday(
                            dump, [this](const QString &copy) { return fault(copy).isEmpty(); })) {
        QTimer::singleShot(0, this, [this] { finish({}, {}); });
        return;
    }
    if (!QDir().mkpath(m_rotation.folder())) {
        const QString reason =
            QStringLiteral("nie można utworzyć folderu %1").arg(m_rotation.folder());
        QTimer::singleShot(0, this, [this, reason] { finish({}, {failure(reason)}); });
        return;
    }
    m_rotation.removeLeftovers(dump);
    m_target = m_rotation.newCopyPath(dump);

    // The connection goes in libpq's variables: a database name can never be taken for an
    // option, and the password is seen by no one who lists the processes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto set = [&environment](const char *name, const QString &value) {
        if (!value.isEmpty())
            environment.insert(QLatin1String(name), value);
    };
    set("PGHOST", m_address.host);
    set("PGPORT", m_address.port > 0 ? QString::number(m_address.port) : QString());
    set("PGDATABASE", m_address.database);
    set("PGUSER", m_address.user);
    set("PGSSLMODE", m_address.sslmode);
    set("PGPASSWORD", m_address.password ? *m_address.password : QString());
    if (!environment.contains(QStringLiteral("PGCONNECT_TIMEOUT")))
        environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));

    m_dump = std::make_unique<QProcess>();
    m_dump->setProcessEnvironment(environment);
    m_dump->setStandardInputFile(QProcess::nullDevice());
    m_dump->setStandardOutputFile(QProcess::nullDevice());
    connect(m_dump.get(), &QProcess::finished, this, &ServerBackup::dumped);
    connect(m_dump.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            dumped();
    });
    m_dump->start(tool(QStringLiteral("pg_dump")),
                  {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                   QStringLiteral("--file=") + m_target + QStringLiteral(".part")});
}

void ServerBackup::dumped() {
    // Called from the process's own signal: it goes once that is over.
    QProcess *process = m_dump.release();
    process->deleteLater();
    const QString part = m_target + QStringLiteral(".part");
    if (process->error() == QProcess::FailedToStart ||
        process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        QString reason = said(process->readAllStandardError());
        if (reason.isEmpty())
            reason = process->errorString();
        QFile::remove(part);
        finish({}, {failure(reason)});
        return;
    }
    const QString problem = fault(part);
    if (!problem.isEmpty() || !QFile::rename(part, m_target)) {
        QFile::remove(part);
        finish({}, {failure(problem.isEmpty()
                                ? QStringLiteral("nie można zapisać pliku %1").arg(m_target)
                                : problem)});
        return;
    }
    BackupRotation::prune(m_rotation.ranked(dumpName(), m_target),
                          [this](const QString &copy) { return fault(copy).isEmpty(); });
    finish({m_target}, {});
}

void ServerBackup::finish(const QStringList &copies, const QStringList &failures) {
    m_running = false;
    emit finished(copies, failures);
}

QString ServerBackup::failure(const QString &reason) const {
    return QStringLiteral("baza %1 na serwerze (pg_dump): %2\nStarsze kopie w folderze %3 "
                          "pozostały bez zmian.")
        .arg(m_address.label(), reason, QDir::toNativeSeparators(m_rotation.folder()));
}

QString ServerBackup::fault(const QString &dump) const {
    if (!QFileInfo(dump).isFile())
        return QStringLiteral("brak pliku %1").arg(dump);
    QProcess list;
    list.setStandardInputFile(QProcess::nullDevice());
    list.start(tool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), dump});
    if (!list.waitForFinished(ListTimeoutMs)) {
        list.kill();
        list.waitForFinished();
        return QStringLiteral("pg_restore nie odczytał kopii %1").arg(dump);
    }
    if (list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return QStringLiteral("kopia %1 jest nieczytelna: %2")
            .arg(dump, said(list.readAllStandardError()));
    const QRegularExpression ours(
        QStringLiteral("\\bTABLE \\S+ %1\\b").arg(ServerSchema::versionTable()));
    if (!ours.match(QString::fromUtf8(list.readAllStandardOutput())).hasMatch())
        return QStringLiteral("kopia %1 nie zawiera tabel programu").arg(dump);
    return {};
}
