#pragma once

#include "data/DbError.h"

#include <QObject>
#include <QString>

#include <vector>

struct sqlite3;
class Dataset;

// One database file: its SQLite handle, the auto-commit flag and the counter of nested
// transaction brackets shared by every dataset on it. The brackets send nothing to the
// file: SQLite stays in its own auto-commit mode, so each write is durable when it ends.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(const QString &name, QObject *parent = nullptr);
    ~Connection() override;

    QString name() const { return objectName(); }

    void setDatabase(const QString &path);
    QString database() const { return m_path; }

    void connect();
    void disconnect();
    bool isConnected() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    void startTransaction();
    void commit();
    void rollback();
    int transactionCount() const { return m_transactions; }
    bool autoCommit() const { return m_autoCommit; }

    // The failure SQLite reported: the text the failing call handed back, else the short text
    // of the code and the connection's latest message.
    DbError error(int code, const char *handedBack = nullptr) const;
    [[noreturn]] void throwError(int code) const { throw error(code); }

    void addDataset(Dataset *dataset);
    void removeDataset(Dataset *dataset);

private:
    void closeBracket();

    QString m_path;
    sqlite3 *m_db = nullptr;
    bool m_autoCommit = true;
    int m_transactions = 0;
    std::vector<Dataset *> m_datasets;
};
