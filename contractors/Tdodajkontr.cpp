/*
 * Lets the user enter or change one contractor, working directly on the current record of
 * `qkontr`. The boxes are bound to its fields through `dkontr`, so nothing here copies values in
 * or out. The contractor page starts a transaction and puts the dataset into insert or edit mode
 * before it opens the dialog; the two buttons then post or cancel that record. The hints about
 * check digits only inform: the OK handler does not consult them.
 */
#include "contractors/Tdodajkontr.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "rules/CheckDigits.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/Fonts.h"
#include "ui/IdentifierBox.h"
#include "ui/ValidityHint.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

// The dialog itself could not be a plain global, because Qt needs its QApplication before any
// widget is built.
LazyForm<Tdodajkontr> dodajkontr;

namespace {

// The hint for a value that fails `isValid`; an empty box is not checked.
std::function<QString(const QString &)> hintFor(bool (*isValid)(const QString &),
                                                const QString &hint) {
    // Both values are captured by copy because the returned function outlives this call. An empty
    // result means no hint. A text of spaces alone counts as empty, but `isValid` is given the
    // text untrimmed.
    return [isValid, hint](const QString &text) {
        return text.trimmed().isEmpty() || isValid(text) ? QString() : hint;
    };
}

} // namespace

// The data module must exist before this runs, since the boxes are bound to `dm->dkontr` here. By
// default Tab follows the order in which widgets are created, which for these members is their
// order of declaration in the class, not the order of this list.
Tdodajkontr::Tdodajkontr(QWidget *parent)
    : RecordDialog(QStringLiteral("dodajkontr"), QStringLiteral("Dodaj kontrahenta"),
                   QSize(537, 465), false, parent)
    , PageControl1(new QTabWidget(body()))
    , TabSheet1(new QWidget(PageControl1))
    , TabSheet2(new QWidget(PageControl1))
    , editNazwa(new DbEdit(TabSheet1))
    , editUlica(new DbEdit(TabSheet1))
    , editKod(new DbEdit(TabSheet1))
    , editMiasto(new DbEdit(TabSheet1))
    , editNip(new DbEdit(TabSheet1))
    , editRegon(new DbEdit(TabSheet1))
    , editBank(new DbEdit(TabSheet1))
    , editNrRach(new DbEdit(TabSheet1))
    , editTelefon(new DbEdit(TabSheet1))
    , editFax(new DbEdit(TabSheet1))
    , editWww(new DbEdit(TabSheet1))
    , editEmail(new DbEdit(TabSheet1))
    , memoNotatki(new DbMemo(TabSheet2)) {
    // Set on the dialog so that children without a font of their own inherit it.
    setFont(fontOf(QStringLiteral("Tahoma"), 11, font()));

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("Kontrahent"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1->setAccessibleName(QStringLiteral("Dane kontrahenta"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet2->setAccessibleName(QStringLiteral("Notatki"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Dane kontrahenta"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Notatki"));
    auto *bodyLayout = new QVBoxLayout(body());
    bodyLayout->addWidget(PageControl1);

    struct Bound {
        DbEdit *edit;
        const char *name;
        const char *field;
    };
    // One row for each single-line box: the widget, its object name and its column. The NIP box is
    // bound to the column `NUP`, the same one the contractor list shows under the heading "NIP". A
    // wrong column here would put the user's text into another field of the record.
    const Bound bound[] = {
        {editNazwa, "editNazwa", "NAZWA"},
        {editUlica, "editUlica", "ULICA"},
        {editKod, "editKod", "KOD"},
        {editMiasto, "editMiasto", "MIASTO"},
        {editNip, "editNip", "NUP"},
        {editRegon, "editRegon", "REGON"},
        {editBank, "editBank", "BANK"},
        {editNrRach, "editNrRach", "NRRACH"},
        {editTelefon, "editTelefon", "TELEFON"},
        {editFax, "editFax", "FAX"},
        {editWww, "editWww", "WWW"},
        {editEmail, "editEmail", "EMAIL"},
    };
    for (const Bound &box : bound) {
        box.edit->setObjectName(QLatin1String(box.name));
        box.edit->bind(dm->dkontr, QLatin1String(box.field));
    }
    memoNotatki->setObjectName(QStringLiteral("memoNotatki"));
    memoNotatki->setAccessibleName(QStringLiteral("Notatki"));
    memoNotatki->bind(dm->dkontr, QStringLiteral("NOTATKI"));

    // Ties a box to its check and returns the hint widget, which still has to be placed in the
    // grid below.
    const auto hint = [this](DbEdit *edit, bool (*isValid)(const QString &), const QString &text) {
        return makeIdentifierBox(edit, hintFor(isValid, text), TabSheet1);
    };
    hintNip = hint(editNip, CheckDigits::isValidNip, QStringLiteral("Błędna cyfra kontrolna NIP"));
    hintRegon =
        hint(editRegon, CheckDigits::isValidRegon, QStringLiteral("Błędna cyfra kontrolna REGON"));
    hintNrRach = hint(editNrRach, CheckDigits::isValidNrb, QStringLiteral("Błędny numer rachunku"));

    // Two columns of equal width; the postal code sits narrow before the town.
    auto *grid = new QGridLayout(TabSheet1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The last four numbers are row, column, row span and column span, so `0, 0, 1, 2` fills row 0
    // across both columns. Labels and boxes take alternate rows.
    grid->addWidget(addLabel(QStringLiteral("Nazwa firmy"), editNazwa), 0, 0, 1, 2);
    grid->addWidget(editNazwa, 1, 0, 1, 2);
    grid->addWidget(addLabel(QStringLiteral("Ulica"), editUlica), 2, 0, 1, 2);
    grid->addWidget(editUlica, 3, 0, 1, 2);
    // A grid of its own, because a narrow first column in the outer grid would also squeeze the
    // NIP, bank and phone boxes. Only its column 1 stretches, so the town takes the width that the
    // postal code leaves.
    auto *town = new QGridLayout;
    town->setColumnStretch(1, 1);
    town->addWidget(addLabel(QStringLiteral("Kod"), editKod), 0, 0);
    town->addWidget(addLabel(QStringLiteral("Miejscowość"), editMiasto), 0, 1);
    town->addWidget(editKod, 1, 0);
    town->addWidget(editMiasto, 1, 1);
    editKod->setFixedWidth(80);
    // Covers rows 4 and 5 of the outer grid, one for the labels and one for the boxes, so the next
    // free row is 6.
    grid->addLayout(town, 4, 0, 2, 2);
    grid->addWidget(addLabel(QStringLiteral("NIP"), editNip), 6, 0);
    grid->addWidget(addLabel(QStringLiteral("Regon"), editRegon), 6, 1);
    grid->addWidget(editNip, 7, 0);
    grid->addWidget(editRegon, 7, 1);
    // Each hint sits in the cell right under its box: NIP is at row 7, column 0, and its hint at
    // row 8, column 0.
    grid->addWidget(hintNip, 8, 0);
    grid->addWidget(hintRegon, 8, 1);
    grid->addWidget(addLabel(QStringLiteral("Bank"), editBank), 9, 0);
    grid->addWidget(addLabel(QStringLiteral("Nr rachunku"), editNrRach), 9, 1);
    grid->addWidget(editBank, 10, 0);
    grid->addWidget(editNrRach, 10, 1);
    // Column 0 of this row stays empty, as the bank's name has no check.
    grid->addWidget(hintNrRach, 11, 1);
    grid->addWidget(addLabel(QStringLiteral("Telefon"), editTelefon), 12, 0);
    grid->addWidget(addLabel(QStringLiteral("Fax"), editFax), 12, 1);
    grid->addWidget(editTelefon, 13, 0);
    grid->addWidget(editFax, 13, 1);
    grid->addWidget(addLabel(QStringLiteral("Strona www"), editWww), 14, 0);
    grid->addWidget(addLabel(QStringLiteral("Email"), editEmail), 14, 1);
    grid->addWidget(editWww, 15, 0);
    grid->addWidget(editEmail, 15, 1);
    // Row 16 holds nothing and lies below the last boxes in row 15. It takes the spare height,
    // which would otherwise spread the rows apart.
    grid->setRowStretch(16, 1);

    auto *notes = new QVBoxLayout(TabSheet2);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->addWidget(memoNotatki);
}

// Each time it opens on the contractor data, with the firm's name ready for typing.
void Tdodajkontr::showEvent(QShowEvent *event) {
    // If the same dialog object is shown again, it would still be on the tab used last. The page
    // is switched before the focus is set because a box on a hidden page cannot take it.
    PageControl1->setCurrentWidget(TabSheet1);
    editNazwa->setFocus();
    RecordDialog::showEvent(event);
}

void Tdodajkontr::btnOkClick() {
    // Storing the record also concerns the contractor page: it listens to `qkontr` and then claims
    // the folder for a new contractor, or renames the mark of a renamed one.
    postAndClose(dm->qkontr);
}

void Tdodajkontr::btnAnulujClick() {
    // Drops what was typed into the bound record. While a new contractor is being entered the page
    // shows no folder; once the insert has ended, it follows the contractor that is current again.
    cancelAndClose(dm->qkontr);
}
