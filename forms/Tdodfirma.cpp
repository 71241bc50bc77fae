#include "forms/Tdodfirma.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "rules/CheckDigits.h"
#include "ui/DbEdit.h"
#include "ui/Fonts.h"
#include "ui/IdentifierBox.h"
#include "ui/ValidityHint.h"

#include <QGridLayout>
#include <QLabel>

LazyForm<Tdodfirma> dodfirma;

namespace {

// The firm's one row has this key, so that two workstations saving it for the first time at
// once cannot make two.
constexpr int firmKey = 1;

std::function<QString(const QString &)> hintFor(bool (*isValid)(const QString &),
                                                const QString &hint) {
    return [isValid, hint](const QString &text) {
        return text.trimmed().isEmpty() || isValid(text) ? QString() : hint;
    };
}

} // namespace

Tdodfirma::Tdodfirma(QWidget *parent)
    : RecordDialog(QStringLiteral("dodfirma"), QStringLiteral("Dane firmy"), QSize(537, 400), false,
                   parent)
    , qfirma(new Dataset(QStringLiteral("qfirma"), dm->Zkompd, this))
    , dfirma(new DataSource(QStringLiteral("dfirma"), qfirma, this))
    , editNazwa(new DbEdit(body()))
    , editUlica(new DbEdit(body()))
    , editKod(new DbEdit(body()))
    , editMiasto(new DbEdit(body()))
    , editNip(new DbEdit(body()))
    , editRegon(new DbEdit(body()))
    , editReprezentant(new DbEdit(body()))
    , editTelefon(new DbEdit(body()))
    , editEmail(new DbEdit(body())) {
    setFont(fontOf(QStringLiteral("Tahoma"), 11, font()));
    qfirma->setSql(QStringLiteral("select * from firma order by ID"));

    struct Bound {
        DbEdit *edit;
        const char *name;
        const char *field;
    };
    const Bound bound[] = {
        {editNazwa, "editNazwa", "NAZWA"},
        {editUlica, "editUlica", "ULICA"},
        {editKod, "editKod", "KOD"},
        {editMiasto, "editMiasto", "MIASTO"},
        {editNip, "editNip", "NIP"},
        {editRegon, "editRegon", "REGON"},
        {editReprezentant, "editReprezentant", "REPREZENTANT"},
        {editTelefon, "editTelefon", "TELEFON"},
        {editEmail, "editEmail", "EMAIL"},
    };
    for (const Bound &box : bound) {
        box.edit->setObjectName(QLatin1String(box.name));
        box.edit->bind(dfirma, QLatin1String(box.field));
    }
    hintNip = makeIdentifierBox(
        editNip, hintFor(CheckDigits::isValidNip, QStringLiteral("Błędna cyfra kontrolna NIP")),
        body());
    hintRegon = makeIdentifierBox(
        editRegon,
        hintFor(CheckDigits::isValidRegon, QStringLiteral("Błędna cyfra kontrolna REGON")), body());

    auto *grid = new QGridLayout(body());
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(addLabel(QStringLiteral("Nazwa firmy"), editNazwa), 0, 0, 1, 2);
    grid->addWidget(editNazwa, 1, 0, 1, 2);
    grid->addWidget(addLabel(QStringLiteral("Ulica"), editUlica), 2, 0, 1, 2);
    grid->addWidget(editUlica, 3, 0, 1, 2);
    auto *town = new QGridLayout;
    town->setColumnStretch(1, 1);
    town->addWidget(addLabel(QStringLiteral("Kod"), editKod), 0, 0);
    town->addWidget(addLabel(QStringLiteral("Miejscowość"), editMiasto), 0, 1);
    town->addWidget(editKod, 1, 0);
    town->addWidget(editMiasto, 1, 1);
    editKod->setFixedWidth(80);
    grid->addLayout(town, 4, 0, 2, 2);
    grid->addWidget(addLabel(QStringLiteral("NIP"), editNip), 6, 0);
    grid->addWidget(addLabel(QStringLiteral("Regon"), editRegon), 6, 1);
    grid->addWidget(editNip, 7, 0);
    grid->addWidget(editRegon, 7, 1);
    grid->addWidget(hintNip, 8, 0);
    grid->addWidget(hintRegon, 8, 1);
    grid->addWidget(addLabel(QStringLiteral("Osoba reprezentująca pracodawcę"), editReprezentant),
                    9, 0, 1, 2);
    grid->addWidget(editReprezentant, 10, 0, 1, 2);
    grid->addWidget(addLabel(QStringLiteral("Telefon"), editTelefon), 11, 0);
    grid->addWidget(addLabel(QStringLiteral("Email"), editEmail), 11, 1);
    grid->addWidget(editTelefon, 12, 0);
    grid->addWidget(editEmail, 12, 1);
    grid->setRowStretch(13, 1);
}

// Read afresh: another workstation may have saved the details since.
void Tdodfirma::openFirm() {
    qfirma->close();
    qfirma->open();
    Connection *connection = qfirma->connection();
    connection->startTransaction();
    try {
        if (qfirma->recordCount() == 0) {
            qfirma->insert();
            qfirma->setFieldValue(QStringLiteral("ID"), firmKey);
        } else {
            qfirma->first();
            qfirma->edit();
        }
    } catch (...) {
        connection->rollback();
        throw;
    }
    exec();
}

void Tdodfirma::btnOkClick() {
    postAndClose(qfirma);
}

void Tdodfirma::btnAnulujClick() {
    cancelAndClose(qfirma);
}
