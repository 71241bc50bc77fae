#pragma once

#include "data/ServerAddress.h"

#include <QObject>

#include <optional>
#include <vector>

class Connection;
class Dataset;
class DataSource;

// The data module: the four connections, the eleven datasets and their data sources, and the
// master–detail links between them. Everything else reaches the data through its members.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // Points the four connections at their files below the program folder.
    void setDatabaseFolder(const QString &programFolder);
    // Puts the staff register, the personnel files and the contractors (`Zkompd`) on a database
    // server instead of the file; the document bases stay local files.
    void setStaffServer(const ServerAddress &address);
    // The datasets in the order start-up opens them (every detail after its master).
    std::vector<Dataset *> openOrder() const;

    Connection *ZConnection1;
    Connection *ZConnection4;
    Connection *ZConnection3;
    Connection *Zkompd;

    Dataset *qdok;
    Dataset *qdokelekt;
    Dataset *qkompdinst;
    Dataset *qprac;
    Dataset *ql4;
    Dataset *qspoz;
    Dataset *qurlop;
    Dataset *qbad;
    Dataset *qakta;
    Dataset *qzatr;
    Dataset *qkontr;

    DataSource *DataSource1;
    DataSource *DataSource2;
    DataSource *DataSource3;
    DataSource *dprac;
    DataSource *dl4;
    DataSource *dspoz;
    DataSource *durlop;
    DataSource *dbad;
    DataSource *dakta;
    DataSource *dzatr;
    DataSource *dkontr;

private:
    std::optional<ServerAddress> m_staffServer;
};

extern Tdm *dm;
