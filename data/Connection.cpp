#include "data/Connection.h"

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
    m_driver.reset();
}

void Connection::setServer(const ServerAddress &address) {
    if (isConnected())
        throw DbError(QStringLiteral("Cannot change the database of an open connection"));
    m_server = address;
    m_driver.reset();
}

void Connection::connect() {
    if (isConnected())
        return;
    if (!m_driver)
        m_driver = m_server ? makeServerDriver(*m_server) : makeFileDriver(m_path);
    m_driver->open();
}

void Connection::disconnect() {
    if (!isConnected())
        return;
    for (Dataset *dataset : std::vector<Dataset *>(m_datasets))
        dataset->close();
    for (Dataset *dataset : m_datasets)
        dataset->releaseStatements();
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
