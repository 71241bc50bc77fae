#include "forms/FormFields.h"

#include <QDate>
#include <QDateTime>

namespace FormFields {

namespace {

QString text(const QVariant &stored) {
    return stored.isNull() ? QString() : stored.toString().simplified();
}

QDate dayOf(const QVariant &stored) {
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    return QDate::fromString(text(stored).left(10), Qt::ISODate);
}

QString date(const QVariant &stored) {
    const QDate day = dayOf(stored);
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
        // The residence: the personnel file keeps only the address of registration, which is
        // another thing, so this one is always left to be written by hand.
        field(u"Pracownik.Adres", u"adres zamieszkania", Person, {}),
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

        // What the records do not hold: asked, with what they suggest.
        field(u"Umowa.DataZawarcia", u"dzień zawarcia umowy", Asked, {"pytania.DATAZAWARCIA"},
              Date),
        field(u"Umowa.Od", u"początek umowy", Asked, {"pytania.OD"}, Date),
        field(u"Umowa.Do", u"koniec umowy", Asked, {"pytania.DO"}, Date),
        field(u"Umowa.ProbnyOd", u"początek okresu próbnego", Asked, {"pytania.PROBNYOD"}, Date),
        field(u"Umowa.ProbnyDo", u"koniec okresu próbnego", Asked, {"pytania.PROBNYDO"}, Date),
        field(u"Umowa.Rozwiazanie", u"dzień rozwiązania umowy", Asked, {"pytania.ROZWIAZANIE"},
              Date),
        field(u"Umowa.KoniecZatrudnienia", u"ostatni dzień zatrudnienia", Asked,
              {"pytania.KONIECZATRUDNIENIA"}, Date),
        field(u"Choroba.Od", u"początek niezdolności do pracy", Asked, {"pytania.L4OD"}, Date),
        field(u"Choroba.Do", u"koniec niezdolności do pracy", Asked, {"pytania.L4DO"}, Date),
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

QString answerColumn(const Field &field) {
    return field.columns.value(0).section(u'.', 1).toLower();
}

QDate proposal(const Field &field, const Rows &rows, const QDate &today) {
    const QDate hired = dayOf(stored(rows, QStringLiteral("pracownicy.DATAZAT")));
    const QDate contractEnd = dayOf(stored(rows, QStringLiteral("pracownicy.DATAKONCAUMOWY")));
    // A hire still to come is the contract being drawn up; an earlier one has a contract
    // running, which a new one follows.
    const bool newHire = hired.isValid() && hired >= today;
    const QString &name = field.name;
    if (name == QLatin1String("Umowa.DataZawarcia"))
        return hired;
    if (name == QLatin1String("Umowa.Od")) {
        if (newHire)
            return hired;
        return contractEnd.isValid() ? contractEnd.addDays(1) : today;
    }
    if (name == QLatin1String("Umowa.Do"))
        return newHire ? contractEnd : QDate();
    const QDate trialStart = newHire ? hired : today;
    if (name == QLatin1String("Umowa.ProbnyOd"))
        return trialStart;
    // The longest trial period: 3 months (art. 25 § 2 KP).
    if (name == QLatin1String("Umowa.ProbnyDo"))
        return trialStart.addMonths(3).addDays(-1);
    if (name == QLatin1String("Umowa.Rozwiazanie"))
        return contractEnd >= today ? contractEnd : QDate();
    if (name == QLatin1String("Umowa.KoniecZatrudnienia"))
        return contractEnd;
    if (name == QLatin1String("Choroba.Od"))
        return dayOf(stored(rows, kWorkedOut + QStringLiteral(".L4OD")));
    if (name == QLatin1String("Choroba.Do"))
        return dayOf(stored(rows, kWorkedOut + QStringLiteral(".L4DO")));
    return {};
}

} // namespace FormFields
