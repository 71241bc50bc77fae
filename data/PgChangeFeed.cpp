#include "data/PgChangeFeed.h"

#include "data/PgDriver.h"

#include <QSocketNotifier>

#include <libpq-fe.h>

#include <algorithm>

PgChangeFeed::PgChangeFeed(ServerAddress address, QByteArray ownTag, QObject *parent)
    : ChangeFeed(parent)
    , m_address(std::move(address))
    , m_ownTag(std::move(ownTag)) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &PgChangeFeed::startTry);
    m_tryDeadline.setSingleShot(true);
    m_tryDeadline.setInterval(ConnectTimeoutMs);
    connect(&m_tryDeadline, &QTimer::timeout, this, [this] {
        endTry();
        tryAgainLater();
    });
    listen();
}

PgChangeFeed::~PgChangeFeed() {
    endTry();
    delete m_notifier;
    if (m_conn)
        PQfinish(m_conn);
}

void PgChangeFeed::resume() {
    if (m_conn)
        return;
    endTry();
    listen();
    // What was written while nobody listened is not known: everything is read again.
    if (m_conn)
        emit changed(QString());
}

void PgChangeFeed::listen() {
    PGconn *conn = connectToServer(m_address, *m_address.password);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString reason = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        emit lost(reason);
        tryAgainLater();
        return;
    }
    if (!listenOn(conn))
        tryAgainLater();
}

bool PgChangeFeed::listenOn(PGconn *conn) {
    PGresult *result = PQexec(conn, QByteArray("LISTEN ") + Channel);
    const bool listening = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!listening) {
        const QString reason = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        emit lost(reason);
        return false;
    }
    m_conn = conn;
    m_pauseMs = 0;
    m_retry.stop();
    m_notifier = new QSocketNotifier(PQsocket(conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PgChangeFeed::readNotices);
    return true;
}

// A notice's text is the writer's tag, a space and the table it wrote.
void PgChangeFeed::readNotices() {
    if (!PQconsumeInput(m_conn)) {
        drop(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        return;
    }
    while (PGnotify *notice = PQnotifies(m_conn)) {
        const QByteArray text(notice->extra);
        PQfreemem(notice);
        const qsizetype space = text.indexOf(' ');
        if (space < 0 || text.left(space) != m_ownTag)
            emit changed(QString::fromUtf8(text.mid(space + 1)));
    }
    if (PQstatus(m_conn) == CONNECTION_BAD)
        drop(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
}

// The server went away or closed the connection: the feed tries again by itself, and at once
// when the data store reaches the server again.
void PgChangeFeed::drop(const QString &reason) {
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    PQfinish(m_conn);
    m_conn = nullptr;
    emit lost(reason);
    tryAgainLater();
}

void PgChangeFeed::tryAgainLater() {
    if (m_conn || m_trying)
        return;
    m_pauseMs = m_pauseMs == 0 ? FirstPauseMs : std::min(2 * m_pauseMs, LongestPauseMs);
    m_retry.start(m_pauseMs);
}

void PgChangeFeed::startTry() {
    if (m_conn || m_trying)
        return;
    m_trying = startConnectingToServer(m_address, *m_address.password);
    if (!m_trying || PQstatus(m_trying) == CONNECTION_BAD) {
        endTry();
        tryAgainLater();
        return;
    }
    m_tryDeadline.start();
    // A connection begun without waiting goes on once its socket can be written.
    watchTry(PGRES_POLLING_WRITING);
}

void PgChangeFeed::watchTry(int step) {
    m_tryNotifier = new QSocketNotifier(
        PQsocket(m_trying),
        step == PGRES_POLLING_READING ? QSocketNotifier::Read : QSocketNotifier::Write, this);
    connect(m_tryNotifier, &QSocketNotifier::activated, this, &PgChangeFeed::carryOnTry);
}

// One step of the connection, whenever its socket is ready as libpq asked.
void PgChangeFeed::carryOnTry() {
    forgetTryNotifier();
    const PostgresPollingStatusType step = PQconnectPoll(m_trying);
    if (step == PGRES_POLLING_READING || step == PGRES_POLLING_WRITING) {
        watchTry(step);
        return;
    }
    PGconn *conn = m_trying;
    m_trying = nullptr;
    endTry();
    if (step != PGRES_POLLING_OK) {
        PQfinish(conn);
        tryAgainLater();
        return;
    }
    if (!listenOn(conn)) {
        tryAgainLater();
        return;
    }
    emit regained();
    // What was written while nobody listened is not known: everything is read again.
    emit changed(QString());
}

// The notifier may be the one whose signal is being handled: it goes once that is over.
void PgChangeFeed::forgetTryNotifier() {
    if (!m_tryNotifier)
        return;
    m_tryNotifier->setEnabled(false);
    m_tryNotifier->deleteLater();
    m_tryNotifier = nullptr;
}

void PgChangeFeed::endTry() {
    m_tryDeadline.stop();
    forgetTryNotifier();
    if (m_trying)
        PQfinish(m_trying);
    m_trying = nullptr;
}
