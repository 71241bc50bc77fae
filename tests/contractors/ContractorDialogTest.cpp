#include "ContractorFixture.h"

#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/ValidityHint.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace fixture;

// The contractor dialog: its boxes, limits and labels, the notes, the web and e-mail boxes on
// new and older files, and the check-digit hints.
class ContractorDialogTest : public QObject {
    Q_OBJECT

private slots:
    void layoutAndBinding();
    void notesRoundTripLineForLine();
    void webAndEmailAreStored();
    void webAndEmailOnAnOlderFile();
    void checkDigitHints_data();
    void checkDigitHints();
    void identifiersFitTheirColumns_data();
    void identifiersFitTheirColumns();

private:
    // The dialog's boxes in order, with their labels and columns.
    static QList<std::tuple<DbEdit *, QString, QString>> boxes() {
        Tdodajkontr *d = dodajkontr;
        return {
            {d->editNazwa, QStringLiteral("Nazwa firmy"), QStringLiteral("NAZWA")},
            {d->editUlica, QStringLiteral("Ulica"), QStringLiteral("ULICA")},
            {d->editKod, QStringLiteral("Kod"), QStringLiteral("KOD")},
            {d->editMiasto, QStringLiteral("Miejscowość"), QStringLiteral("MIASTO")},
            {d->editNip, QStringLiteral("NIP"), QStringLiteral("NUP")},
            {d->editRegon, QStringLiteral("Regon"), QStringLiteral("REGON")},
            {d->editBank, QStringLiteral("Bank"), QStringLiteral("BANK")},
            {d->editNrRach, QStringLiteral("Nr rachunku"), QStringLiteral("NRRACH")},
            {d->editTelefon, QStringLiteral("Telefon"), QStringLiteral("TELEFON")},
            {d->editFax, QStringLiteral("Fax"), QStringLiteral("FAX")},
            {d->editWww, QStringLiteral("Strona www"), QStringLiteral("WWW")},
            {d->editEmail, QStringLiteral("Email"), QStringLiteral("EMAIL")},
        };
    }
};

void ContractorDialogTest::layoutAndBinding() {
    Contractors c;
    QCOMPARE(dodajkontr->windowTitle(), QStringLiteral("Dodaj kontrahenta"));
    QCOMPARE(dodajkontr->size(), QSize(537, 465));
    QVERIFY(!(dodajkontr->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dodajkontr->PageControl1->count(), 2);
    QCOMPARE(dodajkontr->PageControl1->tabText(0), QStringLiteral("Dane kontrahenta"));
    QCOMPARE(dodajkontr->PageControl1->tabText(1), QStringLiteral("Notatki"));
    QCOMPARE(dodajkontr->btnOk->size(), QSize(100, 34));

    // Each box is labelled by its buddy and takes at most what its column holds.
    const QList<int> sizes = {150, 100, 6, 60, 13, 14, 100, 32, 20, 20, 100, 100};
    const QList<QLabel *> labels = dodajkontr->findChildren<QLabel *>();
    int i = 0;
    for (const auto &[box, label, field] : boxes()) {
        QCOMPARE(box->dataField(), field);
        QCOMPARE(box->accessibleName(), label);
        // An identifier box takes any typing and limits what it stores.
        QCOMPARE(box->normalizedLimit() > 0 ? box->normalizedLimit() : box->maxLength(),
                 sizes[i++]);
        QVERIFY(
            std::any_of(labels.begin(), labels.end(), [&, &label = label, &box = box](QLabel *l) {
                return l->buddy() == box && l->text() == label;
            }));
    }
    QCOMPARE(dodajkontr->memoNotatki->dataField(), QStringLiteral("NOTATKI"));
    QCOMPARE(dodajkontr->memoNotatki->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(dodajkontr->memoNotatki->rightMargin() > 0);

    // Opened on the data tab whatever tab was left showing, on the current contractor.
    c.select(1);
    dodajkontr->PageControl1->setCurrentIndex(1);
    int tab = -1;
    QString shown;
    bool okLeftOfAnuluj = false;
    whenModal([&](QWidget *) {
        tab = dodajkontr->PageControl1->currentIndex();
        shown = dodajkontr->editNazwa->text();
        okLeftOfAnuluj = dodajkontr->btnOk->x() < dodajkontr->btnAnuluj->x();
        dodajkontr->btnAnuluj->click();
    });
    c.contractors->btnEdytujKontr->click();
    QCOMPARE(tab, 0);
    QCOMPARE(shown, QStringLiteral("Beta sp. z o.o."));
    QVERIFY(okLeftOfAnuluj);
}

void ContractorDialogTest::notesRoundTripLineForLine() {
    Contractors c;
    const QString notes = QStringLiteral("Umowa nr 7/2026\n\n  wcięcie zostaje\nŻółć – koniec");
    whenModal([&](QWidget *) {
        typeText(dodajkontr->editNazwa, QStringLiteral("Notatkowa"));
        dodajkontr->PageControl1->setCurrentIndex(1);
        dodajkontr->memoNotatki->setFocus();
        dodajkontr->memoNotatki->insertPlainText(notes);
        dodajkontr->btnOk->click();
    });
    c.contractors->btnDodajKontr->click();
    QCOMPARE(c.fileRows(QStringLiteral("select NOTATKI from kontr where NAZWA = 'Notatkowa'")),
             QStringList{notes});

    // Shown again as stored when the contractor is opened later.
    c.select(1);
    c.select(4);
    QString shown;
    whenModal([&](QWidget *) {
        shown = dodajkontr->memoNotatki->toPlainText();
        dodajkontr->btnAnuluj->click();
    });
    c.contractors->btnEdytujKontr->click();
    QCOMPARE(shown, notes);
}

void ContractorDialogTest::webAndEmailAreStored() {
    Contractors c;
    c.select(2);
    whenModal([&](QWidget *) {
        typeText(dodajkontr->editWww, QStringLiteral("www.gamma.example.pl"));
        typeText(dodajkontr->editEmail, QStringLiteral("biuro@gamma.example.pl"));
        dodajkontr->btnOk->click();
    });
    c.contractors->btnEdytujKontr->click();
    QCOMPARE(c.fileRows(QStringLiteral("select WWW, EMAIL from kontr where id = 2")),
             QStringList{QStringLiteral("www.gamma.example.pl|biuro@gamma.example.pl")});
}

// A file without the two columns: the boxes stay empty and take no typing, and the rest of
// the record is stored as typed.
void ContractorDialogTest::webAndEmailOnAnOlderFile() {
    Contractors c(QString::fromUtf8(olderTable) + QString::fromUtf8(rows));
    c.select(1);
    QString www;
    QString email;
    whenModal([&](QWidget *) {
        typeText(dodajkontr->editWww, QStringLiteral("www.beta.pl"));
        typeText(dodajkontr->editEmail, QStringLiteral("a@b.pl"));
        typeText(dodajkontr->editFax, QStringLiteral("42 111 22 33"));
        www = dodajkontr->editWww->text();
        email = dodajkontr->editEmail->text();
        // Typing the boxes took would fail at the post; end the test without it.
        (www.isEmpty() && email.isEmpty() ? dodajkontr->btnOk : dodajkontr->btnAnuluj)->click();
    });
    c.contractors->btnEdytujKontr->click();
    QCOMPARE(www, QString());
    QCOMPARE(email, QString());
    QVERIFY(!dodajkontr->isVisible());
    QCOMPARE(c.transactions(), 0);
    QCOMPARE(c.fileRows(QStringLiteral("select FAX from kontr where id = 1")),
             QStringList{QStringLiteral("42 111 22 33")});
}

// A hint under NIP, Regon and Nr rachunku while the value's check digits are wrong; it never
// stops "Ok" from storing the value.
void ContractorDialogTest::checkDigitHints_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("stored");
    const QString nip = QStringLiteral("Błędna cyfra kontrolna NIP");
    const QString regon = QStringLiteral("Błędna cyfra kontrolna REGON");
    const QString account = QStringLiteral("Błędny numer rachunku");
    QTest::newRow("NIP valid") << "editNip"
                               << "123-456-32-18" << QString() << "1234563218";
    QTest::newRow("NIP wrong digit") << "editNip"
                                     << "123-456-32-19" << nip << "1234563219";
    QTest::newRow("NIP too short") << "editNip"
                                   << "123456321" << nip << "123456321";
    QTest::newRow("REGON valid, 9") << "editRegon"
                                    << "123456785" << QString() << "123456785";
    QTest::newRow("REGON wrong digit") << "editRegon"
                                       << "123456786" << regon << "123456786";
    QTest::newRow("account valid")
        << "editNrRach"
        << "61 1090 1014 0000 0712 1981 2874" << QString() << "61109010140000071219812874";
    QTest::newRow("account with PL")
        << "editNrRach"
        << "PL61109010140000071219812874" << QString() << "61109010140000071219812874";
    QTest::newRow("account wrong digit")
        << "editNrRach"
        << "61 1090 1014 0000 0712 1981 2875" << account << "61109010140000071219812875";
    QTest::newRow("empty") << "editNip"
                           << "" << QString() << "";
}

void ContractorDialogTest::checkDigitHints() {
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, hint);
    QFETCH(QString, stored);
    Contractors c;
    c.select(2);
    auto *edit = dodajkontr->findChild<DbEdit *>(box);
    auto *label = dodajkontr->findChild<ValidityHint *>(box + QStringLiteral("Hint"));
    QVERIFY(edit && label);
    QString shownHint;
    bool hintVisible = false;
    whenModal([&](QWidget *) {
        edit->selectAll();
        typeText(edit, value);
        if (value.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        shownHint = label->text();
        hintVisible = label->isVisible();
        dodajkontr->btnOk->click();
    });
    c.contractors->btnEdytujKontr->click();
    QCOMPARE(shownHint, hint);
    QCOMPARE(hintVisible, !hint.isEmpty());
    QVERIFY(!dodajkontr->isVisible());
    const QString column = edit->dataField();
    QCOMPARE(
        c.fileRows(QStringLiteral("select ifnull(%1, '') from kontr where id = 2").arg(column)),
        QStringList{stored});
    // The hint follows the record shown: a contractor with a valid NIP shows none.
    c.select(1);
    QVERIFY(dodajkontr->hintNip->text().isEmpty());
}

// The forms a number is printed in fit its column once spaces, dashes and "PL" are dropped, and
// are stored and shown so, typed or pasted. A text that even so does not fit is refused whole:
// the box keeps what it had, the hint says why, and nothing cut short reaches the file.
void ContractorDialogTest::identifiersFitTheirColumns_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("stored");
    const QString account = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
    const QString accountDigits = QStringLiteral("61109010140000071219812874");
    QTest::newRow("account pasted as printed") << "editNrRach" << account << true << accountDigits;
    QTest::newRow("account typed as printed") << "editNrRach" << account << false << accountDigits;
    QTest::newRow("NIP with PL and hyphens") << "editNip"
                                             << "PL 526-025-02-74" << true << "5260250274";
    QTest::newRow("REGON 14 with a space") << "editRegon"
                                           << "012100784 00001" << true << "01210078400001";
    // One digit too many for the column: refused, the stored NIP stays.
    QTest::newRow("account too long")
        << "editNrRach" << account + QStringLiteral(" 0000 0000 0") << true << QString();
    QTest::newRow("foreign text too long") << "editNip"
                                           << "DE 123 456 789 00" << true << "123-456-32-18";
}

void ContractorDialogTest::identifiersFitTheirColumns() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, paste);
    QFETCH(QString, stored);
    Contractors c;
    c.select(1);
    auto *edit = dodajkontr->findChild<DbEdit *>(box);
    auto *hint = dodajkontr->findChild<ValidityHint *>(box + QStringLiteral("Hint"));
    QString before;
    QString after;
    QString note;
    whenModal([&](QWidget *) {
        before = edit->text();
        edit->setFocus();
        edit->selectAll();
        if (paste) {
            QApplication::clipboard()->setText(text);
            edit->paste();
        } else {
            typeText(edit, text);
        }
        after = edit->text();
        note = hint->isVisible() ? hint->text() : QString();
        dodajkontr->btnOk->click();
    });
    c.contractors->btnEdytujKontr->click();
    QVERIFY(!dodajkontr->isVisible());
    const QString column = edit->dataField();
    const QStringList row =
        c.fileRows(QStringLiteral("select ifnull(%1, '') from kontr where id = 1").arg(column));
    if (stored == before) {
        QCOMPARE(after, before);
        QCOMPARE(note, QStringLiteral("Tekst nie został wstawiony: nawet bez spacji, kresek i „PL” "
                                      "ma więcej niż %1 znaków.")
                           .arg(edit->normalizedLimit()));
    } else {
        QCOMPARE(after, text);
        QCOMPARE(note, QString());
    }
    QCOMPARE(row, QStringList{stored});
    QCOMPARE(edit->text(), stored);
}

QTEST_MAIN(ContractorDialogTest)
#include "ContractorDialogTest.moc"
