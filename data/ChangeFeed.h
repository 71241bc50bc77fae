#pragma once

#include <QObject>
#include <QString>

// Tells a connection about the writes that other programs make to a shared database, and
// whether the database can be reached.
class ChangeFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Listens again after the connection was lost; the database was reached meanwhile.
    virtual void resume() = 0;

signals:
    // Another program wrote rows of `table`; an empty name: of any table, as while the feed was
    // not listening.
    void changed(const QString &table);
    void lost(const QString &reason);
    // The feed listens again by itself after it was lost.
    void regained();
};
