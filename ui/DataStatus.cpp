#include "ui/DataStatus.h"

#include "data/Connection.h"

DataStatus::DataStatus(QWidget *parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("DataStatus"));
    setAccessibleName(QStringLiteral("Miejsce danych"));
    setTextFormat(Qt::PlainText);
    setContentsMargins(6, 1, 6, 1);
}

void DataStatus::watch(Connection *connection) {
    disconnect(m_watch);
    m_connection = connection;
    if (connection)
        m_watch = connect(connection, &Connection::reachChanged, this, &DataStatus::showState);
    showState();
}

void DataStatus::showState() {
    if (!m_connection) {
        clear();
        return;
    }
    if (!m_connection->isServer()) {
        setText(QStringLiteral("Dane: plik lokalny"));
        setStyleSheet(QString());
        return;
    }
    const QString place = QStringLiteral("Dane: serwer ") + m_connection->server()->label();
    if (m_connection->isReachable()) {
        setText(place);
        setStyleSheet(QString());
    } else {
        setText(place + QStringLiteral(" — brak połączenia: ") + m_connection->unreachableReason());
        setStyleSheet(QStringLiteral("color: #c00000;"));
    }
}
