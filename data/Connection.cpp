#include "data/Connection.h"

#include "data/Dataset.h"
#include "data/DbError.h"

#include <sqlite3.h>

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
}

void Connection::connect() {
    if (isConnected())
        return;
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open(m_path.toUtf8().constData(), &db);
    if (!db)
        throw DbError(QStringLiteral("SQL Error: out of memory"));
    m_db = db;
    // A file that cannot be opened is reported as the first statement on it would report it.
    if (opened != SQLITE_OK) {
        const DbError failure = error(opened);
        sqlite3_close(db);
        m_db = nullptr;
        throw failure;
    }
    for (const char *pragma : {"PRAGMA encoding = 'UTF-8'", "PRAGMA show_datatypes = ON"}) {
        char *handedBack = nullptr;
        const int code = sqlite3_exec(db, pragma, nullptr, nullptr, &handedBack);
        if (code != SQLITE_OK) {
            const DbError failure = error(code, handedBack);
            sqlite3_free(handedBack);
            sqlite3_close(db);
            m_db = nullptr;
            throw failure;
        }
    }
}

void Connection::disconnect() {
    if (!isConnected())
        return;
    for (Dataset *dataset : std::vector<Dataset *>(m_datasets))
        dataset->close();
    for (Dataset *dataset : m_datasets)
        dataset->releaseStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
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

DbError Connection::error(int code, const char *handedBack) const {
    QString message;
    if (handedBack && *handedBack)
        message = QString::fromUtf8(handedBack);
    else
        message = QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral(": ") +
                  QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
    return DbError(QStringLiteral("SQL Error: ") + message);
}

void Connection::addDataset(Dataset *dataset) {
    m_datasets.push_back(dataset);
}

void Connection::removeDataset(Dataset *dataset) {
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), dataset), m_datasets.end());
}
