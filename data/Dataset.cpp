#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/DbError.h"

Dataset::Dataset(const QString &name, Connection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_writer(connection, name) {
    setObjectName(name);
    connection->addDataset(this);
}

Dataset::~Dataset() {
    if (m_connection)
        m_connection->removeDataset(this);
}

void Dataset::setSql(const QString &sql) {
    close();
    m_sql = sql;
    m_parameters.clear();
}

void Dataset::setMaster(DataSource *master, const QStringList &masterFields,
                        const QStringList &linkFields) {
    m_master = master;
    m_masterFieldNames = masterFields;
    m_linkFieldNames = linkFields;
    master->addDetail(this);
}

void Dataset::addSource(DataSource *source) {
    m_sources.push_back(source);
}

void Dataset::releaseStatements() {
    m_writer.reset();
}

void Dataset::fail(const QString &message) const {
    throw DbError(name() + QStringLiteral(": ") + message);
}

void Dataset::requireOpen() const {
    if (!isOpen())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Dataset::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::setCursor(int row) {
    if (m_cursor == row)
        return;
    m_cursor = row;
    emit currentChanged(row);
}
