#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/DbError.h"

#include <algorithm>

namespace {

// How long after another program's write the rows are read again: a burst of writes is read
// once, well within a second.
constexpr int RefreshDelay = 150;

} // namespace

Dataset::Dataset(const QString &name, Connection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_writer(connection, name) {
    setObjectName(name);
    connection->addDataset(this);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshDelay);
    connect(&m_refreshTimer, &QTimer::timeout, this, &Dataset::refreshWhenIdle);
    connect(connection, &Connection::changedElsewhere, this, &Dataset::changedElsewhere);
}

Dataset::~Dataset() {
    for (DataSource *source : std::vector<DataSource *>(m_sources))
        source->datasetDestroyed();
    if (m_master)
        m_master->removeDetail(this);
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
    if (m_master)
        m_master->removeDetail(this);
    m_master = master;
    m_masterFieldNames = masterFields;
    m_linkFieldNames = linkFields;
    master->addDetail(this);
}

void Dataset::addSource(DataSource *source) {
    m_sources.push_back(source);
}

void Dataset::removeSource(DataSource *source) {
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

// The master's data source or its dataset is gone: without its filter the rows would be the
// wrong ones, so the detail closes, dropping what is pending, and stands on its own.
void Dataset::masterDestroyed() {
    m_master = nullptr;
    m_link.reset();
    close();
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
