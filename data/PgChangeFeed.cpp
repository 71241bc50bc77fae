#include "data/PgChangeFeed.h"

#include "data/PgDriver.h"

#include <QSocketNotifier>

#include <libpq-fe.h>

PgChangeFeed::PgChangeFeed(ServerAddress address, QByteArray ownTag, QObject *parent)
    : ChangeFeed(parent)
    , m_address(std::move(address))
    , m_ownTag(std::move(ownTag)) {
    listen();
}

PgChangeFeed::~PgChangeFeed() {
    delete m_notifier;
    if (m_conn)
        PQfinish(m_conn);
}

void PgChangeFeed::resume() {
    if (m_conn)
        return;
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
        return;
    }
    PGresult *result = PQexec(conn, QByteArray("LISTEN ") + Channel);
    const bool listening = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!listening) {
        const QString reason = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        emit lost(reason);
        return;
    }
    m_conn = conn;
    m_notifier = new QSocketNotifier(PQsocket(conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PgChangeFeed::readNotices);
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

// The server went away or closed the connection: the feed waits until the data store reaches
// the server again.
void PgChangeFeed::drop(const QString &reason) {
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    PQfinish(m_conn);
    m_conn = nullptr;
    emit lost(reason);
}
