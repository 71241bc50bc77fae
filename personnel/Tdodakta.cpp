#include "personnel/Tdodakta.h"

#include "data/Dataset.h"
#include "data/Tdm.h"
#include "personnel/Tdodzatr.h"
#include "rules/CheckDigits.h"
#include "ui/CommandBar.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbMemo.h"
#include "ui/Fonts.h"
#include "ui/IdentifierBox.h"
#include "ui/ValidityHint.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

LazyForm<Tdodakta> dodakta;

namespace {

// The width of each of the three columns of fields on "Dane podstawowe".
constexpr int kColumnWidth = 217;
constexpr int kSpacing = 12;

const QString kBirthDate = QStringLiteral("DATAURODZ");

QWidget *newTab(QTabWidget *tabs, const QString &name, const QString &caption) {
    auto *tab = new QWidget(tabs);
    tab->setObjectName(name);
    tab->setAccessibleName(caption);
    tabs->addTab(tab, caption);
    return tab;
}

// A grid of labelled fields: each row of fields takes a line of labels and a line of boxes.
QGridLayout *fieldGrid(QWidget *tab) {
    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    grid->setHorizontalSpacing(kSpacing);
    grid->setVerticalSpacing(2);
    return grid;
}

} // namespace

Tdodakta::Tdodakta(QWidget *parent)
    : RecordDialog(QStringLiteral("dodakta"), QStringLiteral("Akta osobowe"), QSize(757, 510),
                   false, parent)
    , PageControl1(new QTabWidget(body()))
    , TabDanePodst(
          newTab(PageControl1, QStringLiteral("TabDanePodst"), QStringLiteral("Dane podstawowe")))
    , TabZatrudnienie(
          newTab(PageControl1, QStringLiteral("TabZatrudnienie"), QStringLiteral("Zatrudnienie")))
    , TabEdukacja(newTab(PageControl1, QStringLiteral("TabEdukacja"), QStringLiteral("Edukacja")))
    , TabWojsko(newTab(PageControl1, QStringLiteral("TabWojsko"), QStringLiteral("Wojsko")))
    , TabInne(newTab(PageControl1, QStringLiteral("TabInne"), QStringLiteral("Inne")))
    , PageControlEdukacja(new QTabWidget(TabEdukacja))
    , pickerDataUrodz(nullptr)
    , hintNip(nullptr)
    , hintPesel(nullptr)
    , memoWykszUzup(nullptr)
    , memoKursy(nullptr)
    , memoStudiaPod(nullptr)
    , DBGridZatr(nullptr)
    , btnDodajZatr(nullptr)
    , btnEdytujZatr(nullptr)
    , btnUsunZatr(nullptr) {
    setFont(fontOf(QStringLiteral("Tahoma"), 11, font()));
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("Akta osobowe"));
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(PageControl1);

    buildBasicTab();
    buildHistoryTab();
    buildEducationTab();
    buildMilitaryTab();
    buildOtherTab();
    PageControl1->setCurrentWidget(TabDanePodst);
}

DbEdit *Tdodakta::addEdit(QGridLayout *grid, int row, int col, const QString &column,
                          const QString &label, int limit, int span) {
    auto *edit = new DbEdit(grid->parentWidget());
    edit->setObjectName(QStringLiteral("edit") + column);
    grid->addWidget(addLabel(label, edit), row, col, 1, span);
    grid->addWidget(edit, row + 1, col, 1, span);
    if (limit > 0)
        edit->setLimit(limit);
    edit->bind(dm->dakta, column);
    m_edits.insert(column, edit);
    return edit;
}

void Tdodakta::buildBasicTab() {
    QGridLayout *grid = fieldGrid(TabDanePodst);
    addEdit(grid, 0, 0, QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Nazwisko, imię (imiona)"),
            0, 3);
    addEdit(grid, 2, 0, QStringLiteral("NAZWISKOROD"), QStringLiteral("Nazwisko rodowe"));
    addEdit(grid, 2, 1, QStringLiteral("IMIONARODZ"), QStringLiteral("Imiona rodziców"));
    addEdit(grid, 2, 2, QStringLiteral("NAZWISKORODMATKI"),
            QStringLiteral("Nazwisko rodowe matki"));
    // Made in the order of the form, which is the order of the Tab key.
    pickerDataUrodz = new DbDatePicker(TabDanePodst);
    pickerDataUrodz->setObjectName(QStringLiteral("pickerDataUrodz"));
    grid->addWidget(addLabel(QStringLiteral("Data urodzenia"), pickerDataUrodz), 4, 0);
    grid->addWidget(pickerDataUrodz, 5, 0);
    addEdit(grid, 4, 1, QStringLiteral("MIEJSCEURODZ"), QStringLiteral("Miejsce urodzenia"));
    addEdit(grid, 4, 2, QStringLiteral("OBYWATELSTWO"), QStringLiteral("Obywatelstwo"));
    DbEdit *nip = addEdit(grid, 6, 0, QStringLiteral("NIP"), QStringLiteral("NIP"));
    DbEdit *pesel = addEdit(grid, 6, 1, QStringLiteral("PESEL"), QStringLiteral("PESEL"));
    addEdit(grid, 6, 2, QStringLiteral("MIEJSCEZAMELD"), QStringLiteral("Miejsce zameldowania"));
    // The check digits only warn: a file with a wrong number can still be saved.
    hintNip = makeIdentifierBox(
        nip,
        [](const QString &text) {
            return text.trimmed().isEmpty() || CheckDigits::isValidNip(text)
                       ? QString()
                       : QStringLiteral("Błędna cyfra kontrolna NIP");
        },
        TabDanePodst);
    hintPesel = makeIdentifierBox(
        pesel, [this](const QString &text) { return peselProblem(text); }, TabDanePodst);
    connect(pickerDataUrodz, &DbDatePicker::dateTimeChanged, hintPesel, &ValidityHint::recheck);
    grid->addWidget(hintNip, 8, 0);
    grid->addWidget(hintPesel, 8, 1);
    addEdit(grid, 9, 0, QStringLiteral("TELEFON"), QStringLiteral("Telefon"));
    addEdit(grid, 9, 1, QStringLiteral("FAX"), QStringLiteral("Fax"));
    addEdit(grid, 9, 2, QStringLiteral("EMAIL"), QStringLiteral("Email"));
    addEdit(grid, 11, 0, QStringLiteral("SERIADOW"), QStringLiteral("Seria dowodu osobistego"));
    addEdit(grid, 11, 1, QStringLiteral("NRDOW"), QStringLiteral("Nr dowodu osobistego"));
    for (int col = 0; col < 3; ++col)
        grid->setColumnMinimumWidth(col, kColumnWidth);
    for (DbEdit *box : std::as_const(m_edits))
        box->setFixedWidth(kColumnWidth);
    pickerDataUrodz->setFixedWidth(kColumnWidth);
    edit(QStringLiteral("NAZWISKOIMIE"))->setFixedWidth(3 * kColumnWidth + 2 * kSpacing);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(13, 1);
}

// A PESEL with a wrong check digit or no real date of birth, or one whose date differs from the
// stored date of birth. The date is compared only where the file stores it.
QString Tdodakta::peselProblem(const QString &pesel) const {
    if (pesel.trimmed().isEmpty())
        return {};
    const QDate encoded = CheckDigits::peselBirthDate(pesel);
    if (!encoded.isValid())
        return QStringLiteral("Błędny numer PESEL");
    if (pickerDataUrodz->dataSource() && !pickerDataUrodz->isEmpty() &&
        pickerDataUrodz->date() != encoded)
        return QStringLiteral("PESEL nie zgadza się z datą urodzenia");
    return {};
}

// The history grid keeps the default grid editing: typing into cells, Insert, Down on the last
// row and Ctrl+Delete with a question.
void Tdodakta::buildHistoryTab() {
    auto *bar = new CommandBar(65, TabZatrudnienie);
    bar->setObjectName(QStringLiteral("barZatr"));
    btnDodajZatr = bar->addButton(QStringLiteral("btnDodajZatr"), QStringLiteral("Dodaj"),
                                  [this] { btnDodajZatrClick(); });
    btnEdytujZatr = bar->addButton(QStringLiteral("btnEdytujZatr"), QStringLiteral("Edytuj"),
                                   [this] { btnEdytujZatrClick(); });
    btnUsunZatr = bar->addButton(QStringLiteral("btnUsunZatr"), QStringLiteral("Usuń"),
                                 [this] { btnUsunZatrClick(); });
    DBGridZatr = new DbGrid(TabZatrudnienie);
    DBGridZatr->setObjectName(QStringLiteral("DBGridZatr"));
    DBGridZatr->setAccessibleName(QStringLiteral("Zatrudnienie"));
    DBGridZatr->setColumns({{QStringLiteral("PRACODAWCA"), QString(), 300},
                            {QStringLiteral("STANOWISKO"), QString(), 220},
                            {QStringLiteral("OD"), QString(), 100},
                            {QStringLiteral("DOZAT"), QStringLiteral("DO"), 100}});
    DBGridZatr->setEditing(true);
    DBGridZatr->setConfirmDelete(true);
    DBGridZatr->setDataSource(dm->dzatr);
    auto *layout = new QVBoxLayout(TabZatrudnienie);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(DBGridZatr, 1);
}

DbMemo *Tdodakta::addMemo(const QString &name, const QString &caption, const QString &column) {
    QWidget *tab = newTab(PageControlEdukacja, name, caption);
    auto *memo = new DbMemo(tab);
    memo->setObjectName(QStringLiteral("memo") + column);
    memo->setAccessibleName(caption);
    memo->bind(dm->dakta, column);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(memo);
    return memo;
}

void Tdodakta::buildEducationTab() {
    PageControlEdukacja->setObjectName(QStringLiteral("PageControlEdukacja"));
    PageControlEdukacja->setAccessibleName(QStringLiteral("Edukacja"));
    auto *layout = new QVBoxLayout(TabEdukacja);
    layout->addWidget(PageControlEdukacja);

    QWidget *school = newTab(PageControlEdukacja, QStringLiteral("TabWyksztalcenie"),
                             QStringLiteral("Wykształcenie"));
    QGridLayout *grid = fieldGrid(school);
    addEdit(grid, 0, 0, QStringLiteral("WYKSZTAUCENIE"), QStringLiteral("Wykształcenie"), 0, 2);
    addEdit(grid, 2, 0, QStringLiteral("NAZWASZKOLY"),
            QStringLiteral("Nazwa szkoły i rok jej ukończenia"), 0, 2);
    addEdit(grid, 4, 0, QStringLiteral("ZAWOD"), QStringLiteral("Zawód"));
    addEdit(grid, 4, 1, QStringLiteral("SPECJALNOSC"), QStringLiteral("Specjalność"));
    addEdit(grid, 6, 0, QStringLiteral("STOPIEN"), QStringLiteral("Stopień"));
    addEdit(grid, 6, 1, QStringLiteral("TYTUL"), QStringLiteral("Tytuł zawodowy - naukowy"));
    grid->setRowStretch(8, 1);

    memoWykszUzup =
        addMemo(QStringLiteral("TabWykszUzup"), QStringLiteral("Wykształcenie uzupełniające"),
                QStringLiteral("WYKSZTUZUP"));
    memoKursy =
        addMemo(QStringLiteral("TabKursy"), QStringLiteral("Kursy"), QStringLiteral("KURSY"));
    memoStudiaPod = addMemo(QStringLiteral("TabStudiaPod"), QStringLiteral("Studia podyplomowe"),
                            QStringLiteral("STUDIAPOD"));
    PageControlEdukacja->setCurrentWidget(school);
}

// The military boxes have limits of their own, not their columns' sizes.
void Tdodakta::buildMilitaryTab() {
    QGridLayout *grid = fieldGrid(TabWojsko);
    addEdit(grid, 0, 0, QStringLiteral("STOSUNEKDOWOJSKA"),
            QStringLiteral("Stosunek do powszechnego obowiązku obrony"), 255);
    addEdit(grid, 0, 1, QStringLiteral("STOPIENWOJ"), QStringLiteral("Stopień wojskowy"), 255);
    addEdit(grid, 2, 0, QStringLiteral("NUMSPECWOJ"),
            QStringLiteral("Numer specjalności wojskowej"), 100);
    addEdit(grid, 2, 1, QStringLiteral("WKU"), QStringLiteral("Przynależność ewidencyjna do WKU"),
            255);
    addEdit(grid, 4, 0, QStringLiteral("NRKSWOJ"), QStringLiteral("Numer książeczki wojskowej"),
            50);
    addEdit(grid, 4, 1, QStringLiteral("PRZYDZIALMOB"),
            QStringLiteral("Przydział mobilizacyjny do sił zbrojnych RP"), 255);
    grid->setRowStretch(6, 1);
}

void Tdodakta::buildOtherTab() {
    QGridLayout *grid = fieldGrid(TabInne);
    addEdit(grid, 0, 0, QStringLiteral("OSOBADOWYP"),
            QStringLiteral("Osoba, którą należy zawiadomić w razie wypadku"), 255);
    grid->setRowStretch(2, 1);
}

// The date of birth is stored where the file has a column for it. Without one the picker is
// bound to nothing: it stores nothing and keeps the last date it showed, today at first.
void Tdodakta::showEvent(QShowEvent *event) {
    if (!pickerDataUrodz->dataSource() && dm->qakta->isOpen() &&
        dm->qakta->fieldIndex(kBirthDate) >= 0) {
        pickerDataUrodz->bind(dm->dakta, kBirthDate);
        hintPesel->recheck();
    }
    RecordDialog::showEvent(event);
}

void Tdodakta::btnOkClick() {
    postAndClose(dm->qakta);
}

void Tdodakta::btnAnulujClick() {
    cancelAndClose(dm->qakta);
}

// A new file is stored before its first history entry, which takes the file's key: the data
// module links the history so.
void Tdodakta::btnDodajZatrClick() {
    dodzatr->openNew(dm->qzatr);
}

void Tdodakta::btnEdytujZatrClick() {
    dodzatr->openCurrent(dm->qzatr);
}

void Tdodakta::btnUsunZatrClick() {
    if (dm->qzatr->recordCount() > 0)
        dm->qzatr->remove();
}
