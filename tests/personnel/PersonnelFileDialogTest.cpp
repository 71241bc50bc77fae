#include "PersonnelFixture.h"

#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/ValidityHint.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

using namespace fixture;

namespace {

// Brings the tab that holds `control` to the front, and the tab that holds that tab.
void showTabOf(QWidget *control) {
    for (QWidget *w = control; w; w = w->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
}

QLabel *labelOf(QWidget *control) {
    for (QLabel *label : dodakta->findChildren<QLabel *>())
        if (label->buddy() == control)
            return label;
    return nullptr;
}

// Opens the file with `ida` with "Edytuj", runs `work` in the dialog and leaves it with "Ok" or
// "Anuluj".
void editFile(Personnel &p, int ida, const std::function<void()> &work, bool ok = true) {
    p.selectFile(ida);
    whenModal([&](QWidget *) {
        work();
        (ok ? dodakta->btnOk : dodakta->btnAnuluj)->click();
    });
    p.list->btnEdytujAkta->click();
    QVERIFY(!dodakta->isVisible());
}

// The bundled schema without the column of the date of birth.
QString schemaWithoutBirthDate() {
    QString sql = bundledScript(QStringLiteral("kadrel.sql"));
    const QString column = QStringLiteral("    DATAURODZ DATE,\n");
    if (!sql.contains(column))
        qFatal("no birth date column in the schema");
    return sql.remove(column);
}

} // namespace

// The personnel-file dialog: its tabs and fields, what each stores, the check-digit hints.
class PersonnelFileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void dialogLayout();
    void fieldRoundTrip_data();
    void fieldRoundTrip();
    void memosLineForLine();
    void birthDateIsStored();
    void birthDateWithoutColumnStoresNothing();
    void checkDigitHints_data();
    void checkDigitHints();
    void identifiersAreStoredBare();
    void focusAndTabOrder_data();
    void focusAndTabOrder();
};

void PersonnelFileDialogTest::dialogLayout() {
    Personnel p;
    // Shown, not run, so that its layout places the controls.
    dodakta->show();
    QVERIFY(QTest::qWaitForWindowExposed(dodakta));
    QCOMPARE(dodakta->windowTitle(), QStringLiteral("Akta osobowe"));
    QCOMPARE(dodakta->size(), QSize(757, 510));
    QVERIFY(!(dodakta->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dodakta->font().pixelSize(), 11);
    QTabWidget *tabs = dodakta->PageControl1;
    const QStringList captions = {QStringLiteral("Dane podstawowe"), QStringLiteral("Zatrudnienie"),
                                  QStringLiteral("Edukacja"), QStringLiteral("Wojsko"),
                                  QStringLiteral("Inne")};
    QCOMPARE(tabs->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(tabs->tabText(i), captions[i]);
    QCOMPARE(tabs->currentWidget(), dodakta->TabDanePodst);
    QTabWidget *education = dodakta->PageControlEdukacja;
    const QStringList inner = {QStringLiteral("Wykształcenie"),
                               QStringLiteral("Wykształcenie uzupełniające"),
                               QStringLiteral("Kursy"), QStringLiteral("Studia podyplomowe")};
    QCOMPARE(education->count(), inner.size());
    for (int i = 0; i < inner.size(); ++i)
        QCOMPARE(education->tabText(i), inner[i]);
    QCOMPARE(education->currentIndex(), 0);
    const QList<QPair<DbMemo *, QString>> memos = {
        {dodakta->memoWykszUzup, QStringLiteral("WYKSZTUZUP")},
        {dodakta->memoKursy, QStringLiteral("KURSY")},
        {dodakta->memoStudiaPod, QStringLiteral("STUDIAPOD")}};
    for (int i = 0; i < memos.size(); ++i) {
        QCOMPARE(memos[i].first->dataField(), memos[i].second);
        QCOMPARE(memos[i].first->accessibleName(), inner[i + 1]);
        QCOMPARE(education->widget(i + 1), memos[i].first->parentWidget());
    }
    // The three columns of "Dane podstawowe" under the full-width name.
    DbEdit *name = dodakta->edit(QStringLiteral("NAZWISKOIMIE"));
    const QList<QStringList> columns = {
        {QStringLiteral("NAZWISKOROD"), QStringLiteral("IMIONARODZ"),
         QStringLiteral("NAZWISKORODMATKI")},
        {QStringLiteral("NIP"), QStringLiteral("PESEL"), QStringLiteral("MIEJSCEZAMELD")},
        {QStringLiteral("SERIADOW"), QStringLiteral("NRDOW")}};
    for (const QStringList &row : columns) {
        for (int i = 0; i < row.size(); ++i) {
            DbEdit *box = dodakta->edit(row[i]);
            QCOMPARE(box->width(), 217);
            QVERIFY(box->y() > name->y());
            if (i > 0)
                QVERIFY(box->x() > dodakta->edit(row[i - 1])->x());
        }
    }
    QVERIFY(name->width() > 3 * 217);
    QCOMPARE(dodakta->pickerDataUrodz->accessibleName(), QStringLiteral("Data urodzenia"));
    QCOMPARE(dodakta->btnOk->size(), QSize(100, 34));
    QVERIFY(dodakta->btnOk->x() < dodakta->btnAnuluj->x());
    for (QWidget *control : dodakta->findChildren<QWidget *>()) {
        if (qobject_cast<DbEdit *>(control) || qobject_cast<QPushButton *>(control) ||
            qobject_cast<DbMemo *>(control)) {
            QVERIFY2(!control->objectName().isEmpty(), qPrintable(control->accessibleName()));
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
    }
    dodakta->hide();
}

// Every box of the file with its label, the characters it accepts and a value with Polish
// letters that goes into the file and comes back. A military box accepts more than its column's
// size, and the longer value is kept whole.
void PersonnelFileDialogTest::fieldRoundTrip_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("value");
    const auto row = [](const char *column, const char *label, int limit, const char *value) {
        QTest::newRow(column) << QString::fromLatin1(column) << QString::fromUtf8(label) << limit
                              << QString::fromUtf8(value);
    };
    row("NAZWISKOIMIE", "Nazwisko, imię (imiona)", 100, "Żółkiewska-Łęcka Ścibora");
    row("NAZWISKOROD", "Nazwisko rodowe", 60, "Śliwińska");
    row("IMIONARODZ", "Imiona rodziców", 100, "Józef, Halina");
    row("NAZWISKORODMATKI", "Nazwisko rodowe matki", 60, "Gołąb");
    row("MIEJSCEURODZ", "Miejsce urodzenia", 60, "Łódź");
    row("OBYWATELSTWO", "Obywatelstwo", 40, "polskie");
    row("NIP", "NIP", 13, "5260250995");
    row("PESEL", "PESEL", 11, "85010112345");
    row("MIEJSCEZAMELD", "Miejsce zameldowania", 150, "Zielona Góra, ul. Świętojańska 5/3");
    row("TELEFON", "Telefon", 20, "+48 601 234 567");
    row("FAX", "Fax", 20, "22 123 45 67");
    row("EMAIL", "Email", 100, "ścibora@przykład.pl");
    row("SERIADOW", "Seria dowodu osobistego", 5, "ŁÓD");
    row("NRDOW", "Nr dowodu osobistego", 10, "123456");
    row("WYKSZTAUCENIE", "Wykształcenie", 60, "średnie techniczne");
    row("NAZWASZKOLY", "Nazwa szkoły i rok jej ukończenia", 150,
        "Technikum Łączności w Gdańsku, 1998");
    row("ZAWOD", "Zawód", 60, "technik łączności");
    row("SPECJALNOSC", "Specjalność", 60, "sieci światłowodowe");
    row("STOPIEN", "Stopień", 40, "mistrz");
    row("TYTUL", "Tytuł zawodowy - naukowy", 40, "inżynier");
    row("STOSUNEKDOWOJSKA", "Stosunek do powszechnego obowiązku obrony", 255,
        "przeniesiona do rezerwy");
    row("STOPIENWOJ", "Stopień wojskowy", 255, "szeregowa");
    row("NUMSPECWOJ", "Numer specjalności wojskowej", 100,
        "Łączność – specjalność nr 112-ÓSMA, dłuższa niż kolumna");
    row("WKU", "Przynależność ewidencyjna do WKU", 255, "WKU Gdańsk-Śródmieście");
    row("NRKSWOJ", "Numer książeczki wojskowej", 50, "ŁĄ 1234567 – książeczka nr 2");
    row("PRZYDZIALMOB", "Przydział mobilizacyjny do sił zbrojnych RP", 255, "brak przydziału");
    row("OSOBADOWYP", "Osoba, którą należy zawiadomić w razie wypadku", 255,
        "Źdźbło Łukasz, mąż, tel. 601 000 111");
}

void PersonnelFileDialogTest::fieldRoundTrip() {
    QFETCH(QString, column);
    QFETCH(QString, label);
    QFETCH(int, limit);
    QFETCH(QString, value);
    Personnel p;
    DbEdit *box = dodakta->edit(column);
    QVERIFY(box);
    QCOMPARE(box->dataField(), column);
    QCOMPARE(box->accessibleName(), label);
    QVERIFY(labelOf(box));
    QCOMPARE(labelOf(box)->text(), label);
    editFile(p, 3, [&] {
        // An identifier box takes any typing and limits what it stores.
        QCOMPARE(box->normalizedLimit() > 0 ? box->normalizedLimit() : box->maxLength(), limit);
        showTabOf(box);
        QVERIFY(box->isVisible());
        box->selectAll();
        typeText(box, value);
    });
    QCOMPARE(p.fileRows(QStringLiteral("select %1 from akta where IDA = 3").arg(column)),
             QStringList{value});
    p.selectFile(1);
    QCOMPARE(box->text(), dm->qakta->fieldValue(column).toString());
    QString shown;
    editFile(
        p, 3, [&] { shown = box->text(); }, false);
    QCOMPARE(shown, value);
}

void PersonnelFileDialogTest::memosLineForLine() {
    Personnel p;
    const QList<QPair<DbMemo *, QString>> memos = {
        {dodakta->memoWykszUzup, QStringLiteral("WYKSZTUZUP")},
        {dodakta->memoKursy, QStringLiteral("KURSY")},
        {dodakta->memoStudiaPod, QStringLiteral("STUDIAPOD")}};
    const auto text = [](int i) {
        return QStringLiteral("%1. Kurs spawania łukowego\n\n   wcięcie, średnik; koniec\n"
                              "Ostatnia linia bez końca %1")
            .arg(i);
    };
    editFile(p, 2, [&] {
        for (int i = 0; i < memos.size(); ++i) {
            showTabOf(memos[i].first);
            memos[i].first->setFocus();
            memos[i].first->selectAll();
            QTest::keyClick(memos[i].first, Qt::Key_Delete);
            // Typed line by line, each line ended with Enter as the user does.
            const QStringList lines = text(i).split(u'\n');
            for (int line = 0; line < lines.size(); ++line) {
                typeText(memos[i].first, lines[line]);
                if (line + 1 < lines.size())
                    QTest::keyClick(memos[i].first, Qt::Key_Return);
            }
        }
    });
    for (int i = 0; i < memos.size(); ++i) {
        QCOMPARE(
            p.fileRows(QStringLiteral("select %1 from akta where IDA = 2").arg(memos[i].second))
                .join(u'\n'),
            text(i));
        QCOMPARE(memos[i].first->toPlainText(), text(i));
    }
    p.selectFile(1);
    QCOMPARE(dodakta->memoKursy->toPlainText(), QString());
}

void PersonnelFileDialogTest::birthDateIsStored() {
    Personnel p;
    QDate shown;
    editFile(p, 1, [&] {
        shown = dodakta->pickerDataUrodz->date();
        dodakta->pickerDataUrodz->setDate(QDate(1985, 1, 2));
    });
    QCOMPARE(shown, QDate(1985, 1, 1));
    QCOMPARE(p.fileRows(QStringLiteral("select DATAURODZ from akta where IDA = 1")),
             QStringList{QStringLiteral("1985-01-02")});
    p.selectFile(2);
    QVERIFY(dodakta->pickerDataUrodz->isEmpty());
}

// A file without the column: the picker starts from today, stores nothing and keeps the last
// date it showed, and the PESEL is not compared with it.
void PersonnelFileDialogTest::birthDateWithoutColumnStoresNothing() {
    Personnel p("INSERT INTO akta (IDA, NAZWISKOIMIE, PESEL) VALUES (1, 'Nowak Jan', "
                "'85010112345'), (2, 'Nowak Ewa', NULL);",
                schemaWithoutBirthDate());
    QDate first;
    bool hinted = true;
    editFile(p, 1, [&] {
        first = dodakta->pickerDataUrodz->date();
        dodakta->pickerDataUrodz->setDate(QDate(1970, 5, 5));
        hinted = dodakta->hintPesel->isVisible();
    });
    QCOMPARE(first, QDate::currentDate());
    QVERIFY(!hinted);
    QDate again;
    editFile(p, 2, [&] { again = dodakta->pickerDataUrodz->date(); });
    QCOMPARE(again, QDate(1970, 5, 5));
    QCOMPARE(dodakta->pickerDataUrodz->dataSource(), nullptr);
    QCOMPARE(p.transactions(), 0);
}

// The hints under "NIP" and "PESEL" warn while a number is wrong; "Ok" stores it all the same.
void PersonnelFileDialogTest::checkDigitHints_data() {
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("pesel");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("nipHint");
    QTest::addColumn<QString>("peselHint");
    // The NIP as stored: without its hyphens and "PL".
    QTest::addColumn<QString>("storedNip");
    const QString badNip = QStringLiteral("Błędna cyfra kontrolna NIP");
    const QString badPesel = QStringLiteral("Błędny numer PESEL");
    const QString otherDate = QStringLiteral("PESEL nie zgadza się z datą urodzenia");
    const QDate born(1985, 1, 1);
    QTest::newRow("both valid") << QStringLiteral("526-025-09-95") << QStringLiteral("85010112345")
                                << born << QString() << QString() << QStringLiteral("5260250995");
    QTest::newRow("empty") << QString() << QString() << born << QString() << QString() << QString();
    QTest::newRow("NIP with PL") << QStringLiteral("PL5260250995") << QString() << born << QString()
                                 << QString() << QStringLiteral("5260250995");
    QTest::newRow("NIP check digit") << QStringLiteral("5260250994") << QString() << born << badNip
                                     << QString() << QStringLiteral("5260250994");
    QTest::newRow("NIP too short") << QStringLiteral("526025099") << QString() << born << badNip
                                   << QString() << QStringLiteral("526025099");
    QTest::newRow("PESEL check digit")
        << QString() << QStringLiteral("85010112346") << born << QString() << badPesel << QString();
    QTest::newRow("PESEL letters")
        << QString() << QStringLiteral("8501011234A") << born << QString() << badPesel << QString();
    QTest::newRow("PESEL of the 2000s") << QString() << QStringLiteral("02250712344")
                                        << QDate(2002, 5, 7) << QString() << QString() << QString();
    QTest::newRow("PESEL of another day")
        << QString() << QStringLiteral("85010112345") << QDate(1985, 1, 2) << QString() << otherDate
        << QString();
    QTest::newRow("no date of birth") << QString() << QStringLiteral("72123112346") << QDate()
                                      << QString() << QString() << QString();
}

void PersonnelFileDialogTest::checkDigitHints() {
    QFETCH(QString, nip);
    QFETCH(QString, pesel);
    QFETCH(QDate, birth);
    QFETCH(QString, nipHint);
    QFETCH(QString, peselHint);
    QFETCH(QString, storedNip);
    Personnel p;
    const auto hintOf = [](ValidityHint *hint) {
        return hint->isVisible() ? hint->text() : QString();
    };
    QString shownNip;
    QString shownPesel;
    editFile(p, 2, [&] {
        for (const auto &[column, value] :
             {std::pair(QStringLiteral("NIP"), nip), std::pair(QStringLiteral("PESEL"), pesel)}) {
            DbEdit *box = dodakta->edit(column);
            box->selectAll();
            typeText(box, value);
        }
        if (birth.isValid())
            dodakta->pickerDataUrodz->setDate(birth);
        shownNip = hintOf(dodakta->hintNip);
        shownPesel = hintOf(dodakta->hintPesel);
    });
    QCOMPARE(shownNip, nipHint);
    QCOMPARE(shownPesel, peselHint);
    QCOMPARE(p.fileRows(QStringLiteral("select NIP, PESEL from akta where IDA = 2")),
             QStringList{(nip.isEmpty() ? QStringLiteral("-") : storedNip) + u'|' +
                         (pesel.isEmpty() ? QStringLiteral("-") : pesel)});
}

// A PESEL and a NIP pasted as people write them fit their columns and are kept bare; a PESEL
// with a digit too many is refused whole, not cut to a number that looks right.
void PersonnelFileDialogTest::identifiersAreStoredBare() {
    Personnel p;
    const auto pasteInto = [](const QString &column, const QString &text) {
        DbEdit *box = dodakta->edit(column);
        box->setFocus();
        box->selectAll();
        QApplication::clipboard()->setText(text);
        box->paste();
        return box->text();
    };
    QString refused;
    QString note;
    editFile(p, 2, [&] {
        pasteInto(QStringLiteral("NIP"), QStringLiteral("PL 526-025-02-74"));
        pasteInto(QStringLiteral("PESEL"), QStringLiteral("440514 01359"));
        refused = pasteInto(QStringLiteral("PESEL"), QStringLiteral("440514 013591"));
        note = dodakta->hintPesel->text();
    });
    QCOMPARE(refused, QStringLiteral("440514 01359"));
    QCOMPARE(note, QStringLiteral("Tekst nie został wstawiony: nawet bez spacji, kresek i „PL” ma "
                                  "więcej niż 11 znaków."));
    QCOMPARE(p.fileRows(QStringLiteral("select NIP, PESEL from akta where IDA = 2")),
             QStringList{QStringLiteral("5260250274|44051401359")});
    QCOMPARE(dodakta->edit(QStringLiteral("PESEL"))->text(), QStringLiteral("44051401359"));
}

// Each showing starts on the first field, and Tab follows the form to "Ok" and "Anuluj".
void PersonnelFileDialogTest::focusAndTabOrder_data() {
    QTest::addColumn<bool>("history");
    QTest::addColumn<QStringList>("order");
    QStringList file;
    for (const char *column : {"NAZWISKOIMIE", "NAZWISKOROD", "IMIONARODZ", "NAZWISKORODMATKI", "",
                               "MIEJSCEURODZ", "OBYWATELSTWO", "NIP", "PESEL", "MIEJSCEZAMELD",
                               "TELEFON", "FAX", "EMAIL", "SERIADOW", "NRDOW"})
        file << (*column ? QStringLiteral("edit") + QString::fromLatin1(column)
                         : QStringLiteral("pickerDataUrodz"));
    file << QStringLiteral("btnOk") << QStringLiteral("btnAnuluj");
    QTest::newRow("file") << false << file;
    QTest::newRow("history") << true << QStringList{QStringLiteral("editPracodawca"),
                                                    QStringLiteral("editStanowisko"),
                                                    QStringLiteral("pickerOd"),
                                                    QStringLiteral("pickerDo"),
                                                    QStringLiteral("btnOk"),
                                                    QStringLiteral("btnAnuluj")};
}

void PersonnelFileDialogTest::focusAndTabOrder() {
    QFETCH(bool, history);
    QFETCH(QStringList, order);
    Personnel p;
    p.selectFile(2);
    const auto walk = [&order](QWidget *dialog) {
        QStringList seen;
        for (int step = 0; step < order.size(); ++step) {
            QWidget *focus = dialog->focusWidget();
            seen << (focus ? focus->objectName() : QStringLiteral("(none)"));
            QTest::keyClick(focus ? focus : dialog, Qt::Key_Tab);
        }
        return seen;
    };
    QStringList seen;
    whenModal([&](QWidget *) {
        if (history) {
            whenModal([&](QWidget *) {
                seen = walk(dodzatr);
                dodzatr->btnAnuluj->click();
            });
            dodakta->btnEdytujZatr->click();
        } else {
            seen = walk(dodakta);
        }
        dodakta->btnAnuluj->click();
    });
    p.list->btnEdytujAkta->click();
    QCOMPARE(seen, order);
}

QTEST_MAIN(PersonnelFileDialogTest)
#include "PersonnelFileDialogTest.moc"
