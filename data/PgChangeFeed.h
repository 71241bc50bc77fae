#pragma once

#include "data/ChangeFeed.h"
#include "data/ServerAddress.h"

#include <QByteArray>
#include <QTimer>

typedef struct pg_conn PGconn;
class QSocketNotifier;

// Listens on a connection of its own for the notices that the writes of every program on the
// server send, leaving out those of its own driver (known by `ownTag`). A listening connection
// that is lost (a server restart, a network cut, the backend ended) is made again by itself,
// without waiting on the network, after a pause that grows from half a second to 16 seconds
// between tries; once it listens again, everything counts as changed.
class PgChangeFeed : public ChangeFeed {
    Q_OBJECT
public:
    static constexpr const char *Channel = "kompendor_zmiany";
    static constexpr int FirstPauseMs = 500;
    static constexpr int LongestPauseMs = 16000;
    // How long one try may take to connect.
    static constexpr int ConnectTimeoutMs = 10000;

    PgChangeFeed(ServerAddress address, QByteArray ownTag, QObject *parent = nullptr);
    ~PgChangeFeed() override;

    void resume() override;
    bool isListening() const { return m_conn != nullptr; }

private:
    void listen();
    // Starts LISTEN on `conn`, connected; false, with `conn` finished, when the server refuses.
    bool listenOn(PGconn *conn);
    void readNotices();
    void drop(const QString &reason);

    // The tries made by the feed itself.
    void tryAgainLater();
    void startTry();
    // Waits for the socket as the step of PQconnectPoll asks (PostgresPollingStatusType).
    void watchTry(int step);
    void carryOnTry();
    void forgetTryNotifier();
    void endTry();

    ServerAddress m_address;
    QByteArray m_ownTag;
    PGconn *m_conn = nullptr;
    QSocketNotifier *m_notifier = nullptr;

    QTimer m_retry;
    QTimer m_tryDeadline;
    int m_pauseMs = 0;
    PGconn *m_trying = nullptr;
    QSocketNotifier *m_tryNotifier = nullptr;
};
