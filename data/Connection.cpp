#include "data/Connection.h"

#include "data/ChangeFeed.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Drivers.h"

#include <algorithm>
#include <exception>

Connection::Connection(const QString &name, QObject *parent)
    : QObject(parent) {
    setObjectName(name);
}

Connection::~Connection() {
    try {
        disconnect();
    } catch (const std::exception &error) {
        qWarning("%s: %s", qPrintable(name()), error.what());
    }
}

void Connection::setDatabase(const QString &path) {
    if (isConnected())
        throw DbError(QStringLiteral("Cannot change the database of an open connection"));
    m_path = path;
    m_server.reset();
    m_feed.reset();
    m_driver.reset();
}

void Connection::setServer(const ServerAddress &address) {
    if (isConnected())
        throw DbError(QStringLiteral("Cannot change the database of an open connection"));
    m_server = address;
    m_feed.reset();
    m_driver.reset();
}

void Connection::connect() {
    if (isConnected())
        return;
    if (!m_driver) {
        m_driver = m_server ? makeServerDriver(*m_server) : makeFileDriver(m_path);
        m_driver->setReachObserver(
            [this](bool reached, const QString &reason) { setReach(reached, reason); });
    }
    m_driver->open();
    if (!m_feed) {
        m_feed = m_driver->changeFeed();
        if (m_feed) {
            QObject::connect(m_feed.get(), &ChangeFeed::changed, this,
                             &Connection::changedElsewhere);
            QObject::connect(m_feed.get(), &ChangeFeed::lost, this,
                             [this](const QString &reason) { setReach(false, reason); });
            QObject::connect(m_feed.get(), &ChangeFeed::regained, this,
                             [this] { setReach(true, QString()); });
        }
    }
}

void Connection::setReach(bool reached, const QString &reason) {
    if (reached && m_feed)
        m_feed->resume();
    if (reached == m_reachable && reason == m_unreachableReason)
        return;
    m_reachable = reached;
    m_unreachableReason = reached ? QString() : reason;
    emit reachChanged(reached, m_unreachableReason);
}

void Connection::disconnect() {
    if (!isConnected())
        return;
    for (Dataset *dataset : std::vector<Dataset *>(m_datasets))
        dataset->close();
    for (Dataset *dataset : m_datasets)
        dataset->releaseStatements();
    m_feed.reset();
    m_driver->close();
}

void Connection::startTransaction() {
    if (!m_autoCommit && m_transactions == 0)
        throw DbError(QStringLiteral("Invalid operation in non AutoCommit mode"));
    if (m_transactions == 0)
        m_autoCommit = false;
    ++m_transactions;
}

void Connection::commit() {
    closeBracket();
}

void Connection::rollback() {
    closeBracket();
}

void Connection::closeBracket() {
    if (!isConnected())
        throw DbError(QStringLiteral("Connection is not opened yet"));
    if (m_autoCommit)
        throw DbError(QStringLiteral("Invalid operation in AutoCommit mode"));
    if (m_transactions > 1) {
        --m_transactions;
        return;
    }
    const bool last = m_transactions == 1;
    m_transactions = 0;
    if (last)
        m_autoCommit = true;
}

void Connection::addDataset(Dataset *dataset) {
    m_datasets.push_back(dataset);
}

void Connection::removeDataset(Dataset *dataset) {
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), dataset), m_datasets.end());
}
