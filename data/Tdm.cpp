#include "data/Tdm.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"

#include <exception>

Tdm *dm = nullptr;

namespace {

Dataset *dataset(QObject *owner, const char *name, Connection *connection, const char *sql,
                 Dataset::UpdateMode mode) {
    auto *result = new Dataset(QString::fromLatin1(name), connection, owner);
    result->setSql(QString::fromLatin1(sql));
    result->setUpdateMode(mode);
    return result;
}

} // namespace

Tdm::Tdm(QObject *parent)
    : QObject(parent) {
    setObjectName(QStringLiteral("dm"));
    ZConnection1 = new Connection(QStringLiteral("ZConnection1"), this);
    ZConnection4 = new Connection(QStringLiteral("ZConnection4"), this);
    ZConnection3 = new Connection(QStringLiteral("ZConnection3"), this);
    Zkompd = new Connection(QStringLiteral("Zkompd"), this);

    using Mode = Dataset::UpdateMode;
    const char *documents = "select * from dokumenty order by nazwa";
    qdok = dataset(this, "qdok", ZConnection1, documents, Mode::ChangedColumns);
    qdokelekt = dataset(this, "qdokelekt", ZConnection4, documents, Mode::ChangedColumns);
    qkompdinst = dataset(this, "qkompdinst", ZConnection3, documents, Mode::ChangedColumns);
    qprac = dataset(this, "qprac", Zkompd, "select * from pracownicy order by nazwiskoimie",
                    Mode::AllColumns);
    ql4 = dataset(this, "ql4", Zkompd, "select * from l4 order by dataroz", Mode::AllColumns);
    qspoz =
        dataset(this, "qspoz", Zkompd, "select * from spoznienia order by data", Mode::AllColumns);
    qurlop = dataset(this, "qurlop", Zkompd, "select * from urlopy order by od", Mode::AllColumns);
    qbad = dataset(this, "qbad", Zkompd, "select * from badania order by data", Mode::AllColumns);
    qakta = dataset(this, "qakta", Zkompd, "select * from akta order by nazwiskoimie",
                    Mode::AllColumns);
    qzatr =
        dataset(this, "qzatr", Zkompd, "select * from zatrudnienie order by od", Mode::AllColumns);
    qkontr =
        dataset(this, "qkontr", Zkompd, "select * from kontr order by nazwa", Mode::AllColumns);

    DataSource1 = new DataSource(QStringLiteral("DataSource1"), qdok, this);
    DataSource2 = new DataSource(QStringLiteral("DataSource2"), qdokelekt, this);
    DataSource3 = new DataSource(QStringLiteral("DataSource3"), qkompdinst, this);
    dprac = new DataSource(QStringLiteral("dprac"), qprac, this);
    dl4 = new DataSource(QStringLiteral("dl4"), ql4, this);
    dspoz = new DataSource(QStringLiteral("dspoz"), qspoz, this);
    durlop = new DataSource(QStringLiteral("durlop"), qurlop, this);
    dbad = new DataSource(QStringLiteral("dbad"), qbad, this);
    dakta = new DataSource(QStringLiteral("dakta"), qakta, this);
    dzatr = new DataSource(QStringLiteral("dzatr"), qzatr, this);
    dkontr = new DataSource(QStringLiteral("dkontr"), qkontr, this);

    const QStringList id{QStringLiteral("ID")};
    ql4->setMaster(dprac, id, {QStringLiteral("IDP")});
    qspoz->setMaster(dprac, id, {QStringLiteral("IDPrac")});
    qurlop->setMaster(dprac, id, {QStringLiteral("IDPrac")});
    qbad->setMaster(dprac, id, {QStringLiteral("IDP")});
    qzatr->setMaster(dakta, {QStringLiteral("IDA")}, id);
    // A history entry is never stored without the key of its personnel file.
    qzatr->setStoresMasterFirst(true);
}

// Nothing is saved at exit: closing drops pending records. A failure while closing is only
// reported, since no exception may leave a destructor.
Tdm::~Tdm() {
    for (Connection *connection : {ZConnection1, ZConnection4, ZConnection3, Zkompd}) {
        try {
            connection->disconnect();
        } catch (const std::exception &error) {
            qWarning("%s: %s", qPrintable(connection->name()), error.what());
        }
    }
}

void Tdm::setDatabaseFolder(const QString &programFolder) {
    ZConnection1->setDatabase(programFolder + QStringLiteral("/db/varnel.db"));
    if (m_staffServer)
        Zkompd->setServer(*m_staffServer);
    else
        Zkompd->setDatabase(programFolder + QStringLiteral("/db/kadrel.db"));
    ZConnection4->setDatabase(programFolder + QStringLiteral("/db/brenvik.db"));
    ZConnection3->setDatabase(programFolder + QStringLiteral("/db/kompdinst.db"));
}

void Tdm::setStaffServer(const ServerAddress &address) {
    m_staffServer = address;
    Zkompd->setServer(address);
}

std::vector<Dataset *> Tdm::openOrder() const {
    return {qprac, ql4, qspoz, qurlop, qbad, qakta, qzatr, qkontr, qdokelekt, qdok, qkompdinst};
}
