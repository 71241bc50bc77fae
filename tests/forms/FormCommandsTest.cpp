#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "documents/DocumentLibrary.h"
#include "forms/FillQuestions.h"
#include "forms/RecordPicker.h"
#include "forms/RtfText.h"
#include "forms/Tdodfirma.h"
#include "staff/Clock.h"
#include "tests/common/BundledScript.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/RawSql.h"
#include "tests/common/TypeText.h"
#include "ui/Command.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/ValidityHint.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *documentList = R"sql(
CREATE TABLE dokumenty (id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(200),
                        patch VARCHAR(255));
)sql";

const char *staffRows = R"sql(
INSERT INTO akta (IDA, NAZWISKOIMIE, PESEL, MIEJSCEZAMELD)
  VALUES (1, 'Kowalski Jan', '85030712345', 'ul. Długa 1, 31-147 Kraków');
INSERT INTO pracownicy (ID, NAZWISKOIMIE, forma, IDAKTA)
  VALUES (1, 'Kowalski Jan', 'ślusarz', 1), (2, 'Zieliński Adam', 'magazynier', NULL);
INSERT INTO kontr (id, NAZWA, MIASTO) VALUES (1, 'Saldo', 'Warszawa'), (2, 'Omega', 'Łódź');
)sql";

const char *firmRow = R"sql(
INSERT INTO firma (ID, NAZWA, MIASTO, REPREZENTANT)
  VALUES (1, 'Żuraw s.c.', 'Łódź', 'Anna Nowak');
)sql";

QByteArray rtf(const QString &text) {
    return QByteArray::fromStdString(RtfText::escaped(text.toStdU32String()));
}

// A document as the build writes one, with the text around its fields.
QByteArray document(const QString &text) {
    return "{\\rtf1\\ansi\\ansicpg1250\\uc1\n\\pard " + rtf(text) + "\\par\n}\n";
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class FormCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsFollowTheCurrentDocument_data();
    void commandsFollowTheCurrentDocument();
    void contextMenuOffersTheClickedRow();
    void fill_data();
    void fill();
    void sameDayGetsANumber();
    void cancelledChoiceWritesNothing();
    void askedDates();
    void firmDetails();

private:
    QString dataPath(const QString &relative) const { return m_dir->filePath(relative); }
    // Makes the document of `id` the current one of its list; false when it is not listed.
    bool select(Dataset *documents, int id);
    // Answers the record picker: narrows it to `typed` and takes the first row left.
    void pickWhenAsked(const QString &typed, QStringList *offered = nullptr);
    // The local paths the stub opener was handed.
    QStringList opened() const;

    QTemporaryDir m_stub;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tdm> m_module;
    std::unique_ptr<QTabWidget> m_host;
    std::unique_ptr<DocumentLibrary> m_library;
    std::unique_ptr<Tdodfirma> m_firm;
};

void FormCommandsTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    Clock::setCurrentDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    // The desktop's opener stands in as a script that records what it was asked to open.
    const QString script = m_stub.filePath(QStringLiteral("xdg-open"));
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n");
    QFile::setPermissions(script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", m_stub.path().toLocal8Bit() + ':' + qgetenv("PATH"));
}

// A data folder with both document lists, their files, and the staff file with two employees (one
// with a personnel file) and two contractors; the firm's details are left to each test.
void FormCommandsTest::init() {
    QFile::remove(m_stub.filePath(QStringLiteral("xdg-open.log")));
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath(QStringLiteral("db"));
    QVERIFY(sqlExec(dataPath(QStringLiteral("db/varnel.db")),
                    QString::fromUtf8(documentList) +
                        QStringLiteral("INSERT INTO dokumenty VALUES (1, 'Umowa.rtf', 'Kadry\\'), "
                                       "(2, 'Regulamin.rtf', 'Kadry\\'), "
                                       "(3, 'Powierzenie.rtf', 'RODO\\'), "
                                       "(4, 'Brak pliku.rtf', 'Kadry\\'), "
                                       "(5, 'Próbna.rtf', 'Kadry\\');")));
    QVERIFY(sqlExec(dataPath(QStringLiteral("db/kompdinst.db")),
                    QString::fromUtf8(documentList) +
                        QStringLiteral("INSERT INTO dokumenty VALUES (1, 'Plan BHP.rtf', "
                                       "'BHP\\'), (2, 'Instrukcja.rtf', 'BHP\\');")));
    QVERIFY(sqlExec(dataPath(QStringLiteral("db/kadrel.db")),
                    bundledScript(QStringLiteral("kadrel.sql")) + QString::fromUtf8(staffRows)));
    writeFile(dataPath(QStringLiteral("druki/Kadry/Umowa.rtf")),
              document(QStringLiteral("Pracodawca: «Firma.Nazwa», pracownik: "
                                      "«Pracownik.NazwiskoImie», PESEL «Pracownik.Pesel», "
                                      "urodzony w «Pracownik.MiejsceUrodzenia»")));
    writeFile(dataPath(QStringLiteral("druki/Kadry/Próbna.rtf")),
              document(QStringLiteral("«Pracownik.NazwiskoImie», próba od «Umowa.ProbnyOd» do "
                                      "«Umowa.ProbnyDo», umowa z «Umowa.DataZawarcia»")));
    writeFile(dataPath(QStringLiteral("druki/Kadry/Regulamin.rtf")),
              document(QStringLiteral("Regulamin «bez pól» ........")));
    writeFile(dataPath(QStringLiteral("druki/RODO/Powierzenie.rtf")),
              document(QStringLiteral("«Firma.Nazwa» powierza «Kontrahent.Nazwa»")));
    writeFile(dataPath(QStringLiteral("dane/BHP/Plan BHP.rtf")),
              document(QStringLiteral("Plan «Firma.Nazwa», «Firma.Reprezentant»")));
    writeFile(dataPath(QStringLiteral("dane/BHP/Instrukcja.rtf")), document(QStringLiteral("x")));

    m_module = std::make_unique<Tdm>();
    dm = m_module.get();
    dm->setDatabaseFolder(m_dir->path());
    dm->qdok->open();
    dm->qkompdinst->open();
    m_host = std::make_unique<QTabWidget>();
    for (int i = 0; i < 6; ++i)
        m_host->addTab(new QWidget, QString::number(i));
    m_library = std::make_unique<DocumentLibrary>(
        m_host->widget(0), m_host->widget(5), [this](int page) { m_host->setCurrentIndex(page); });
    m_library->setProgramFolder(m_dir->path());
    m_firm = std::make_unique<Tdodfirma>(m_host.get());
    dodfirma = m_firm.get();
    m_host->resize(900, 600);
    m_host->show();
    QApplication::setActiveWindow(m_host.get());
}

void FormCommandsTest::cleanup() {
    m_firm.reset();
    dodfirma = nullptr;
    m_library.reset();
    m_host.reset();
    m_module.reset();
    dm = nullptr;
    m_dir.reset();
}

bool FormCommandsTest::select(Dataset *documents, int id) {
    const int field = documents->field(QStringLiteral("id"));
    for (int row = 0; row < documents->rowCount(); ++row) {
        if (documents->value(row, field).toInt() == id) {
            documents->moveTo(row);
            return true;
        }
    }
    return false;
}

void FormCommandsTest::pickWhenAsked(const QString &typed, QStringList *offered) {
    whenModal([typed, offered](QWidget *modal) {
        auto *picker = qobject_cast<RecordPicker *>(modal);
        QVERIFY(picker);
        if (offered) {
            for (int row = 0; row < picker->listWybor->count(); ++row)
                *offered << picker->listWybor->item(row)->text();
        }
        if (typed.isEmpty()) {
            picker->btnAnuluj->click();
            return;
        }
        typeText(picker->editSzukaj, typed);
        picker->btnOk->click();
    });
}

QStringList FormCommandsTest::opened() const {
    QStringList paths;
    for (const QByteArray &line :
         readAll(m_stub.filePath(QStringLiteral("xdg-open.log"))).split('\n'))
        if (!line.isEmpty())
            paths << QUrl(QString::fromUtf8(line)).toLocalFile();
    return paths;
}

void FormCommandsTest::commandsFollowTheCurrentDocument_data() {
    QTest::addColumn<bool>("instructions");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("fields of a person") << false << 1 << true;
    QTest::newRow("no fields, guillemets in its text") << false << 2 << false;
    QTest::newRow("fields of a contractor") << false << 3 << true;
    QTest::newRow("file missing") << false << 4 << false;
    QTest::newRow("instruction base: firm's fields") << true << 1 << true;
    QTest::newRow("instruction base: no fields") << true << 2 << false;
}

void FormCommandsTest::commandsFollowTheCurrentDocument() {
    QFETCH(bool, instructions);
    QFETCH(int, id);
    QFETCH(bool, enabled);
    Dataset *documents = instructions ? dm->qkompdinst : dm->qdok;
    QPushButton *button = instructions ? m_library->btnWypelnij8 : m_library->btnWypelnij1;
    QAction *action = instructions ? m_library->actWypelnij8 : m_library->actWypelnij1;
    QCOMPARE(button->text(), QStringLiteral("Wypełnij\ndanymi…"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Wypełnij danymi…"));
    // The whole caption shows, whatever the font.
    QVERIFY(button->width() >= button->sizeHint().width());
    QCOMPARE(action->text(), QStringLiteral("Wypełnij danymi…"));
    // From the other state, so that a list that never updates its command fails.
    QVERIFY(select(documents, enabled ? 2 : 1));
    QCOMPARE(button->isEnabled(), !enabled);
    QVERIFY(select(documents, id));
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(action->isEnabled(), enabled);
    // A command not offered says why.
    QCOMPARE(button->toolTip().contains(QStringLiteral("nie ma")), !enabled);
    // An empty list offers nothing.
    documents->reopen(QStringLiteral("select * from dokumenty where id < 0"));
    QVERIFY(!button->isEnabled());
    QVERIFY(!action->isEnabled());
}

// A right click makes the row under the mouse current and offers the command for it.
void FormCommandsTest::contextMenuOffersTheClickedRow() {
    m_host->setCurrentIndex(0);
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QVERIFY(select(dm->qdok, 2));
    DbGrid *grid = m_library->DBGrid1;
    QVERIFY(select(dm->qdok, 1));
    const int row = dm->qdok->currentRow();
    QVERIFY(select(dm->qdok, 2));
    const QPoint cell = grid->visualRect(grid->model()->index(row, 0)).center();
    emit grid->customContextMenuRequested(cell);
    QTRY_VERIFY(m_library->menuDBGrid1->isVisible());
    QCOMPARE(dm->qdok->currentRow(), row);
    QVERIFY(m_library->actWypelnij1->isEnabled());
    m_library->menuDBGrid1->close();
}

void FormCommandsTest::fill_data() {
    QTest::addColumn<bool>("instructions");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("withFirm");
    QTest::addColumn<QString>("typed"); // in the picker; none when no picker should come
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blankNamed"); // in the message; none when no message should come

    const QStringList people{
        QStringLiteral("Kowalski Jan (PESEL 85030712345) – pracownik, akta osobowe"),
        QStringLiteral("Zieliński Adam – pracownik")};
    QTest::newRow("employee with a personnel file")
        << false << 1 << true << QStringLiteral("Kowal") << people
        << QStringLiteral("Umowa – Kowalski Jan – 2026-12-17.rtf")
        << QStringLiteral("Pracodawca: Żuraw s.c., pracownik: Kowalski Jan, PESEL 85030712345, "
                          "urodzony w …………")
        << QStringLiteral("Brak danych dla pól: miejsce urodzenia. W dokumencie zostały kropki do "
                          "uzupełnienia ręcznie.");
    QTest::newRow("employee without one, typed without Polish letters, no firm details yet")
        << false << 1 << false << QStringLiteral("zielinski") << people
        << QStringLiteral("Umowa – Zieliński Adam – 2026-12-17.rtf")
        << QStringLiteral("Pracodawca: …………, pracownik: Zieliński Adam, PESEL …………, urodzony "
                          "w …………")
        << QStringLiteral(
               "Brak danych dla pól: nazwa firmy, PESEL, miejsce urodzenia. W dokumencie "
               "zostały kropki do uzupełnienia ręcznie.");
    QTest::newRow("contractor") << false << 3 << true << QStringLiteral("Omega")
                                << QStringList{QStringLiteral("Omega (Łódź)"),
                                               QStringLiteral("Saldo (Warszawa)")}
                                << QStringLiteral("Powierzenie – Omega – 2026-12-17.rtf")
                                << QStringLiteral("Żuraw s.c. powierza Omega") << QString();
    QTest::newRow("firm's fields only: nothing to choose")
        << true << 1 << true << QString() << QStringList()
        << QStringLiteral("Plan BHP – Żuraw s.c. – 2026-12-17.rtf")
        << QStringLiteral("Plan Żuraw s.c., Anna Nowak") << QString();
}

void FormCommandsTest::fill() {
    QFETCH(bool, instructions);
    QFETCH(int, id);
    QFETCH(bool, withFirm);
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(QString, blankNamed);
    if (withFirm)
        QVERIFY(sqlExec(dataPath(QStringLiteral("db/kadrel.db")), QString::fromUtf8(firmRow)));
    Dataset *documents = instructions ? dm->qkompdinst : dm->qdok;
    QVERIFY(select(documents, id));
    const QString source =
        dataPath((instructions ? QStringLiteral("dane/") : QStringLiteral("druki/")) +
                 documents->fieldValue(QStringLiteral("patch")).toString().replace(u'\\', u'/') +
                 documents->fieldValue(QStringLiteral("nazwa")).toString());
    const QByteArray before = readAll(source);

    QStringList shown;
    if (!typed.isEmpty())
        pickWhenAsked(typed, &shown);
    Seen message;
    if (!blankNamed.isEmpty())
        answerMessage(&message);
    (instructions ? m_library->btnWypelnij8 : m_library->btnWypelnij1)->click();

    QCOMPARE(shown, offered);
    QCOMPARE(message.text, blankNamed);
    const QString written = dataPath(QStringLiteral("wypelnione/") + fileName);
    QCOMPARE(QDir(dataPath(QStringLiteral("wypelnione"))).entryList(QDir::Files),
             QStringList{fileName});
    QCOMPARE(readAll(written), document(text));
    QCOMPARE(readAll(source), before);
    QTRY_COMPARE(opened(), QStringList{written});
}

// A second copy of the same form for the same person on the same day keeps the first one.
void FormCommandsTest::sameDayGetsANumber() {
    QVERIFY(select(dm->qdok, 3));
    Seen blank; // the firm's name: no details yet
    for (int i = 0; i < 2; ++i) {
        pickWhenAsked(QStringLiteral("Saldo"));
        answerMessage(&blank);
        m_library->btnWypelnij1->click();
    }
    QCOMPARE(QDir(dataPath(QStringLiteral("wypelnione"))).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Powierzenie – Saldo – 2026-12-17 (2).rtf"),
                          QStringLiteral("Powierzenie – Saldo – 2026-12-17.rtf")}));
    QTRY_COMPARE(opened().size(), 2);
    QVERIFY(opened()[1].endsWith(QStringLiteral(" (2).rtf")));
}

// The dates the records do not hold are asked, with what they suggest; a trial period longer than
// the law allows is refused with the dialog kept open; one left empty is dotted and named. The
// message comes before the document opens, never over the opener's own.
void FormCommandsTest::askedDates() {
    QVERIFY(sqlExec(dataPath(QStringLiteral("db/kadrel.db")), QString::fromUtf8(firmRow)));
    QVERIFY(select(dm->qdok, 5));
    pickWhenAsked(QStringLiteral("kowal"));
    QStringList proposed, shownAfterRefusal;
    Seen refusal, blank;
    int openedAtMessage = -1;
    whenModal([&](QWidget *modal) {
        auto *questions = qobject_cast<FillQuestions *>(modal);
        QVERIFY(questions);
        QCOMPARE(questions->objectName(), QStringLiteral("pytania"));
        QCOMPARE(questions->windowTitle(), QStringLiteral("Dane do dokumentu"));
        for (DbDatePicker *picker : questions->pickers)
            proposed << picker->objectName() + u'=' +
                            (picker->isEmpty() ? QString() : picker->text());
        questions->pickers[1]->setDateTime(QDateTime(QDate(2027, 3, 17), QTime(0, 0)));
        answerMessage(&refusal);
        questions->btnOk->click();
        if (questions->isVisible())
            shownAfterRefusal << QStringLiteral("open");
        questions->pickers[1]->setDateTime(QDateTime(QDate(2027, 3, 16), QTime(0, 0)));
        whenMessageBox([&](QMessageBox *box) {
            blank.text = box->text();
            openedAtMessage = int(opened().size());
            press(box, QMessageBox::Ok);
        });
        questions->btnOk->click();
    });
    m_library->btnWypelnij1->click();

    QCOMPARE(proposed, (QStringList{QStringLiteral("pickerUmowaProbnyOd=17.12.2026"),
                                    QStringLiteral("pickerUmowaProbnyDo=16.03.2027"),
                                    QStringLiteral("pickerUmowaDataZawarcia=")}));
    QCOMPARE(refusal.text,
             QStringLiteral("Okres próbny nie może przekraczać 3 miesięcy (art. 25 § 2 Kodeksu "
                            "pracy)."));
    QCOMPARE(shownAfterRefusal, QStringList{QStringLiteral("open")});
    QCOMPARE(blank.text, QStringLiteral("Brak danych dla pól: dzień zawarcia umowy. W dokumencie "
                                        "zostały kropki do uzupełnienia ręcznie."));
    QCOMPARE(openedAtMessage, 0);
    const QString written =
        dataPath(QStringLiteral("wypelnione/Próbna – Kowalski Jan – 2026-12-17.rtf"));
    QCOMPARE(readAll(written),
             document(QStringLiteral("Kowalski Jan, próba od 17.12.2026 do 16.03.2027, umowa z "
                                     "…………")));
    QTRY_COMPARE(opened(), QStringList{written});

    // "Anuluj" on the questions writes nothing.
    pickWhenAsked(QStringLiteral("kowal"));
    whenModal([](QWidget *modal) { qobject_cast<FillQuestions *>(modal)->btnAnuluj->click(); });
    m_library->btnWypelnij1->click();
    QCOMPARE(QDir(dataPath(QStringLiteral("wypelnione"))).entryList(QDir::Files).size(), 1);
}

void FormCommandsTest::cancelledChoiceWritesNothing() {
    QVERIFY(select(dm->qdok, 1));
    pickWhenAsked(QString());
    m_library->actWypelnij1->trigger();
    QVERIFY(!QFileInfo::exists(dataPath(QStringLiteral("wypelnione"))));
    QTest::qWait(200);
    QVERIFY(opened().isEmpty());
}

// The firm's one row is made by the first "Ok" and edited after; "Anuluj" keeps what was stored.
// A NIP whose check digit is wrong is only warned about.
void FormCommandsTest::firmDetails() {
    const QString staff = dataPath(QStringLiteral("db/kadrel.db"));
    const QString stored =
        QStringLiteral("select ID, NAZWA, MIASTO, NIP, REPREZENTANT from firma order by ID");
    bool hinted = false;
    whenModal([&hinted](QWidget *modal) {
        QCOMPARE(modal, dodfirma);
        QCOMPARE(dodfirma->windowTitle(), QStringLiteral("Dane firmy"));
        QVERIFY(dodfirma->editNazwa->text().isEmpty());
        typeText(dodfirma->editNazwa, QStringLiteral("Żuraw s.c."));
        typeText(dodfirma->editMiasto, QStringLiteral("Łódź"));
        typeText(dodfirma->editNip, QStringLiteral("526-025-02-75"));
        typeText(dodfirma->editReprezentant, QStringLiteral("Anna Nowak"));
        hinted = dodfirma->hintNip->isVisible() &&
                 dodfirma->hintNip->text() == QStringLiteral("Błędna cyfra kontrolna NIP");
        dodfirma->btnOk->click();
    });
    QVERIFY(Command::run([] { dodfirma->openFirm(); }));
    QVERIFY(hinted);
    QCOMPARE(sqlRows(staff, stored, QStringLiteral("-")),
             QStringList{QStringLiteral("1|Żuraw s.c.|Łódź|5260250275|Anna Nowak")});
    QCOMPARE(dm->Zkompd->transactionCount(), 0);

    // Changed elsewhere since: the dialog shows the stored row, and "Anuluj" leaves it.
    QVERIFY(sqlExec(staff, QStringLiteral("UPDATE firma SET MIASTO = 'Kraków'")));
    QString shownTown;
    whenModal([&shownTown](QWidget *) {
        shownTown = dodfirma->editMiasto->text();
        typeText(dodfirma->editNazwa, QStringLiteral(" zmiana"));
        dodfirma->btnAnuluj->click();
    });
    QVERIFY(Command::run([] { dodfirma->openFirm(); }));
    QCOMPARE(shownTown, QStringLiteral("Kraków"));
    QCOMPARE(sqlRows(staff, stored, QStringLiteral("-")),
             QStringList{QStringLiteral("1|Żuraw s.c.|Kraków|5260250275|Anna Nowak")});

    whenModal([](QWidget *) {
        dodfirma->editTelefon->setFocus();
        typeText(dodfirma->editTelefon, QStringLiteral("42 111 22 33"));
        dodfirma->btnOk->click();
    });
    QVERIFY(Command::run([] { dodfirma->openFirm(); }));
    QCOMPARE(sqlRows(staff, QStringLiteral("select count(*), TELEFON from firma"), QString()),
             QStringList{QStringLiteral("1|42 111 22 33")});
}

QTEST_MAIN(FormCommandsTest)
#include "FormCommandsTest.moc"
