#pragma once

#include <QLabel>
#include <QPointer>

class Connection;

// The line that tells where the shared data lives: a local file or a server, shown in red with
// the reason while the server cannot be reached.
class DataStatus : public QLabel {
    Q_OBJECT
public:
    explicit DataStatus(QWidget *parent = nullptr);

    void watch(Connection *connection);

private:
    void showState();

    QPointer<Connection> m_connection;
    QMetaObject::Connection m_watch;
};
