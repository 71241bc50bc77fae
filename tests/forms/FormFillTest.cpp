/*
 * Tests the path from staff records to a filled RTF document, in which fields are written as a
 * dotted name between guillemets. The database tests get a store from staffOn, FormRecords reads
 * the chosen records into FormFields::Rows, FormFields turns these into a value or a proposal, and
 * FormFill writes the result over the field. Other tests put the Rows together by hand and need no
 * database. The last ones run the build's text-to-RTF program, check the documents it built, and
 * check how a finished file is named and saved without replacing another.
 */
#include "forms/FormFill.h"
#include "data/DbError.h"
#include "forms/FormFields.h"
#include "forms/FormRecords.h"
#include "forms/RtfText.h"
#include "tests/common/BundledScript.h"
#include "tests/data/StoreBackend.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// The firm, two personnel files (Kowalski's linked from his employee record, Nowak's from none),
// two employees (Zieliński without a file) and a contractor without a street or REGON. Kowalski
// was on sick leave for 45 days in two entries with no day between, and later for 4 days.
const char *rows = R"sql(
INSERT INTO firma (ID, NAZWA, ULICA, KOD, MIASTO, NIP, REGON, REPREZENTANT, TELEFON, EMAIL)
  VALUES (1, 'Zakład Ślusarski „Żuraw” s.c.', 'ul. Żeromskiego 5', '90-001', 'Łódź', '5260250274',
          '123456785', 'Anna Źrebięcka', '42 111 22 33', 'biuro@zuraw.pl');
INSERT INTO akta (IDA, NAZWISKOIMIE, IMIONARODZ, DATAURODZ, MIEJSCEURODZ, PESEL, MIEJSCEZAMELD)
  VALUES (1, 'Kowalski Jan', 'Piotr, Maria', '1985-03-07', 'Kraków', '85030712345',
          'ul. Długa 1, 31-147 Kraków'),
         (2, 'Nowak Ewa', NULL, NULL, NULL, NULL, NULL);
INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, DATAZAT, DATAKONCAUMOWY, URLOP, IDAKTA)
  VALUES (1, 'Kowalski Jan', 'ślusarz', '2020-02-01', '2027-01-31', 26, 1),
         (2, 'Zieliński Adam', 'magazynier', '2021-05-04', NULL, 20, NULL);
INSERT INTO l4 (IDP, DATAROZ, DATAZAK)
  VALUES (1, '2026-11-02', '2026-11-05'), (1, '2026-09-21', '2026-10-15'),
         (1, '2026-09-01', '2026-09-20'), (2, '2026-01-01', '2026-01-10');
INSERT INTO kontr (id, NAZWA, ULICA, KOD, MIASTO, NUP, REGON, TELEFON, EMAIL)
  VALUES (1, 'Biuro Rachunkowe Saldo', NULL, '00-950', 'Warszawa', '1234563218', '',
          '22 555 00 00', 'saldo@example.pl');
)sql";

// Gives an empty array when the file can't be opened, so a missing file shows up in the caller's
// comparison of contents and not as an error here.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value as the documents hold it.
QByteArray rtf(const QString &text) {
    // The text is handed over by code points, so a character that takes two UTF-16 units reaches
    // escaped as one value.
    return QByteArray::fromStdString(RtfText::escaped(text.toStdU32String()));
}

QByteArray field(const char *name) {
    return rtf(QStringLiteral("«%1»").arg(QLatin1String(name)));
}

} // namespace

// QtTest runs each private slot as a test, apart from those ending in _data, which supply the rows
// for the slot of the same name. staffOn stands under plain private so that it is not taken for a
// test.
class FormFillTest : public QObject {
    Q_OBJECT
private slots:
    void everyField_data();
    void everyField();
    void proposals_data();
    void proposals();
    void sickLeaveWorkedOut();
    void peopleToChoose();
    void valuesAreWrittenAsText_data();
    void valuesAreWrittenAsText();
    void blankFieldsAreListed();
    void fieldsFound_data();
    void fieldsFound();
    void writerKeepsFields();
    void bundledDocumentsNameKnownFields();
    void fileName_data();
    void fileName();
    void takenNameGetsANumber();

private:
    // The staff file with the rows above, made once for each engine.
    Connection *staffOn(const QString &engine);

    // Keyed by engine name and kept for the life of the test object, so the connections staffOn
    // hands out stay usable from one test to the next. The tests share these rows: one that
    // changed them would alter what later tests read.
    std::map<QString, std::unique_ptr<StoreBackend>> m_backends;
};

// Builds the store at the first call for an engine and reuses it afterwards, so the rows are
// inserted once however many data rows ask for it. The caller does not own the connection, and has
// to check for null, which is returned when the store can't be made.
Connection *FormFillTest::staffOn(const QString &engine) {
    // The lookup adds an empty pointer for a new engine. Holding it by reference makes the
    // assignment below fill the map's own entry.
    auto &backend = m_backends[engine];
    if (!backend) {
        backend = std::make_unique<StoreBackend>();
        if (!backend->make(engine, bundledScript(QStringLiteral("kadrel.sql")),
                           QString::fromUtf8(rows)))
            return nullptr;
    }
    return backend->connection();
}

// Runs the same table of cases on both engines, so a difference in how they return dates, nulls or
// Polish letters shows up as a failing row.
void FormFillTest::everyField_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("employee");
    QTest::addColumn<qint64>("file");
    QTest::addColumn<qint64>("contractor");
    QTest::addColumn<QString>("expected");

    struct Row {
        const char *name;
        // Keys of the chosen records, with 0 for none: 0, 2, 0 chooses personnel file 2 alone. The
        // firm is not chosen, so its fields are filled whatever the keys are.
        qint64 employee, file, contractor;
        QString expected;
    };
    // An empty expected text means the field has no value and must come out as the blank. A null
    // column (the birth date in file 2) and an empty one (the contractor's REGON) both count as
    // that.
    const Row cases[] = {
        {"Firma.Nazwa", 1, 0, 0, QStringLiteral("Zakład Ślusarski „Żuraw” s.c.")},
        {"Firma.Adres", 1, 0, 0, QStringLiteral("ul. Żeromskiego 5, 90-001 Łódź")},
        {"Firma.Miejscowosc", 0, 0, 1, QStringLiteral("Łódź")},
        {"Firma.Nip", 0, 0, 0, QStringLiteral("5260250274")},
        {"Firma.Regon", 0, 0, 0, QStringLiteral("123456785")},
        {"Firma.Reprezentant", 0, 0, 0, QStringLiteral("Anna Źrebięcka")},
        {"Firma.Telefon", 0, 0, 0, QStringLiteral("42 111 22 33")},
        {"Firma.Email", 0, 0, 0, QStringLiteral("biuro@zuraw.pl")},
        {"Pracownik.NazwiskoImie", 1, 0, 0, QStringLiteral("Kowalski Jan")},
        // Without a personnel file the staff register's name still fills it.
        {"Pracownik.NazwiskoImie", 2, 0, 0, QStringLiteral("Zieliński Adam")},
        {"Pracownik.NazwiskoImie", 0, 2, 0, QStringLiteral("Nowak Ewa")},
        {"Pracownik.Pesel", 1, 0, 0, QStringLiteral("85030712345")},
        {"Pracownik.Pesel", 2, 0, 0, QString()},
        {"Pracownik.DataUrodzenia", 1, 0, 0, QStringLiteral("07.03.1985")},
        {"Pracownik.DataUrodzenia", 0, 2, 0, QString()},
        {"Pracownik.MiejsceUrodzenia", 0, 1, 0, QStringLiteral("Kraków")},
        {"Pracownik.ImionaRodzicow", 1, 0, 0, QStringLiteral("Piotr, Maria")},
        // The file's address of registration is no residence: left for the hand.
        {"Pracownik.Adres", 1, 0, 0, QString()},
        {"Pracownik.Stanowisko", 1, 0, 0, QStringLiteral("ślusarz")},
        // A personnel file brings the employee linked to it, never one of the same name.
        {"Pracownik.Stanowisko", 0, 1, 0, QStringLiteral("ślusarz")},
        {"Pracownik.Stanowisko", 0, 2, 0, QString()},
        {"Pracownik.DataZatrudnienia", 1, 0, 0, QStringLiteral("01.02.2020")},
        {"Pracownik.DataKoncaUmowy", 1, 0, 0, QStringLiteral("31.01.2027")},
        {"Pracownik.DataKoncaUmowy", 2, 0, 0, QString()},
        {"Pracownik.WymiarUrlopu", 1, 0, 0, QStringLiteral("26")},
        {"Kontrahent.Nazwa", 0, 0, 1, QStringLiteral("Biuro Rachunkowe Saldo")},
        {"Kontrahent.Adres", 0, 0, 1, QStringLiteral("00-950 Warszawa")},
        {"Kontrahent.Nip", 0, 0, 1, QStringLiteral("1234563218")},
        {"Kontrahent.Regon", 0, 0, 1, QString()},
        {"Kontrahent.Telefon", 0, 0, 1, QStringLiteral("22 555 00 00")},
        {"Kontrahent.Email", 0, 0, 1, QStringLiteral("saldo@example.pl")},
    };
    // Collects the names that have a case, for the check after the loops.
    QSet<QString> covered;
    for (const QString &engine : {StoreBackend::sqlite(), StoreBackend::postgresql()}) {
        for (const Row &row : cases) {
            covered << QLatin1String(row.name);
            // The tag carries the keys as well as the name because a field can have several cases,
            // such as Pracownik.Pesel for employee 1 and for employee 2.
            QTest::addRow("%s %s %lld/%lld/%lld", qPrintable(engine), row.name, row.employee,
                          row.file, row.contractor)
                << engine << QString::fromLatin1(row.name) << row.employee << row.file
                << row.contractor << row.expected;
        }
    }
    // A field added to FormFields without a case above fails here. Fields of the Asked kind are
    // let through, since their values come from the user's answers; proposals covers that kind.
    for (const FormFields::Field &known : FormFields::all())
        QVERIFY2(covered.contains(known.name) || known.record == FormFields::Record::Asked,
                 qPrintable(known.name));
}

void FormFillTest::everyField() {
    QFETCH(QString, engine);
    QFETCH(QString, name);
    QFETCH(qint64, employee);
    QFETCH(qint64, file);
    QFETCH(qint64, contractor);
    QFETCH(QString, expected);

    Connection *staff = staffOn(engine);
    QVERIFY(staff);
    FormRecords::Choice choice;
    choice.employee = employee;
    choice.personnelFile = file;
    choice.contractor = contractor;
    // Both reads below add to the same Rows, which hold values by table and then by column.
    FormFields::Rows read;
    FormRecords::readChoice(staff, choice, read);
    FormRecords::readFirm(staff, read);
    const FormFields::Field *known = FormFields::find(name);
    // Has to come before the pointer is used: a name FormFields does not know gives null.
    QVERIFY(known);
    QCOMPARE(FormFields::value(*known, read), expected);

    // In a document: the value as the writer encodes text, or the blank, never the field.
    const FormFill::Result filled = FormFill::fill("a " + field(qPrintable(name)) + " b", read);
    // The letters on either side show that just the field is replaced and the text around it
    // stays.
    QCOMPARE(filled.rtf, "a " + rtf(expected.isEmpty() ? FormFill::blank() : expected) + " b");
    // A blank is reported by the field's caption, the wording meant for people, and not by its
    // dotted name.
    QCOMPARE(filled.blank, expected.isEmpty() ? QStringList{known->caption} : QStringList());
}

// What the fill proposes for the dates the records do not hold, on 17 December 2026; the answer
// given is what the document shows.
void FormFillTest::proposals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("hired");
    QTest::addColumn<QDate>("contractEnd");
    QTest::addColumn<QDate>("proposed");

    // Seen from 17 December 2026, coming, planned and ends lie ahead, while longAgo and ended are
    // past. An empty QDate in the rows below stands for no date on record or nothing proposed.
    const QDate coming(2027, 1, 4), planned(2027, 6, 30), longAgo(2020, 2, 1), ends(2027, 1, 31),
        ended(2026, 11, 30);
    QTest::newRow("a hire to come: the contract from the hire")
        << QStringLiteral("Umowa.Od") << coming << planned << coming;
    QTest::newRow("... to its planned end")
        << QStringLiteral("Umowa.Do") << coming << planned << planned;
    QTest::newRow("a follow-on contract starts the day after the current one ends")
        << QStringLiteral("Umowa.Od") << longAgo << ends << QDate(2027, 2, 1);
    QTest::newRow("... and its end is not known")
        << QStringLiteral("Umowa.Do") << longAgo << ends << QDate();
    QTest::newRow("no end on record: a new contract from today")
        << QStringLiteral("Umowa.Od") << longAgo << QDate() << QDate(2026, 12, 17);
    QTest::newRow("trial from the hire to come")
        << QStringLiteral("Umowa.ProbnyOd") << coming << planned << coming;
    // The last day is part of the trial, so it is three months on less one day: from 4 January
    // 2027 to 3 April, not 4 April. The planned end of 30 June plays no part.
    QTest::newRow("trial of at most 3 months (art. 25 § 2 KP)")
        << QStringLiteral("Umowa.ProbnyDo") << coming << planned << QDate(2027, 4, 3);
    // Counted from today because the hire is past: 17 December 2026 plus three months is 17 March
    // 2027, less one day 16 March.
    QTest::newRow("trial for someone hired long ago: from today")
        << QStringLiteral("Umowa.ProbnyDo") << longAgo << QDate() << QDate(2027, 3, 16);
    QTest::newRow("the contract a notice names: signed at the hire, as far as the records know")
        << QStringLiteral("Umowa.DataZawarcia") << longAgo << ends << longAgo;
    QTest::newRow("the agreement ends the contract on its planned end")
        << QStringLiteral("Umowa.Rozwiazanie") << longAgo << ends << ends;
    // The end of 30 November is before 17 December, so nothing is proposed. The next row has the
    // same past end and does propose it, as the last day of employment may already be over.
    QTest::newRow("... not on an end already past")
        << QStringLiteral("Umowa.Rozwiazanie") << longAgo << ended << QDate();
    QTest::newRow("the last day of employment: the contract's end")
        << QStringLiteral("Umowa.KoniecZatrudnienia") << longAgo << ended << ended;
    QTest::newRow("a sick leave without records: nothing")
        << QStringLiteral("Choroba.Od") << longAgo << ended << QDate();
}

void FormFillTest::proposals() {
    QFETCH(QString, name);
    QFETCH(QDate, hired);
    QFETCH(QDate, contractEnd);
    QFETCH(QDate, proposed);
    // Stands in for what FormRecords reads. The table and column keys are in lower case, although
    // the insert above writes the columns as DATAZAT and DATAKONCAUMOWY.
    FormFields::Rows read;
    QVariantHash &employee = read[QStringLiteral("pracownicy")];
    employee[QStringLiteral("datazat")] = hired;
    employee[QStringLiteral("datakoncaumowy")] = contractEnd;
    const FormFields::Field *asked = FormFields::find(name);
    QVERIFY(asked);
    // Makes sure the row names a field the user is asked for, as proposals are tested here for
    // that kind alone.
    QCOMPARE(asked->record, FormFields::Record::Asked);
    // Today's date is passed in, so the results do not depend on the day the test runs.
    QCOMPARE(FormFields::proposal(*asked, read, QDate(2026, 12, 17)), proposed);

    // Unanswered it is left blank; answered, the answer is written as a date.
    QCOMPARE(FormFields::value(*asked, read), QString());
    // Answers sit in Rows under their own key, beside the tables. The date differs from every
    // proposed one above, so the text checked next can only come from the answer.
    read[FormFields::kAnswers][FormFields::answerColumn(*asked)] = QDate(2027, 3, 9);
    QCOMPARE(FormFields::value(*asked, read), QStringLiteral("09.03.2027"));
}

// The sick leave a control examination follows: the latest of more than 30 days, entries with no
// day between them joined (art. 229 § 2 KP), read on either engine.
void FormFillTest::sickLeaveWorkedOut() {
    // Employee 1 has 1 to 20 September (20 days) and 21 September to 15 October (25 days). Neither
    // passes 30 days alone, but joined they make 45. The rows are inserted latest first, so the
    // joining can't rely on the order of insertion.
    for (const QString &engine : {StoreBackend::sqlite(), StoreBackend::postgresql()}) {
        Connection *staff = staffOn(engine);
        QVERIFY(staff);
        for (const qint64 employee : {1, 2}) {
            FormRecords::Choice choice;
            choice.employee = employee;
            FormFields::Rows read;
            FormRecords::readChoice(staff, choice, read);
            const QDate today(2026, 12, 17);
            const QDate from =
                FormFields::proposal(*FormFields::find(QStringLiteral("Choroba.Od")), read, today);
            const QDate to =
                FormFields::proposal(*FormFields::find(QStringLiteral("Choroba.Do")), read, today);
            // The leave of 2 to 5 November is later but has only 4 days, so it must not displace
            // the long one. Employee 2 has a single leave of 10 days and gets no proposal.
            QCOMPARE(from, employee == 1 ? QDate(2026, 9, 1) : QDate());
            QCOMPARE(to, employee == 1 ? QDate(2026, 10, 15) : QDate());
        }
    }
}

// Every employee once (with the file linked to it), then the files no employee is linked to, in
// Polish order.
void FormFillTest::peopleToChoose() {
    Connection *staff = staffOn(StoreBackend::sqlite());
    QVERIFY(staff);
    QStringList captions;
    QList<QList<qint64>> keys;
    for (const FormRecords::Choice &choice : FormRecords::people(staff)) {
        captions << choice.caption;
        // The captions alone would not show whether the right records are linked, so the keys are
        // compared too, with 0 for a missing side.
        keys << QList<qint64>{choice.employee, choice.personnelFile};
    }
    // The PESEL is left out of the caption when the file has none. The extra parentheses keep the
    // commas in the list from being read as further arguments of the macro.
    QCOMPARE(captions, (QStringList{
                           QStringLiteral("Kowalski Jan (PESEL 85030712345) – pracownik, akta "
                                          "osobowe"),
                           QStringLiteral("Nowak Ewa – akta osobowe"),
                           QStringLiteral("Zieliński Adam – pracownik"),
                       }));
    QCOMPARE(keys, (QList<QList<qint64>>{{1, 1}, {0, 2}, {2, 0}}));
}

void FormFillTest::valuesAreWrittenAsText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Polish letters") << QStringLiteral("Żółć Ęą Łń")
                                    << QByteArray("\\u379\\'af\\u243\\'f3\\u322\\'b3\\u263\\'e6 "
                                                  "\\u280\\'ca\\u261\\'b9 \\u321\\'a3\\u324\\'f1");
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien") << QByteArray("O'Brien");
    // A value that looks like RTF must print as typed. Unescaped, it would switch on bold and open
    // a group in the document.
    QTest::newRow("braces") << QStringLiteral("{\\b bold}") << QByteArray("\\{\\\\b bold\\}");
    QTest::newRow("backslash") << QStringLiteral("C:\\dane\\") << QByteArray("C:\\\\dane\\\\");
    // The carriage return and line feed together become one space, not two.
    QTest::newRow("line breaks") << QStringLiteral("ul. Długa 1\r\n00-001 Łódź")
                                 << QByteArray("ul. D\\u322\\'b3uga 1 00-001 \\u321\\'a3\\u243\\'f3"
                                               "d\\u378\\'9f");
    QTest::newRow("beyond the code page")
        << QStringLiteral("Müller €") << QByteArray("M\\u252\\'fcller \\u8364\\'3f");
}

void FormFillTest::valuesAreWrittenAsText() {
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    FormFields::Rows read;
    read[QStringLiteral("firma")][QStringLiteral("nazwa")] = value;
    // The field stands inside a group and before \par, so a brace or backslash left unescaped in
    // the value would upset the markup around it.
    const QByteArray document = "{\\rtf1 " + field("Firma.Nazwa") + "\\par}";
    QCOMPARE(FormFill::fill(document, read).rtf, "{\\rtf1 " + expected + "\\par}");
}

// Each blank field is named once, in the order the document first has it; the fields with a
// value are not named.
void FormFillTest::blankFieldsAreListed() {
    FormFields::Rows read;
    read[QStringLiteral("pracownicy")][QStringLiteral("nazwiskoimie")] =
        QStringLiteral("Zieliński Adam");
    // Pracownik.Pesel stands first and last: its caption must be listed once, yet the blank has to
    // be written in both places.
    const QByteArray document = field("Pracownik.Pesel") + field("Pracownik.NazwiskoImie") +
                                field("Pracownik.Adres") + field("Pracownik.Pesel");
    const FormFill::Result filled = FormFill::fill(document, read);
    QCOMPARE(filled.blank, (QStringList{QStringLiteral("PESEL"), QStringLiteral("adres "
                                                                                "zamieszkania")}));
    QCOMPARE(filled.rtf, rtf(FormFill::blank()) + rtf(QStringLiteral("Zieliński Adam")) +
                             rtf(FormFill::blank()) + rtf(FormFill::blank()));
}

void FormFillTest::fieldsFound_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("each once, in order")
        << field("Firma.Nazwa") + " x " + field("Pracownik.Pesel") + field("Firma.Nazwa")
        << QStringList{QStringLiteral("Firma.Nazwa"), QStringLiteral("Pracownik.Pesel")};
    // Each sample breaks the form of a field in one way: no dot, two dots, nothing after the dot,
    // nothing before it, or a space in place of the dot.
    QTest::newRow("guillemets around ordinary text")
        << rtf(QStringLiteral("«cytat» «a.b.c» «Firma.» «.Nazwa» «Firma Nazwa»")) << QStringList();
    QTest::newRow("unterminated") << rtf(QStringLiteral("«Firma.Nazwa")) << QStringList();
    QTest::newRow("none") << QByteArray("{\\rtf1 ........}") << QStringList();
}

void FormFillTest::fieldsFound() {
    QFETCH(QByteArray, document);
    QFETCH(QStringList, fields);
    QCOMPARE(FormFill::fieldsIn(document), fields);
    // Text that is no field goes through the fill as it was.
    if (fields.isEmpty())
        QCOMPARE(FormFill::fill(document, {}).rtf, document);
}

// The build's writer turns a source's fields into RTF the fill finds, wherever a line has them.
void FormFillTest::writerKeepsFields() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("wzór.txt"));
    const QString output = dir.filePath(QStringLiteral("wzór.rtf"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Puts fields into lines with different markers (>>, ##, -, table bars and <>) as well as
    // plain text, since the writer could break up a field in one kind of line and not in another.
    file.write(QStringLiteral("WZÓR\n"
                              ">> «Firma.Miejscowosc», dnia ........\n"
                              "## «Firma.Nazwa»\n"
                              "Pan/Pani: «Pracownik.NazwiskoImie» ..............................\n"
                              "- stanowisko: «Pracownik.Stanowisko»\n"
                              "| Kto | PESEL |\n"
                              "| «Pracownik.NazwiskoImie» | «Pracownik.Pesel» |\n"
                              "<> «Firma.Reprezentant» || podpis\n")
                   .toUtf8());
    // Closing writes out the buffered text; the program started next must find the whole source on
    // disk.
    file.close();
    // Waits for the program to end. A program that can't be started or that crashes gives a
    // negative result, so it fails here as well as one that reports an error.
    QCOMPARE(QProcess::execute(QStringLiteral(TXT2RTF), {source, output}), 0);
    const QByteArray written = readAll(output);
    // Pracownik.NazwiskoImie is in the source twice, in the plain line and in the table, but is
    // listed once, where it first occurs.
    QCOMPARE(FormFill::fieldsIn(written),
             (QStringList{QStringLiteral("Firma.Miejscowosc"), QStringLiteral("Firma.Nazwa"),
                          QStringLiteral("Pracownik.NazwiskoImie"),
                          QStringLiteral("Pracownik.Stanowisko"), QStringLiteral("Pracownik.Pesel"),
                          QStringLiteral("Firma.Reprezentant")}));
    FormFields::Rows read;
    // Only the firm's name has a value, so the other fields must turn into blanks for the checks
    // below to pass. The braces show that escaping also works in a document from the real writer.
    read[QStringLiteral("firma")][QStringLiteral("nazwa")] = QStringLiteral("Ząb {1}");
    const QByteArray filled = FormFill::fill(written, read).rtf;
    QVERIFY(filled.contains("Z\\u261\\'b9b \\{1\\}"));
    QVERIFY(FormFill::fieldsIn(filled).isEmpty());
    // Looks for the encoded opening guillemet itself, which also catches a damaged field that
    // fieldsIn would no longer recognise.
    QVERIFY(!filled.contains("\\u171\\'ab"));
}

// Every field the bundled documents name is one the fill knows, and the built document keeps
// each of them.
void FormFillTest::bundledDocumentsNameKnownFields() {
    static const QRegularExpression named(QStringLiteral("«([A-Za-z]+\\.[A-Za-z]+)»"));
    int documents = 0;
    QDirIterator sources(QStringLiteral(DOCS_DIR), {QStringLiteral("*.txt")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString source = sources.next();
        QStringList names;
        for (const QRegularExpressionMatch &match :
             named.globalMatch(QString::fromUtf8(readAll(source)))) {
            QVERIFY2(FormFields::find(match.captured(1)),
                     qPrintable(source + u' ' + match.captured(1)));
            // Keeps each name once, in order of first occurrence. That is how fieldsIn lists them,
            // so the two lists can be compared directly.
            if (!names.contains(match.captured(1)))
                names << match.captured(1);
        }
        // Documents without fields are left to other checks and not counted, so the count at the
        // end stands for documents really compared.
        if (names.isEmpty())
            continue;
        ++documents;
        // The built document has the same relative path under STAGE_DIR as its source under
        // DOCS_DIR: a/b.txt becomes a/b.rtf. The pattern is tied to the end, so .txt elsewhere in
        // the path stays.
        QString built = QStringLiteral(STAGE_DIR) + u'/' +
                        QDir(QStringLiteral(DOCS_DIR)).relativeFilePath(source);
        built.replace(QRegularExpression(QStringLiteral("\\.txt$")), QStringLiteral(".rtf"));
        // If the built document is missing, readAll gives nothing, no fields are found and the
        // comparison fails.
        QCOMPARE(FormFill::fieldsIn(readAll(built)), names);
    }
    // Without this a wrong or empty DOCS_DIR would let the test pass with nothing checked.
    QVERIFY(documents > 0);
}

void FormFillTest::fileName_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("person") << QStringLiteral("Umowa o pracę") << QStringLiteral("Kowalski Jan")
                            << QStringLiteral("Umowa o pracę – Kowalski Jan – 2026-12-17.rtf");
    QTest::newRow("dots inside a name stay")
        << QStringLiteral("Umowa") << QStringLiteral("Saldo sp. z o.o.")
        << QStringLiteral("Umowa – Saldo sp. z o.o. – 2026-12-17.rtf");
    // A name of spaces counts as no name, and its dash goes with it, so no empty part is left
    // between two dashes.
    QTest::newRow("no name") << QStringLiteral("Umowa") << QStringLiteral("  ")
                             << QStringLiteral("Umowa – 2026-12-17.rtf");
    // A name from the records never leads the file into another folder.
    QTest::newRow("separators and reserved characters")
        << QStringLiteral("Umowa") << QStringLiteral("../../etc/passwd \\ a:b*c?\"<d>|\n")
        << QStringLiteral("Umowa – etc passwd a b c d – 2026-12-17.rtf");
    // Once the dots are stripped nothing remains, so the result is the same as for no name.
    QTest::newRow("dots alone") << QStringLiteral("Umowa") << QStringLiteral("..")
                                << QStringLiteral("Umowa – 2026-12-17.rtf");
    // U+202E makes the text after it show reversed, so fdp.exe would look like exe.pdf. It is
    // removed without a space in its place, unlike the separators above.
    QTest::newRow("a right-to-left override left out")
        << QStringLiteral("Umowa") << QStringLiteral("Kowalski\u202Efdp.exe")
        << QStringLiteral("Umowa – Kowalskifdp.exe – 2026-12-17.rtf");
    // A file name holds 255 bytes: each part is cut to 100 bytes, never inside a character.
    QTest::newRow("80 characters of 3 bytes: 33 of them")
        << QStringLiteral("Umowa") << QString(80, QChar(0x6F22))
        << QStringLiteral("Umowa – ") + QString(33, QChar(0x6F22)) +
               QStringLiteral(" – 2026-12-17.rtf");
    // The letter takes 1 byte and each emoji 4, so 24 of them make 97 bytes and a 25th would make
    // 101. In the row before, 33 characters of 3 bytes make 99 and a 34th would make 102.
    QTest::newRow("characters of two UTF-16 units are not split")
        << QStringLiteral("Umowa") << QStringLiteral("a") + QString::fromUtf8("😀").repeated(30)
        << QStringLiteral("Umowa – a") + QString::fromUtf8("😀").repeated(24) +
               QStringLiteral(" – 2026-12-17.rtf");
}

void FormFillTest::fileName() {
    QFETCH(QString, document);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(FormFill::fileName(document, name, QDate(2026, 12, 17)), expected);
}

// A name already taken gets the next free number; no file is ever written over. A folder that is a
// link to elsewhere takes nothing.
void FormFillTest::takenNameGetsANumber() {
    QTemporaryDir dir;
    // The folder does not exist yet; writeNew has to create it before the first file.
    const QString folder = dir.filePath(QStringLiteral("wypelnione"));
    const QString name = QStringLiteral("Umowa – Kowalski Jan – 2026-12-17.rtf");
    QCOMPARE(FormFill::writeNew(folder, name, "pierwszy"), QDir(folder).filePath(name));
    // The number goes before the extension, so the file keeps its type, and starts at 2 because
    // the unnumbered file counts as the first.
    const QString second = FormFill::writeNew(folder, name, "drugi");
    QCOMPARE(QFileInfo(second).fileName(),
             QStringLiteral("Umowa – Kowalski Jan – 2026-12-17 (2).rtf"));
    const QString third = FormFill::writeNew(folder, name, "trzeci");
    QCOMPARE(QFileInfo(third).fileName(),
             QStringLiteral("Umowa – Kowalski Jan – 2026-12-17 (3).rtf"));
    // Read back only after all three writes, so a later write that replaced an earlier file would
    // show here.
    QCOMPARE(readAll(QDir(folder).filePath(name)), QByteArray("pierwszy"));
    QCOMPARE(readAll(second), QByteArray("drugi"));
    QCOMPARE(readAll(third), QByteArray("trzeci"));

    const QString elsewhere = dir.filePath(QStringLiteral("gdzie indziej"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString linked = dir.filePath(QStringLiteral("dowiazane"));
    QVERIFY(QFile::link(elsewhere, linked));
    try {
        FormFill::writeNew(linked, name, "PESEL");
        // Reached only if writeNew did not throw; it fails the test and leaves the function.
        QFAIL("written through a link");
    } catch (const DbError &error) {
        // The wording is checked so that a DbError raised for some other reason does not pass for
        // the refusal of a link.
        QVERIFY2(error.message().contains(QStringLiteral("jest dowiązaniem")),
                 qPrintable(error.message()));
    }
    // The refusal has to come before anything is written: the folder behind the link must still be
    // empty.
    QVERIFY(QDir(elsewhere).isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it is
// included below, after the definition it needs. Without that include the class would not link.
QTEST_MAIN(FormFillTest)
#include "FormFillTest.moc"
