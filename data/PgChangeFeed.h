#pragma once

#include "data/ChangeFeed.h"
#include "data/ServerAddress.h"

#include <QByteArray>

typedef struct pg_conn PGconn;
class QSocketNotifier;

// Listens on a connection of its own for the notices that the writes of every program on the
// server send, leaving out those of its own driver (known by `ownTag`).
class PgChangeFeed : public ChangeFeed {
    Q_OBJECT
public:
    static constexpr const char *Channel = "kompendor_zmiany";

    PgChangeFeed(ServerAddress address, QByteArray ownTag, QObject *parent = nullptr);
    ~PgChangeFeed() override;

    void resume() override;
    bool isListening() const { return m_conn != nullptr; }

private:
    void listen();
    void readNotices();
    void drop(const QString &reason);

    ServerAddress m_address;
    QByteArray m_ownTag;
    PGconn *m_conn = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
