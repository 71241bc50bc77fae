#pragma once

#include "data/DbError.h"
#include "data/Driver.h"
#include "data/ServerAddress.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ChangeFeed;
class Dataset;

// One database, a file or a server: its driver, the auto-commit flag and the counter of nested
// transaction brackets shared by every dataset on it. The brackets send nothing to the
// database: each write is durable when it ends.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(const QString &name, QObject *parent = nullptr);
    ~Connection() override;

    QString name() const { return objectName(); }

    // A database file; the default.
    void setDatabase(const QString &path);
    QString database() const { return m_path; }
    // A database server instead of a file.
    void setServer(const ServerAddress &address);
    bool isServer() const { return m_server.has_value(); }
    const std::optional<ServerAddress> &server() const { return m_server; }

    void connect();
    void disconnect();
    bool isConnected() const { return m_driver && m_driver->isOpen(); }
    // The driver while connected, else null.
    Driver *driver() const { return isConnected() ? m_driver.get() : nullptr; }

    void startTransaction();
    void commit();
    void rollback();
    int transactionCount() const { return m_transactions; }
    bool autoCommit() const { return m_autoCommit; }

    void addDataset(Dataset *dataset);
    void removeDataset(Dataset *dataset);

    // Whether the database answered the last statement (or was not asked yet), and if not, why.
    bool isReachable() const { return m_reachable; }
    QString unreachableReason() const { return m_unreachableReason; }

signals:
    // Another program wrote rows of `table`; an empty name: rows of any table.
    void changedElsewhere(const QString &table);
    // The database could not be reached (with the reason), or was reached again.
    void reachChanged(bool reached, const QString &reason);

private:
    void closeBracket();
    void setReach(bool reached, const QString &reason);

    QString m_path;
    std::optional<ServerAddress> m_server;
    std::unique_ptr<Driver> m_driver;
    std::unique_ptr<ChangeFeed> m_feed;
    bool m_reachable = true;
    QString m_unreachableReason;
    bool m_autoCommit = true;
    int m_transactions = 0;
    std::vector<Dataset *> m_datasets;
};
