#include "rules/Deadlines.h"

#include <QTest>

using namespace Deadlines;

Q_DECLARE_METATYPE(Deadlines::Group)
Q_DECLARE_METATYPE(Deadlines::Entry)

namespace {

QDate d(const char *iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// "2026-01-01..2026-01-31" pairs separated by spaces; "2026-01-05" alone is a one-day leave.
QList<Absence> leaves(const QString &text) {
    QList<Absence> result;
    for (const QString &item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList ends = item.split(QStringLiteral(".."));
        result.append({QDate::fromString(ends[0], Qt::ISODate),
                       ends.size() > 1 ? QDate::fromString(ends[1], Qt::ISODate) : QDate()});
    }
    return result;
}

QStringList texts(const QList<Deadline> &deadlines) {
    QStringList result;
    for (const Deadline &deadline : deadlines)
        result << deadline.text;
    return result;
}

} // namespace

class DeadlinesTest : public QObject {
    Q_OBJECT
private slots:
    void proposal_data();
    void proposal();
    void controlExam_data();
    void controlExam();
    void deadlines_data();
    void deadlines();
};

void DeadlinesTest::proposal_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Group>("group");
    QTest::addColumn<QDate>("proposed");
    QTest::addColumn<QString>("basisHas");
    QTest::newRow("office, 6 years")
        << kPeriodicTraining << Group::Office << d("2032-03-10") << QStringLiteral("237³ § 2²–2³");
    QTest::newRow("manual, 3 years")
        << kPeriodicTraining << Group::Manual << d("2029-03-10") << QStringLiteral("co 3 lata");
    QTest::newRow("dangerous, every year")
        << kPeriodicTraining << Group::Dangerous << d("2027-03-10") << QStringLiteral("co roku");
    QTest::newRow("managers, 5 years") << kPeriodicTraining << Group::Managers << d("2031-03-10")
                                       << QStringLiteral("kierujący pracownikami");
    QTest::newRow("BHP service, 5 years")
        << kPeriodicTraining << Group::Safety << d("2031-03-10") << QStringLiteral("co 5 lat");
    QTest::newRow("no group: nothing proposed")
        << kPeriodicTraining << Group::None << QDate() << QStringLiteral("Wybierz grupę");
    QTest::newRow("initial training: first periodic 12 months after hire")
        << kInitialTraining << Group::Manual << d("2026-08-31") << QStringLiteral("12 miesięcy");
    QTest::newRow("initial training of a manager: 6 months, end of February")
        << kInitialTraining << Group::Managers << d("2026-02-28")
        << QStringLiteral("6 miesięcy od rozpoczęcia pracy dla kierujących pracownikami");
    QTest::newRow("G1 certificate, 5 years")
        << QStringLiteral("Świadectwo kwalifikacyjne G1") << Group::None << d("2031-03-10")
        << QStringLiteral("5 lat");
    QTest::newRow("G3, typed in small letters")
        << QStringLiteral("g3 ") << Group::Manual << d("2031-03-10") << QStringLiteral("G1–G3");
    QTest::newRow("medical examination: the physician's date")
        << kPeriodicExam << Group::Office << QDate() << QStringLiteral("lekarz");
    QTest::newRow("other kinds: nothing")
        << QStringLiteral("Uprawnienia UDT") << Group::Manual << QDate() << QString();
}

void DeadlinesTest::proposal() {
    QFETCH(QString, kind);
    QFETCH(Group, group);
    QFETCH(QDate, proposed);
    QFETCH(QString, basisHas);
    const Proposal result = propose(kind, QDate(2026, 3, 10), group, QDate(2025, 8, 31));
    QCOMPARE(result.validUntil, proposed);
    if (basisHas.isEmpty())
        QVERIFY(result.basis.isEmpty());
    else
        QVERIFY2(result.basis.contains(basisHas), qPrintable(result.basis));
}

void DeadlinesTest::controlExam_data() {
    QTest::addColumn<QString>("sick");
    QTest::addColumn<QDate>("controlExam"); // done on; null: none recorded
    QTest::addColumn<QString>("required");  // "from..to/days" joined by spaces
    QTest::newRow("30 days: none")
        << QStringLiteral("2026-03-01..2026-03-30") << QDate() << QString();
    QTest::newRow("31 days: required") << QStringLiteral("2026-03-01..2026-03-31") << QDate()
                                       << QStringLiteral("2026-03-01..2026-03-31/31");
    QTest::newRow("consecutive entries add up")
        << QStringLiteral("2026-03-16..2026-03-31 2026-03-01..2026-03-15") << QDate()
        << QStringLiteral("2026-03-01..2026-03-31/31");
    QTest::newRow("one day between: two short leaves")
        << QStringLiteral("2026-03-01..2026-03-15 2026-03-17..2026-04-01") << QDate() << QString();
    QTest::newRow("overlapping entries count the days once")
        << QStringLiteral("2026-03-01..2026-03-20 2026-03-10..2026-03-30") << QDate() << QString();
    QTest::newRow("across the year end")
        << QStringLiteral("2025-12-15..2025-12-31 2026-01-01..2026-01-20") << QDate()
        << QStringLiteral("2025-12-15..2026-01-20/37");
    QTest::newRow("a control examination after the end clears it (art. 229 § 2 KP)")
        << QStringLiteral("2026-03-01..2026-04-10") << d("2026-04-11") << QString();
    QTest::newRow("one on the first day does not")
        << QStringLiteral("2026-03-01..2026-04-10") << d("2026-03-01")
        << QStringLiteral("2026-03-01..2026-04-10/41");
    QTest::newRow("nor one on day 2 of 60, nor on the last day: it is for the return")
        << QStringLiteral("2026-03-01..2026-04-29 2026-06-01..2026-07-10") << d("2026-03-02")
        << QStringLiteral("2026-03-01..2026-04-29/60 2026-06-01..2026-07-10/40");
    QTest::newRow("on the last day does not clear it")
        << QStringLiteral("2026-03-01..2026-04-10") << d("2026-04-10")
        << QStringLiteral("2026-03-01..2026-04-10/41");
    QTest::newRow("an examination before the leave does not")
        << QStringLiteral("2026-03-01..2026-04-10") << d("2026-02-20")
        << QStringLiteral("2026-03-01..2026-04-10/41");
    QTest::newRow("one entry cleared, a later long leave still required")
        << QStringLiteral("2026-01-01..2026-02-15 2026-05-01..2026-06-15") << d("2026-02-16")
        << QStringLiteral("2026-05-01..2026-06-15/46");
    QTest::newRow("no end date and reversed dates count as short")
        << QStringLiteral("2026-03-01 2026-05-31..2026-04-01") << QDate() << QString();
    QTest::newRow("an entry without a start is left out, not joined to the next")
        << QStringLiteral("..2026-03-01 2026-03-02..2026-04-30") << QDate()
        << QStringLiteral("2026-03-02..2026-04-30/60");
}

void DeadlinesTest::controlExam() {
    QFETCH(QString, sick);
    QFETCH(QDate, controlExam);
    QFETCH(QString, required);
    QList<Entry> entries;
    if (controlExam.isValid())
        entries.append({kControlExam, controlExam, QDate()});
    QStringList found;
    for (const LongSickLeave &span : controlExamsRequired(leaves(sick), entries))
        found << QStringLiteral("%1..%2/%3")
                     .arg(span.from.toString(Qt::ISODate), span.to.toString(Qt::ISODate))
                     .arg(span.days);
    QCOMPARE(found.join(u' '), required);
}

void DeadlinesTest::deadlines_data() {
    QTest::addColumn<QDate>("hired");
    QTest::addColumn<Group>("group");
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("sick");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("state");

    const QList<Entry> initial = {{kInitialExam, d("2024-01-02"), QDate()},
                                  {kInitialTraining, d("2024-01-02"), QDate()}};
    const Entry training{kPeriodicTraining, d("2024-06-01"), d("2027-06-01")};
    const QList<Entry> initial2018 = {{kInitialExam, d("2018-01-02"), QDate()},
                                      {kInitialTraining, d("2018-01-02"), QDate()}};
    QTest::newRow("nothing recorded, hired a month ago")
        << d("2026-05-15") << Group::Manual << QList<Entry>{} << QString()
        << QStringList{QStringLiteral("Brak badania wstępnego"),
                       QStringLiteral("Brak szkolenia wstępnego BHP"),
                       QStringLiteral("Pierwsze szkolenie okresowe BHP do 15.05.2027")}
        << int(State::Due);
    QTest::newRow("manager's first training 6 months after hire, within 30 days")
        << d("2026-01-01") << Group::Managers << initial << QString()
        << QStringList{QStringLiteral("Pierwsze szkolenie okresowe BHP do 01.07.2026 – upływa za "
                                      "16 dni")}
        << int(State::Soon);
    QTest::newRow("the latest medical certificate replaces the earlier")
        << d("2024-01-02") << Group::Manual
        << (initial + QList<Entry>{{kInitialExam, d("2024-01-02"), d("2026-01-02")},
                                   {kPeriodicExam, d("2025-12-20"), d("2028-12-20")},
                                   training})
        << QString()
        << QStringList{QStringLiteral("Szkolenie okresowe BHP: ważne do 01.06.2027"),
                       QStringLiteral("Badanie okresowe: ważne do 20.12.2028")}
        << int(State::Fine);
    QTest::newRow("a newer certificate stands, even when an older one was valid for longer")
        << d("2024-01-02") << Group::Manual
        << (initial + QList<Entry>{{kPeriodicExam, d("2025-12-20"), d("2026-07-01")},
                                   {kPeriodicExam, d("2020-01-01"), d("2030-01-01")},
                                   training})
        << QString()
        << QStringList{QStringLiteral("Badanie okresowe: ważne do 01.07.2026 – upływa za 16 dni"),
                       QStringLiteral("Szkolenie okresowe BHP: ważne do 01.06.2027")}
        << int(State::Soon);
    QTest::newRow("lapsed yesterday, lapses today")
        << d("2024-01-02") << Group::Manual
        << (initial +
            QList<Entry>{{kPeriodicExam, d("2023-06-14"), d("2026-06-14")},
                         {QStringLiteral("Uprawnienia UDT"), d("2021-06-15"), d("2026-06-15")},
                         training})
        << QString()
        << QStringList{QStringLiteral("Badanie okresowe: ważne do 14.06.2026 – po terminie"),
                       QStringLiteral("Uprawnienia UDT: ważne do 15.06.2026 – upływa dziś"),
                       QStringLiteral("Szkolenie okresowe BHP: ważne do 01.06.2027")}
        << int(State::Due);
    QTest::newRow("lapses tomorrow")
        << d("2024-01-02") << Group::Manual
        << (initial +
            QList<Entry>{{QStringLiteral("G1"), d("2021-06-16"), d("2026-06-16")}, training})
        << QString()
        << QStringList{QStringLiteral("G1: ważne do 16.06.2026 – upływa jutro"),
                       QStringLiteral("Szkolenie okresowe BHP: ważne do 01.06.2027")}
        << int(State::Soon);
    QTest::newRow("31 days away is fine, 30 days is soon")
        << d("2024-01-02") << Group::Manual
        << (initial + QList<Entry>{{QStringLiteral("G2"), d("2021-07-16"), d("2026-07-16")},
                                   {QStringLiteral("G3"), d("2021-07-15"), d("2026-07-15")},
                                   training})
        << QString()
        << QStringList{QStringLiteral("G3: ważne do 15.07.2026 – upływa za 30 dni"),
                       QStringLiteral("G2: ważne do 16.07.2026"),
                       QStringLiteral("Szkolenie okresowe BHP: ważne do 01.06.2027")}
        << int(State::Soon);
    QTest::newRow("long sick leave requires a control examination")
        << d("2024-01-02") << Group::Office << (initial + QList<Entry>{training})
        << QStringLiteral("2026-04-01..2026-04-20 2026-04-21..2026-05-10")
        << QStringList{QStringLiteral("Wymagane badanie kontrolne (L4 od 01.04.2026 do "
                                      "10.05.2026, 40 dni)"),
                       QStringLiteral("Szkolenie okresowe BHP: ważne do 01.06.2027")}
        << int(State::Due);
    QTest::newRow("an initial training's validity stands for the first periodic one")
        << d("2026-03-01") << Group::Manual
        << QList<Entry>{{kInitialExam, d("2026-02-25"), d("2029-02-25")},
                        {kInitialTraining, d("2026-03-01"), d("2027-03-01")}}
        << QString()
        << QStringList{QStringLiteral("Szkolenie wstępne BHP: ważne do 01.03.2027"),
                       QStringLiteral("Badanie wstępne: ważne do 25.02.2029")}
        << int(State::Fine);
    QTest::newRow("only initial, periodic and control examinations renew the certificate "
                  "(art. 229 § 1–2 KP)")
        << d("2024-01-02") << Group::Manual
        << (initial + QList<Entry>{{kPeriodicExam, d("2023-06-01"), d("2026-06-01")},
                                   {QStringLiteral("Badanie psychotechniczne"), d("2026-06-10"),
                                    d("2031-06-10")},
                                   {QStringLiteral("badanie sanitarno-epidemiologiczne"),
                                    d("2026-06-11"), d("2030-06-11")},
                                   training})
        << QString()
        << QStringList{QStringLiteral("Badanie okresowe: ważne do 01.06.2026 – po terminie"),
                       QStringLiteral("Szkolenie okresowe BHP: ważne do 01.06.2027"),
                       QStringLiteral("badanie sanitarno-epidemiologiczne: ważne do 11.06.2030"),
                       QStringLiteral("Badanie psychotechniczne: ważne do 10.06.2031")}
        << int(State::Due);
    QTest::newRow("a periodic training without validity dated by the group: manual, 3 years "
                  "(BHP training regulation § 15)")
        << d("2018-01-02") << Group::Manual
        << (initial2018 + QList<Entry>{{kPeriodicTraining, d("2024-03-10"), d("2027-03-10")},
                                       {kPeriodicTraining, d("2019-03-10"), QDate()}})
        << QString() << QStringList{QStringLiteral("Szkolenie okresowe BHP: ważne do 10.03.2027")}
        << int(State::Fine);
    QTest::newRow("the latest periodic training, without validity, dated by the group")
        << d("2018-01-02") << Group::Manual
        << (initial2018 + QList<Entry>{{kPeriodicTraining, d("2019-03-10"), QDate()},
                                       {kPeriodicTraining, d("2018-03-10"), d("2030-03-10")}})
        << QString()
        << QStringList{QStringLiteral("Szkolenie okresowe BHP: ważne do 10.03.2022 – po terminie")}
        << int(State::Due);
    QTest::newRow("with no group known, the unknown deadline asks for it")
        << d("2018-01-02") << Group::None
        << (initial2018 + QList<Entry>{{kPeriodicTraining, d("2019-03-10"), QDate()}}) << QString()
        << QStringList{QStringLiteral("Termin nieznany: brak grupy stanowiska (Szkolenie okresowe "
                                      "BHP z 10.03.2019)")}
        << int(State::Check);
    QTest::newRow("an initial examination after the hire (art. 229 § 4 KP)")
        << d("2026-03-01") << Group::Manual
        << QList<Entry>{{kInitialExam, d("2026-03-05"), d("2029-03-05")},
                        {kInitialTraining, d("2026-03-01"), QDate()}}
        << QString()
        << QStringList{QStringLiteral("Badanie wstępne po dacie zatrudnienia (badanie "
                                      "05.03.2026, zatrudnienie 01.03.2026)"),
                       QStringLiteral("Pierwsze szkolenie okresowe BHP do 01.03.2027"),
                       QStringLiteral("Badanie wstępne: ważne do 05.03.2029")}
        << int(State::Check);
    QTest::newRow("an initial examination on the hire day, or an earlier one, is in order")
        << d("2026-03-01") << Group::Manual
        << QList<Entry>{{kInitialExam, d("2026-03-05"), d("2029-03-05")},
                        {kInitialExam, d("2026-03-01"), QDate()},
                        {kInitialTraining, d("2026-03-01"), QDate()}}
        << QString()
        << QStringList{QStringLiteral("Pierwsze szkolenie okresowe BHP do 01.03.2027"),
                       QStringLiteral("Badanie wstępne: ważne do 05.03.2029")}
        << int(State::Fine);
}

void DeadlinesTest::deadlines() {
    QFETCH(QDate, hired);
    QFETCH(Group, group);
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, sick);
    QFETCH(QStringList, expected);
    QFETCH(int, state);
    const QList<Deadline> result =
        deadlinesOf({hired, group, entries, leaves(sick)}, QDate(2026, 6, 15));
    QCOMPARE(texts(result), expected);
    QCOMPARE(int(worst(result)), state);
}

QTEST_GUILESS_MAIN(DeadlinesTest)
#include "DeadlinesTest.moc"
