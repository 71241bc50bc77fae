#include "forms/FormFields.h"

#include <QDate>
#include <QDateTime>

namespace FormFields {

namespace {

QString text(const QVariant &stored) {
    return stored.isNull() ? QString() : stored.toString().simplified();
}

QString date(const QVariant &stored) {
    QDate day;
    if (stored.typeId() == QMetaType::QDateTime)
        day = stored.toDateTime().date();
    else if (stored.typeId() == QMetaType::QDate)
        day = stored.toDate();
    else
        day = QDate::fromString(text(stored).left(10), Qt::ISODate);
    // A text that is no date is written as it stands rather than lost.
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : text(stored);
}

QString number(const QVariant &stored) {
    bool whole = false;
    const double value = stored.toDouble(&whole);
    if (whole && value == static_cast<double>(static_cast<qint64>(value)))
        return QString::number(static_cast<qint64>(value));
    return text(stored);
}

QVariant stored(const Rows &rows, const QString &column) {
    const qsizetype dot = column.indexOf(u'.');
    const auto row = rows.constFind(column.left(dot));
    return row == rows.constEnd() ? QVariant() : row->value(column.mid(dot + 1).toLower());
}

QString joinFilled(const QStringList &parts, const QString &separator) {
    QStringList filled;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            filled << part;
    }
    return filled.join(separator);
}

QString address(const Field &field, const Rows &rows) {
    QStringList parts;
    for (const QString &column : field.columns)
        parts << text(stored(rows, column));
    parts.resize(3);
    return joinFilled({parts[0], joinFilled({parts[1], parts[2]}, QStringLiteral(" "))},
                      QStringLiteral(", "));
}

Field field(const char16_t *name, const char16_t *caption, Record record,
            std::initializer_list<const char *> columns, Format format = Format::Text) {
    QStringList list;
    for (const char *column : columns)
        list << QLatin1String(column);
    return {QString::fromUtf16(name), QString::fromUtf16(caption), record, list, format};
}

} // namespace

const std::vector<Field> &all() {
    using enum Format;
    using enum Record;
    static const std::vector<Field> fields = {
        field(u"Firma.Nazwa", u"nazwa firmy", Firm, {"firma.NAZWA"}),
        field(u"Firma.Adres", u"adres firmy", Firm, {"firma.ULICA", "firma.KOD", "firma.MIASTO"},
              Address),
        field(u"Firma.Miejscowosc", u"miejscowość firmy", Firm, {"firma.MIASTO"}),
        field(u"Firma.Nip", u"NIP firmy", Firm, {"firma.NIP"}),
        field(u"Firma.Regon", u"REGON firmy", Firm, {"firma.REGON"}),
        field(u"Firma.Reprezentant", u"osoba reprezentująca pracodawcę", Firm,
              {"firma.REPREZENTANT"}),
        field(u"Firma.Telefon", u"telefon firmy", Firm, {"firma.TELEFON"}),
        field(u"Firma.Email", u"e-mail firmy", Firm, {"firma.EMAIL"}),

        // A person without a personnel file is still known by the name the staff register has.
        field(u"Pracownik.NazwiskoImie", u"nazwisko i imię", Person,
              {"akta.NAZWISKOIMIE", "pracownicy.NAZWISKOIMIE"}),
        field(u"Pracownik.Pesel", u"PESEL", Person, {"akta.PESEL"}),
        field(u"Pracownik.DataUrodzenia", u"data urodzenia", Person, {"akta.DATAURODZ"}, Date),
        field(u"Pracownik.MiejsceUrodzenia", u"miejsce urodzenia", Person, {"akta.MIEJSCEURODZ"}),
        field(u"Pracownik.ImionaRodzicow", u"imiona rodziców", Person, {"akta.IMIONARODZ"}),
        field(u"Pracownik.Adres", u"adres zamieszkania", Person, {"akta.MIEJSCEZAMELD"}),
        field(u"Pracownik.Stanowisko", u"stanowisko", Person, {"pracownicy.forma"}),
        field(u"Pracownik.DataZatrudnienia", u"data zatrudnienia", Person, {"pracownicy.DATAZAT"},
              Date),
        field(u"Pracownik.DataKoncaUmowy", u"data końca umowy", Person,
              {"pracownicy.DATAKONCAUMOWY"}, Date),
        field(u"Pracownik.WymiarUrlopu", u"wymiar urlopu", Person, {"pracownicy.URLOP"}, Number),

        field(u"Kontrahent.Nazwa", u"nazwa kontrahenta", Contractor, {"kontr.NAZWA"}),
        field(u"Kontrahent.Adres", u"adres kontrahenta", Contractor,
              {"kontr.ULICA", "kontr.KOD", "kontr.MIASTO"}, Address),
        field(u"Kontrahent.Nip", u"NIP kontrahenta", Contractor, {"kontr.NUP"}),
        field(u"Kontrahent.Regon", u"REGON kontrahenta", Contractor, {"kontr.REGON"}),
        field(u"Kontrahent.Telefon", u"telefon kontrahenta", Contractor, {"kontr.TELEFON"}),
        field(u"Kontrahent.Email", u"e-mail kontrahenta", Contractor, {"kontr.EMAIL"}),
    };
    return fields;
}

const Field *find(const QString &name) {
    for (const Field &field : all()) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

Record recordOf(const QString &name) {
    const QString group = name.section(u'.', 0, 0);
    if (group == QLatin1String("Pracownik"))
        return Record::Person;
    if (group == QLatin1String("Kontrahent"))
        return Record::Contractor;
    return Record::Firm;
}

QString value(const Field &field, const Rows &rows) {
    if (field.format == Format::Address)
        return address(field, rows);
    for (const QString &column : field.columns) {
        const QVariant found = stored(rows, column);
        QString written;
        switch (field.format) {
        case Format::Date:
            written = date(found);
            break;
        case Format::Number:
            written = number(found);
            break;
        default:
            written = text(found);
            break;
        }
        if (!written.isEmpty())
            return written;
    }
    return {};
}

} // namespace FormFields
