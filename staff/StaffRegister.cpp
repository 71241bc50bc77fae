#include "staff/StaffRegister.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Tdm.h"
#include "staff/Clock.h"
#include "staff/DeadlineOverview.h"
#include "staff/Tdodbad.h"
#include "staff/Tdodl4.h"
#include "staff/Tdodprac.h"
#include "staff/Tdodspoz.h"
#include "staff/Tdodurlop.h"
#include "ui/CommandBar.h"
#include "ui/DbGrid.h"
#include "ui/Fonts.h"
#include "ui/RecordUndo.h"
#include "ui/ShowMessage.h"
#include "ui/UndoBar.h"

#include <QColor>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

StaffRegister::StaffRegister(QWidget *page, QObject *parent)
    : QObject(parent)
    , DBGridPrac(new DbGrid(page))
    , PageControlWpisy(new QTabWidget(page))
    , TabSheetL4(nullptr)
    , TabSheetSpoz(nullptr)
    , TabSheetUrlop(nullptr)
    , TabSheetBad(nullptr)
    , DBGridL4(entryGrid(QStringLiteral("DBGridL4"),
                         {{QStringLiteral("DATAROZ"), QStringLiteral("Data rozpoczęcia"), 168},
                          {QStringLiteral("DATAZAK"), QStringLiteral("Data zakończenia"), 203}}))
    , DBGridSpoz(
          entryGrid(QStringLiteral("DBGridSpoz"), {{QStringLiteral("DATA"), QString(), 128},
                                                   {QStringLiteral("OPIS"), QString(), 243}}))
    , DBGridUrlop(entryGrid(QStringLiteral("DBGridUrlop"),
                            {{QStringLiteral("od"), QStringLiteral("Od"), 189},
                             {QStringLiteral("do"), QStringLiteral("Do"), 183}}))
    , DBGridBad(entryGrid(QStringLiteral("DBGridBad"),
                          {{QStringLiteral("RODZAJ"), QStringLiteral("Rodzaj"), 150},
                           {QStringLiteral("DATA"), QStringLiteral("Wykonano"), 95},
                           {QStringLiteral("WAZNEDO"), QStringLiteral("Ważne do"), 95},
                           {QStringLiteral("NUMER"), QStringLiteral("Numer"), 90}}))
    , undoBar(new UndoBar(page))
    , m_pracBar(new CommandBar(59, page))
    , m_page(page) {
    setObjectName(QStringLiteral("staffRegister"));

    DBGridPrac->setObjectName(QStringLiteral("DBGridPrac"));
    DBGridPrac->setAccessibleName(QStringLiteral("Pracownicy"));
    DBGridPrac->setFont(fontOf(QStringLiteral("Tahoma"), 13, DBGridPrac->font()));
    DBGridPrac->horizontalHeader()->setFont(
        fontOf(QStringLiteral("Tahoma"), 11, DBGridPrac->font()));
    DBGridPrac->setColumns(
        {{QStringLiteral("NAZWISKOIMIE"), QStringLiteral("NAZWISKO I IMIĘ"), 255},
         {QStringLiteral("forma"), QStringLiteral("STANOWISKO"), 355},
         {QStringLiteral("DATAZAT"), QStringLiteral("DATA ZATRUDNIENIA"), 133},
         {QStringLiteral("DATAKONCAUMOWY"), QStringLiteral("DATA KOŃCA UMOWY"), 133},
         {QStringLiteral("URLOP"), QString(), 64}});
    btnDodajPrac = m_pracBar->addButton(QStringLiteral("btnDodajPrac"), QStringLiteral("Dodaj"),
                                        [this] { btnDodajPracClick(); });
    btnEdytujPrac = m_pracBar->addButton(QStringLiteral("btnEdytujPrac"), QStringLiteral("Edytuj"),
                                         [this] { btnEdytujPracClick(); });
    btnUsunPrac = m_pracBar->addButton(QStringLiteral("btnUsunPrac"), QStringLiteral("Usuń"),
                                       [this] { btnUsunPracClick(); });
    btnTerminy =
        m_pracBar->addButton(QStringLiteral("btnTerminy"), QStringLiteral("Zestawienie\nterminów"),
                             [this] { btnTerminyClick(); });
    // A double click on an employee's row opens it as "Edytuj" does; one on a column divider
    // only fits the column.
    connect(DBGridPrac, &DbGrid::rowDoubleClicked, this, [this] { DBGridPracDblClick(); });

    PageControlWpisy->setObjectName(QStringLiteral("PageControlWpisy"));
    PageControlWpisy->setAccessibleName(QStringLiteral("Wpisy pracownika"));
    PageControlWpisy->setFixedWidth(401);
    PageControlWpisy->setTabPosition(QTabWidget::South);
    PageControlWpisy->setUsesScrollButtons(false);
    PageControlWpisy->setFont(fontOf(QStringLiteral("Arial"), 13, PageControlWpisy->font()));
    CommandBar *bar = nullptr;
    TabSheetL4 = entryTab(QStringLiteral("TabSheetL4"), QStringLiteral("L4"), DBGridL4, &bar);
    btnDodajL4 = bar->addButton(QStringLiteral("btnDodajL4"), QStringLiteral("Dodaj"),
                                [this] { btnDodajL4Click(); });
    btnEdytujL4 = bar->addButton(QStringLiteral("btnEdytujL4"), QStringLiteral("Edytuj"),
                                 [this] { btnEdytujL4Click(); });
    btnUsunL4 = bar->addButton(QStringLiteral("btnUsunL4"), QStringLiteral("Usuń"),
                               [this] { btnUsunL4Click(); });
    TabSheetSpoz =
        entryTab(QStringLiteral("TabSheetSpoz"), QStringLiteral("Spóźnienia"), DBGridSpoz, &bar);
    btnDodajSpoz = bar->addButton(QStringLiteral("btnDodajSpoz"), QStringLiteral("Dodaj"),
                                  [this] { btnDodajSpozClick(); });
    btnEdytujSpoz = bar->addButton(QStringLiteral("btnEdytujSpoz"), QStringLiteral("Edytuj"),
                                   [this] { btnEdytujSpozClick(); });
    btnUsunSpoz = bar->addButton(QStringLiteral("btnUsunSpoz"), QStringLiteral("Usuń"),
                                 [this] { btnUsunSpozClick(); });
    TabSheetUrlop =
        entryTab(QStringLiteral("TabSheetUrlop"), QStringLiteral("Urlopy"), DBGridUrlop, &bar);
    btnDodajUrlop = bar->addButton(QStringLiteral("btnDodajUrlop"), QStringLiteral("Dodaj"),
                                   [this] { btnDodajUrlopClick(); });
    btnEdytujUrlop = bar->addButton(QStringLiteral("btnEdytujUrlop"), QStringLiteral("Edytuj"),
                                    [this] { btnEdytujUrlopClick(); });
    btnUsunUrlop = bar->addButton(QStringLiteral("btnUsunUrlop"), QStringLiteral("Usuń"),
                                  [this] { btnUsunUrlopClick(); });
    TabSheetBad = entryTab(QStringLiteral("TabSheetBad"), QStringLiteral("Badania i szkolenia"),
                           DBGridBad, &bar);
    btnDodajBad = bar->addButton(QStringLiteral("btnDodajBad"), QStringLiteral("Dodaj"),
                                 [this] { btnDodajBadClick(); });
    btnEdytujBad = bar->addButton(QStringLiteral("btnEdytujBad"), QStringLiteral("Edytuj"),
                                  [this] { btnEdytujBadClick(); });
    btnUsunBad = bar->addButton(QStringLiteral("btnUsunBad"), QStringLiteral("Usuń"),
                                [this] { btnUsunBadClick(); });
    // The entries are made in the dialog, which offers the kinds and checks the dates.
    DBGridBad->setEditing(false);
    connect(DBGridBad, &DbGrid::rowDoubleClicked, this, [this] { btnEdytujBadClick(); });
    PageControlWpisy->setCurrentWidget(TabSheetUrlop);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(DBGridPrac, 1);
    left->addWidget(m_pracBar);
    auto *lists = new QHBoxLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    lists->addLayout(left, 1);
    lists->addWidget(PageControlWpisy);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(lists, 1);
    layout->addWidget(undoBar);

    DBGridPrac->setRemover([this] { removeEmployee(); });
    DBGridL4->setRemover([this] { removeL4(); });
    DBGridSpoz->setRemover([this] { removeSpoz(); });
    DBGridUrlop->setRemover([this] { removeUrlop(); });
    DBGridBad->setRemover([this] { removeBad(); });
    DBGridPrac->datasetModel()->setRowStyle(
        [this](int row, int role) { return employeeStyle(row, role); });

    page->installEventFilter(this);
    if (dm)
        bindData();
}

// Entry grids keep the default options: editing in place with the grid keys, and Ctrl+Delete
// asking first.
DbGrid *StaffRegister::entryGrid(const QString &name, const QList<DbColumn> &columns) {
    auto *grid = new DbGrid;
    grid->setObjectName(name);
    grid->setColumns(columns);
    grid->setEditing(true);
    grid->setConfirmDelete(true);
    return grid;
}

QWidget *StaffRegister::entryTab(const QString &name, const QString &caption, DbGrid *grid,
                                 CommandBar **bar) {
    auto *tab = new QWidget;
    tab->setObjectName(name);
    tab->setAccessibleName(caption);
    grid->setAccessibleName(caption);
    *bar = new CommandBar(64, tab);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(*bar);
    layout->addWidget(grid, 1);
    PageControlWpisy->addTab(tab, caption);
    return tab;
}

void StaffRegister::bindData() {
    DBGridPrac->setDataSource(dm->dprac);
    DBGridL4->setDataSource(dm->dl4);
    DBGridSpoz->setDataSource(dm->dspoz);
    DBGridUrlop->setDataSource(dm->durlop);
    DBGridBad->setDataSource(dm->dbad);
    // A post or a delete changes one employee's deadlines: the employee's own record, or their
    // sick leave or examination entry. Opening a list, and reading it again after another
    // workstation wrote it, may change anyone's.
    const std::pair<Dataset *, QString> keyed[] = {{dm->qprac, QStringLiteral("ID")},
                                                   {dm->ql4, QStringLiteral("IDP")},
                                                   {dm->qbad, QStringLiteral("IDP")}};
    for (const auto &[dataset, keyName] : keyed) {
        connect(dataset, &Dataset::stateChanged, this,
                [this, dataset = dataset, keyName = keyName](Dataset::State state) {
                    if (state == Dataset::State::Inserting || state == Dataset::State::Editing) {
                        m_editing.insert(dataset);
                    } else if (!m_editing.remove(dataset)) {
                        if (state == Dataset::State::Browsing)
                            deadlinesChanged();
                    } else if (const int key = dataset->fieldIndex(keyName); key >= 0) {
                        employeeChanged(dataset->fieldValue(key));
                    }
                });
        connect(dataset, &Dataset::rowAboutToBeRemoved, this,
                [this, dataset = dataset, keyName = keyName](int row) {
                    if (const int key = dataset->fieldIndex(keyName); key >= 0)
                        employeeChanged(dataset->value(row, key));
                });
        connect(dataset, &Dataset::reset, this, [this, dataset = dataset] {
            if (dataset->isRefreshing())
                deadlinesChanged();
        });
    }
    deadlinesChanged();
}

// Each showing of the page brings the colours up to date: everyone's on a new day, otherwise
// only the employees whose entries changed; the posts here and the lists read again after
// another workstation wrote them keep the rest current.
bool StaffRegister::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_page && event->type() == QEvent::Show)
        updateDeadlinesSoon();
    return QObject::eventFilter(watched, event);
}

void StaffRegister::deadlinesChanged() {
    m_allChanged = true;
    updateDeadlinesSoon();
}

void StaffRegister::employeeChanged(const QVariant &employee) {
    if (!employee.isNull())
        m_changed.insert(employee.toLongLong());
    updateDeadlinesSoon();
}

void StaffRegister::updateDeadlinesSoon() {
    if (m_deadlinesPending)
        return;
    m_deadlinesPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_deadlinesPending = false;
            if (!dm->qprac->isOpen())
                return;
            // Only the colours wait for the file (locked by another workstation, say): the
            // list keeps those it had until the next post or showing, and no message
            // interrupts the user.
            try {
                updateDeadlines();
            } catch (const DbError &error) {
                qWarning("%s", error.what());
            }
        },
        Qt::QueuedConnection);
}

void StaffRegister::updateDeadlines() {
    const QDate today = Clock::currentDate();
    if (m_allChanged || today != m_today) {
        refreshDeadlines();
        return;
    }
    const QSet<qint64> changed = std::exchange(m_changed, {});
    for (const qint64 employee : changed) {
        std::optional<DeadlineReader::Standing> standing =
            DeadlineReader::standingOf(dm->qprac->connection(), employee, today);
        if (standing)
            m_standings.insert(employee, std::move(*standing));
        else
            m_standings.remove(employee);
    }
    if (!changed.isEmpty())
        DBGridPrac->datasetModel()->rowStyleChanged();
}

void StaffRegister::refreshDeadlines() {
    m_today = Clock::currentDate();
    m_standings = DeadlineReader::standings(dm->qprac->connection(), m_today);
    m_allChanged = false;
    m_changed.clear();
    DBGridPrac->datasetModel()->rowStyleChanged();
}

QList<Deadlines::Deadline> StaffRegister::deadlinesOf(qint64 employee) const {
    const auto found = m_standings.constFind(employee);
    return found == m_standings.cend() ? QList<Deadlines::Deadline>()
                                       : Deadlines::deadlinesOf(found->employee, m_today);
}

QVariant StaffRegister::employeeStyle(int row, int role) const {
    const int id = dm->qprac->fieldIndex(QStringLiteral("ID"));
    if (id < 0 || m_standings.isEmpty())
        return {};
    const auto found = m_standings.constFind(dm->qprac->value(row, id).toLongLong());
    if (found == m_standings.cend() || found->state == Deadlines::State::Fine)
        return {};
    const bool due = found->state == Deadlines::State::Due;
    switch (role) {
    case Qt::BackgroundRole:
        return due ? QColor(0xff, 0xc8, 0xc8) : QColor(0xff, 0xe4, 0xa8);
    case Qt::ForegroundRole:
        return due ? QColor(0x8b, 0x00, 0x00) : QColor(0x6b, 0x45, 0x00);
    case Qt::ToolTipRole:
        return found->warnings(m_today);
    default:
        return {};
    }
}

void StaffRegister::btnDodajPracClick() {
    dm->qprac->connection()->startTransaction();
    dm->qprac->insert();
    dodprac->exec();
}

// On an empty list the edit begins a new employee, and the dialog opens on it.
void StaffRegister::btnEdytujPracClick() {
    dm->qprac->connection()->startTransaction();
    dm->qprac->edit();
    dodprac->exec();
}

void StaffRegister::btnUsunPracClick() {
    if (dm->qprac->recordCount() < 1) {
        showMessage(QStringLiteral("Wybierz pracownika"));
        return;
    }
    removeEmployee();
}

void StaffRegister::DBGridPracDblClick() {
    btnEdytujPracClick();
}

void StaffRegister::btnDodajL4Click() {
    dodl4->addEntry();
}

void StaffRegister::btnEdytujL4Click() {
    dodl4->editEntry();
}

void StaffRegister::btnUsunL4Click() {
    if (dm->ql4->recordCount() > 0)
        removeL4();
}

void StaffRegister::btnDodajSpozClick() {
    dodspoz->addEntry();
}

void StaffRegister::btnEdytujSpozClick() {
    dodspoz->editEntry();
}

void StaffRegister::btnUsunSpozClick() {
    if (dm->qspoz->recordCount() > 0)
        removeSpoz();
}

void StaffRegister::btnDodajBadClick() {
    dodbad->addEntry();
}

void StaffRegister::btnEdytujBadClick() {
    dodbad->editEntry();
}

void StaffRegister::btnUsunBadClick() {
    if (dm->qbad->recordCount() > 0)
        removeBad();
}

void StaffRegister::btnTerminyClick() {
    DeadlineOverview overview(DeadlineReader::read(dm->qprac->connection(), Clock::currentDate()),
                              Clock::currentDate(), PageControlWpisy->window());
    // A double-click on a row: that employee becomes current, with their examinations and
    // training in sight.
    overview.openEmployee = [this](qint64 employee) {
        Dataset *people = dm->qprac;
        const int key = people->field(QStringLiteral("ID"));
        for (int row = 0; row < people->recordCount(); ++row)
            if (people->value(row, key).toLongLong() == employee) {
                people->moveTo(row);
                PageControlWpisy->setCurrentWidget(TabSheetBad);
                return;
            }
    };
    overview.exec();
}

void StaffRegister::btnDodajUrlopClick() {
    dodurlop->addEntry();
}

void StaffRegister::btnEdytujUrlopClick() {
    dodurlop->editEntry();
}

void StaffRegister::btnUsunUrlopClick() {
    if (dm->qurlop->recordCount() > 0)
        removeUrlop();
}

namespace {

QString day(const QVariant &value) {
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy"))
                          : QStringLiteral("bez daty");
}

// What an entry is called on the undo bar: its kind and dates.
QString entryName(const QString &kind, Dataset *entries, const QString &from, const QString &to) {
    return QStringLiteral("%1 %2 – %3")
        .arg(kind, day(entries->fieldValue(from)), day(entries->fieldValue(to)));
}

} // namespace

void StaffRegister::removeEmployee() {
    QString name = dm->qprac->fieldValue(QStringLiteral("NAZWISKOIMIE")).toString();
    if (name.isEmpty())
        name = QStringLiteral("pracownik bez nazwiska");
    RecordUndo::removeCurrent(undoBar, dm->qprac, name);
}

void StaffRegister::removeL4() {
    RecordUndo::removeCurrent(undoBar, dm->ql4,
                              entryName(QStringLiteral("zwolnienie L4"), dm->ql4,
                                        QStringLiteral("DATAROZ"), QStringLiteral("DATAZAK")));
}

void StaffRegister::removeSpoz() {
    RecordUndo::removeCurrent(
        undoBar, dm->qspoz,
        QStringLiteral("spóźnienie %1").arg(day(dm->qspoz->fieldValue(QStringLiteral("DATA")))));
}

void StaffRegister::removeUrlop() {
    RecordUndo::removeCurrent(
        undoBar, dm->qurlop,
        entryName(QStringLiteral("urlop"), dm->qurlop, QStringLiteral("od"), QStringLiteral("do")));
}

void StaffRegister::removeBad() {
    const QString kind = dm->qbad->fieldValue(QStringLiteral("RODZAJ")).toString();
    RecordUndo::removeCurrent(
        undoBar, dm->qbad,
        QStringLiteral("%1 %2").arg(kind.isEmpty() ? QStringLiteral("wpis bez rodzaju") : kind,
                                    day(dm->qbad->fieldValue(QStringLiteral("DATA")))));
}
