/*
 * Builds the diary page and keeps its lists, month grid and year table in step with the data file.
 * Reading goes through m_reader, which bindData creates, so nothing may be read before that call.
 * readMonth stores the six weeks of the grid in m_monthEvents, and the day's list, the printout
 * and the CSV file are made from that copy, while the calendar export reads its own period afresh.
 * The entry commands work on one row of qterm, edited in the dodterm dialog or removed, and then
 * refresh the whole page. File choosers, the period dialog and the print preview are called
 * through replaceable function members.
 */
#include "diary/DiaryPage.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Tdm.h"
#include "diary/CalendarExport.h"
#include "diary/DiaryReader.h"
#include "diary/MonthReport.h"
#include "diary/MonthView.h"
#include "diary/Tdodterm.h"
#include "rules/Holidays.h"
#include "staff/Clock.h"
#include "ui/Command.h"
#include "ui/CommandBar.h"
#include "ui/FileDialog.h"
#include "ui/ShowMessage.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QLocale &polish() {
    static const QLocale locale(QLocale::Polish, QLocale::Poland);
    return locale;
}

// Uses the standalone form of the month's name, because Polish declines the name when it stands
// inside a full date.
QString monthCaption(const QDate &first) {
    return polish().standaloneMonthName(first.month()) + QLatin1Char(' ') +
           QString::number(first.year());
}

// Besides the visible heading, the text becomes the accessible name of the widget it belongs to,
// so a screen reader announces the same words.
QLabel *heading(const QString &text, QWidget *buddy, QWidget *parent) {
    auto *label = new QLabel(QStringLiteral("<b>%1</b>").arg(text), parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

// Item data role that holds the key of an own entry. Lines without it, such as absences, holidays
// and the "nothing here" texts, are refused by locateSelectedEntry.
constexpr int kEntryId = Qt::UserRole;

// Asks for the first and last day of the period to export.
bool askPeriod(QWidget *parent, QDate &from, QDate &to) {
    // Shows the proposed dates and writes the chosen ones back only on Ok. The order of the two
    // dates is not checked here; btnKalendarzClick does that, so it also holds when choosePeriod
    // is replaced.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("okresEksportu"));
    dialog.setWindowTitle(QStringLiteral("Eksport do kalendarza (.ics)"));
    auto *first = new QDateEdit(from, &dialog);
    auto *last = new QDateEdit(to, &dialog);
    first->setObjectName(QStringLiteral("dataOd"));
    last->setObjectName(QStringLiteral("dataDo"));
    for (QDateEdit *edit : {first, last}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Od"), first);
    form->addRow(QStringLiteral("Do"), last);
    form->addRow(buttons);
    first->setAccessibleName(QStringLiteral("Od"));
    last->setAccessibleName(QStringLiteral("Do"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    from = first->date();
    to = last->date();
    return true;
}

} // namespace

// Creates the widgets, sets the default choosers, connects the signals and lays everything out, in
// that order. No data is read here: the grid opens empty on the current month, and the lists fill
// on the first refresh or showMonth.
DiaryPage::DiaryPage(QWidget *page, QObject *parent)
    : QObject(parent)
    , monthView(new MonthView(page))
    , labelMiesiac(new QLabel(page))
    , labelUwaga(new QLabel(page))
    , labelLegenda(new QLabel(page))
    , listDzien(new QListWidget(page))
    , listTerminy(new QListWidget(page))
    , spinRok(new QSpinBox(page))
    , tableRok(new QTableWidget(0, 6, page))
    , m_bar(new CommandBar(64, page)) {
    setObjectName(QStringLiteral("diary"));
    btnDodaj = m_bar->addButton(QStringLiteral("btnDodajTerm"), QStringLiteral("Dodaj"),
                                [this] { btnDodajClick(); });
    btnEdytuj = m_bar->addButton(QStringLiteral("btnEdytujTerm"), QStringLiteral("Edytuj"),
                                 [this] { btnEdytujClick(); });
    btnUsun = m_bar->addButton(QStringLiteral("btnUsunTerm"), QStringLiteral("Usuń"),
                               [this] { btnUsunClick(); });
    m_bar->addStretch();
    btnDrukuj = m_bar->addButton(QStringLiteral("btnDrukujTerm"), QStringLiteral("Drukuj"),
                                 [this] { btnDrukujClick(); });
    btnEksport = m_bar->addButton(QStringLiteral("btnEksportTerm"), QStringLiteral("Eksport CSV"),
                                  [this] { btnEksportClick(); });
    btnKalendarz = m_bar->addButton(QStringLiteral("btnKalendarz"),
                                    QStringLiteral("Eksport do\nkalendarza (.ics)"),
                                    [this] { btnKalendarzClick(); });
    btnKalendarz->setAccessibleName(QStringLiteral("Eksport do kalendarza (.ics)"));

    chooseIcsFile = [page](const QString &suggested) {
        return FileDialog::saveFileName(page, QStringLiteral("Eksport do kalendarza (.ics)"),
                                        suggested, QStringLiteral("Kalendarz iCalendar (*.ics)"));
    };
    choosePeriod = [page](QDate &from, QDate &to) { return askPeriod(page, from, to); };
    chooseCsvFile = [page](const QString &suggested) {
        return FileDialog::saveFileName(page, QStringLiteral("Eksport CSV"), suggested,
                                        QStringLiteral("Pliki CSV (*.csv)"));
    };
    // The preview asks for its pages through paintRequested, possibly more than once, so `paint`
    // must be repeatable. exec() returns only when the dialog is closed, which lets the caller
    // pass a `paint` that refers to its own local objects.
    showPrintPreview = [page](QPrinter *printer, const Painter &paint) {
        QPrintPreviewDialog preview(printer, page);
        preview.setObjectName(QStringLiteral("podgladWydruku"));
        preview.setWindowTitle(QStringLiteral("Podgląd wydruku"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, page, paint);
        preview.exec();
    };

    monthView->setObjectName(QStringLiteral("monthView"));
    labelMiesiac->setObjectName(QStringLiteral("labelMiesiac"));
    labelUwaga->setObjectName(QStringLiteral("labelUwaga"));
    labelUwaga->setWordWrap(true);
    labelUwaga->hide();
    labelLegenda->setObjectName(QStringLiteral("labelLegenda"));
    labelLegenda->setAccessibleName(QStringLiteral("Oznaczenia"));
    labelLegenda->setWordWrap(true);
    labelLegenda->setText(QStringLiteral(
        "<b>L4</b> zwolnienie lekarskie &nbsp; <b>U</b> urlop &nbsp; <b>S</b> spóźnienie &nbsp; "
        "<b>B</b> badania i szkolenia: koniec ważności, badanie kontrolne &nbsp; "
        "<b>•</b> termin: koniec umowy, urodziny, wpis własny"));
    listDzien->setObjectName(QStringLiteral("listDzien"));
    listTerminy->setObjectName(QStringLiteral("listTerminy"));
    spinRok->setObjectName(QStringLiteral("spinRok"));
    // Set before valueChanged is connected: a new range can move the value and emit the signal,
    // and readYear would then run without a reader.
    spinRok->setRange(Holidays::kFirstYear, Holidays::kLastYear);
    tableRok->setObjectName(QStringLiteral("tableRok"));
    tableRok->setHorizontalHeaderLabels(
        {QStringLiteral("Pracownik"), QStringLiteral("Urlop (dni)"), QStringLiteral("Wykorzystano"),
         QStringLiteral("Pozostało (wyliczone)"), QStringLiteral("Pozostało (wpisane)"),
         QStringLiteral("L4 w roku")});
    tableRok->horizontalHeaderItem(5)->setToolTip(
        QStringLiteral("Dni zwolnienia lekarskiego w roku; pracodawca płaci za 33 dni, a od roku "
                       "następującego po roku, w którym pracownik skończył 50 lat, za 14 dni"));
    // This sets the mode of all columns, so the stretch of the name column has to come after it.
    tableRok->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableRok->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tableRok->verticalHeader()->hide();
    tableRok->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableRok->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A few employees stay in sight at any scale; the page scrolls rather than squeeze them.
    tableRok->setMinimumHeight(tableRok->horizontalHeader()->sizeHint().height() +
                               5 * tableRok->verticalHeader()->defaultSectionSize() +
                               2 * tableRok->frameWidth());

    const auto navigation = [this, page](const QString &name, const QString &caption,
                                         const QString &accessible, std::function<void()> move) {
        auto *button = new QPushButton(caption, page);
        button->setObjectName(name);
        button->setAccessibleName(accessible);
        button->setToolTip(accessible);
        // `move` is captured by copy, because the parameter is gone by the time the button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [move] { Command::run(move); });
        return button;
    };
    auto *previous = navigation(QStringLiteral("btnPoprzedni"), QStringLiteral("◀"),
                                QStringLiteral("Poprzedni miesiąc"),
                                [this] { showMonth(month().addMonths(-1)); });
    auto *next =
        navigation(QStringLiteral("btnNastepny"), QStringLiteral("▶"),
                   QStringLiteral("Następny miesiąc"), [this] { showMonth(month().addMonths(1)); });
    auto *today = navigation(QStringLiteral("btnDzis"), QStringLiteral("Dziś"),
                             QStringLiteral("Dziś"), [this] {
                                 showMonth(Clock::currentDate());
                                 monthView->selectDate(Clock::currentDate());
                             });
    QFont captionFont = labelMiesiac->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.4);
    labelMiesiac->setFont(captionFont);
    labelMiesiac->setAlignment(Qt::AlignCenter);

    connect(monthView, &MonthView::dateSelected, this, [this] { showDay(); });
    connect(spinRok, &QSpinBox::valueChanged, this,
            [this] { Command::run([this] { readYear(); }); });

    auto *navRow = new QHBoxLayout;
    navRow->addWidget(previous);
    navRow->addWidget(labelMiesiac, 1);
    navRow->addWidget(next);
    navRow->addWidget(today);
    auto *left = new QVBoxLayout;
    left->addLayout(navRow);
    left->addWidget(monthView, 1);
    left->addWidget(labelLegenda);
    left->addWidget(labelUwaga);
    auto *right = new QVBoxLayout;
    right->addWidget(heading(QStringLiteral("Wybrany dzień"), listDzien, page));
    right->addWidget(listDzien, 1);
    right->addWidget(heading(QStringLiteral("Najbliższe terminy"), listTerminy, page));
    right->addWidget(listTerminy, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(heading(QStringLiteral("Podsumowanie roku"), spinRok, page));
    yearRow->addWidget(spinRok);
    yearRow->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    // Below the bar the page scrolls, so that a small or scaled screen can still shrink it when
    // the ribbon opens.
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(6, 0, 6, 6);
    m_monthArea = new QWidget;
    m_monthArea->setObjectName(QStringLiteral("obszarMiesiaca"));
    // The grid and the lists were created as children of `page`; installing the layout makes them
    // children of this area, so that fitMonthToScreen can size them as one block.
    m_monthArea->setLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_monthArea, 3);
    body->addLayout(yearRow);
    body->addWidget(tableRok, 2);
    m_scroll = new QScrollArea(page);
    m_scroll->setObjectName(QStringLiteral("scrollTerminarz"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    // The viewport's height, not the page's, is the room there is for the month, so its resize
    // events are the ones to watch. eventFilter hands them to fitMonthToScreen, which needs the
    // content widget and its layout in place.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    tableRok->setAccessibleName(QStringLiteral("Podsumowanie roku"));
    monthView->setAccessibleName(QStringLiteral("Miesiąc"));
    {
        // The signal is blocked because valueChanged is already connected and would start readYear
        // while m_reader is still null.
        QSignalBlocker quiet(spinRok);
        spinRok->setValue(Clock::currentDate().year());
    }
    const QDate now = Clock::currentDate();
    monthView->setMonth(now, {}, now);
    labelMiesiac->setText(monthCaption(monthView->month()));

    // When the data module does not exist yet, whoever creates it has to call bindData before the
    // page is refreshed or moved to another month.
    if (dm)
        bindData();
}

// Defined here, where DiaryReader is a complete type: the header only declares it, and the
// unique_ptr needs the full class to delete it.
DiaryPage::~DiaryPage() = default;

// Only watches: the event is passed on to the base class, so the viewport still handles its own
// resize.
bool DiaryPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitMonthToScreen();
    return QObject::eventFilter(watched, event);
}

// Chooses between two layouts by comparing the visible height with the least the page needs. With
// a month of at least 500 and a rest of 250, a room of 600 is below 750, so the month gets all 600
// and the summary is reached by scrolling. A room of 400 leaves the month at 500, and a room of
// 900 lets both share the space by their stretch factors.
void DiaryPage::fitMonthToScreen() {
    QLayout *body = m_scroll->widget()->layout();
    const QMargins margins = body->contentsMargins();
    const int room = m_scroll->viewport()->height() - margins.top() - margins.bottom();
    // Measured on the area's layout and not on the area itself, whose minimum height is
    // overwritten by setFixedHeight below and would feed the last result back in.
    const int month = m_monthArea->layout()->minimumSize().height();
    // What the page needs below the month at the least: the year's summary.
    int rest = 0;
    // Each other item brings one gap with it. The year's row is a layout, so its widget() is null
    // and it is counted like the table.
    for (int i = 0; i < body->count(); ++i)
        if (body->itemAt(i)->widget() != m_monthArea)
            rest += body->spacing() + body->itemAt(i)->minimumSize().height();
    if (room < month + rest) {
        m_monthArea->setFixedHeight(std::max(room, month));
    } else {
        // Both limits have to be lifted, as setFixedHeight set the minimum and the maximum;
        // otherwise the month would keep the height of the small screen.
        m_monthArea->setMinimumHeight(0);
        m_monthArea->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// Needs `dm` to be set. The dataset, its source and the dialog form a chain: the dialog edits
// through dterm whatever row the commands have made current in qterm.
void DiaryPage::bindData() {
    m_reader = std::make_unique<DiaryReader>(dm->Zkompd);
    qterm = new Dataset(QStringLiteral("qterm"), dm->Zkompd, this);
    dterm = new DataSource(QStringLiteral("dterm"), qterm, this);
    auto *window = monthView->window();
    dodterm = new Tdodterm(dterm, window);
}

QDate DiaryPage::month() const {
    return monthView->month();
}

QDate DiaryPage::selectedDate() const {
    return monthView->selectedDate();
}

// The deadlines are forgotten first, so that the reads below fetch them anew. The commands call
// this after a change, because an own entry can stand both in the month and among the upcoming
// dates.
void DiaryPage::refresh() {
    m_reader->forgetDeadlines();
    readMonth();
    readUpcoming();
    readYear();
}

// Accepts any day of the wanted month and goes back to its first: for the 17th, 1 - 17 = -16 days.
// A month outside the covered years becomes the nearest one inside, so the arrow buttons simply
// stop at either end. The upcoming dates and the year's table do not depend on the month and are
// left alone.
void DiaryPage::showMonth(const QDate &first) {
    // The diary's months are those of the years the holiday list covers.
    const QDate start =
        std::clamp(first.addDays(1 - first.day()), QDate(Holidays::kFirstYear, 1, 1),
                   QDate(Holidays::kLastYear, 12, 1));
    // The grid moves before the read, because readMonth takes its month from it.
    monthView->setMonth(start, {}, Clock::currentDate());
    readMonth();
}

// Fills m_monthEvents for the month the grid is on and redraws what depends on it. The events also
// cover the days of the neighbouring months that the grid shows, so showDay can list those without
// another read.
void DiaryPage::readMonth() {
    const QDate first = monthView->month();
    labelMiesiac->setText(monthCaption(first));
    // The grid shows six weeks, so it reads from the Monday before the first to 42 days on.
    const QDate gridStart = first.addDays(1 - first.dayOfWeek());
    m_monthEvents = m_reader->read(gridStart, gridStart.addDays(41));
    monthView->setMonth(first, m_monthEvents, Clock::currentDate());
    if (m_reader->hasOwnEntries()) {
        labelUwaga->hide();
    } else {
        labelUwaga->setText(QStringLiteral(
            "Plik danych nie ma jeszcze tabeli terminarza, więc wpisy własne nie są pokazywane."));
        labelUwaga->show();
    }
    // The day's list is built from m_monthEvents, so it has to follow each new read even when the
    // selected day is the same.
    showDay();
}

void DiaryPage::readUpcoming() {
    const QDate today = Clock::currentDate();
    listTerminy->clear();
    // What is past its date or required comes first, however long ago it fell due.
    for (const DiaryEvent &event : m_reader->overdue(today))
        new QListWidgetItem(event.from.toString(QStringLiteral("dd.MM.yyyy")) +
                                QStringLiteral("  ") + event.describe(),
                            listTerminy);
    // The period starts today, yet a leave from the 8th to the 14th also covers the 10th; hence
    // the check on the start inside the loop.
    for (const DiaryEvent &event : m_reader->read(today, today.addDays(30))) {
        // What has begun before today is under way, not due.
        if (event.from < today)
            continue;
        auto *item = new QListWidgetItem(event.from.toString(QStringLiteral("dd.MM.yyyy")) +
                                             QStringLiteral("  ") + event.describe(),
                                         listTerminy);
        if (event.kind == DiaryEvent::Kind::Own)
            item->setData(kEntryId, event.id);
    }
    if (listTerminy->count() == 0)
        listTerminy->addItem(QStringLiteral("Nic w najbliższych 30 dniach."));
}

// Rebuilds the table for the year in spinRok. It runs both from refresh and from the spin box
// itself, and does not touch the month's data.
void DiaryPage::readYear() {
    const int year = spinRok->value();
    const QList<DiaryReader::YearRow> rows = m_reader->yearSummary(year);
    tableRok->setRowCount(static_cast<int>(rows.size()));
    // A missing value gives an empty cell, so that it can be told from a real 0.
    const auto number = [](const QVariant &value) {
        return value.isNull() || !value.isValid() ? QString() : QString::number(value.toInt());
    };
    for (int row = 0; row < rows.size(); ++row) {
        const DiaryReader::YearRow &line = rows[row];
        // The order must match the header labels set in the constructor; the sick leave has to
        // stay in column 5, which is fetched by number below.
        const QStringList cells = {
            line.person,
            number(line.entitlement),
            QString::number(line.leaveUsed),
            number(line.computedRemainder()),
            number(line.typedRemainder),
            QStringLiteral("%1 / %2").arg(line.sickDays).arg(line.sickPayDays)};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tableRok->setItem(row, column, item);
        }
        QTableWidgetItem *sick = tableRok->item(row, 5);
        // Red starts with the first day beyond the limit: 34 / 33 is red, 33 / 33 is not.
        if (line.sickDays > line.sickPayDays)
            sick->setForeground(QColor(0xc0, 0, 0));
        if (!line.birthDate.isValid()) {
            sick->setToolTip(QStringLiteral("Pracodawca płaci za %1 dni; brak daty urodzenia "
                                            "(pracownik bez akt osobowych z datą urodzenia "
                                            "lub numerem PESEL)")
                                 .arg(line.sickPayDays));
        } else {
            // Gives the calendar year of the 50th birthday: born in 1975, 1975 + 50 = 2025. The
            // limit changes only from the year after it.
            sick->setToolTip(QStringLiteral("Pracodawca płaci za %1 dni; 50. urodziny w roku %2")
                                 .arg(line.sickPayDays)
                                 .arg(line.birthDate.year() + 50));
        }
    }
}

// Lists the selected day from m_monthEvents without reading the file, so it is cheap enough to run
// on each click in the grid.
void DiaryPage::showDay() {
    const QDate day = monthView->selectedDate();
    listDzien->clear();
    // The grid of the first covered January can begin in the December before, and that of the last
    // December can end in the next January; for such days no holiday name is looked up.
    const QString holiday = Holidays::coversYear(day.year()) ? Holidays::nameOf(day) : QString();
    if (!holiday.isEmpty())
        listDzien->addItem(QStringLiteral("Święto: ") + holiday);
    for (const DiaryEvent &event : m_monthEvents) {
        if (!event.covers(day))
            continue;
        // The day is passed so that a leave says whether this very day falls in sick leave, and
        // not just that some of its days do.
        auto *item = new QListWidgetItem(event.describe(day), listDzien);
        // Only own entries carry their key, which is what makes a line open to editing and
        // deleting.
        if (event.kind == DiaryEvent::Kind::Own)
            item->setData(kEntryId, event.id);
    }
    listDzien->setAccessibleDescription(polish().toString(day, QLocale::LongFormat));
    // Added after the count, and without a key, so the commands treat this line as no entry.
    if (listDzien->count() == 0)
        listDzien->addItem(QStringLiteral("Brak wpisów w tym dniu."));
}

bool DiaryPage::requireOwnEntries() {
    if (m_reader->hasOwnEntries())
        return true;
    showMessage(QStringLiteral("Plik danych nie ma jeszcze tabeli terminarza"));
    return false;
}

// Reads the selected entry again by its key and does not rely on the list, which may be older than
// the file. On true, qterm stands on that row and the caller may edit or remove it; on false, the
// user has already been told why.
bool DiaryPage::locateSelectedEntry() {
    const QListWidgetItem *item = listDzien->currentItem();
    if (!item || !item->data(kEntryId).isValid()) {
        showMessage(QStringLiteral("Wybierz wpis własny z listy dnia"));
        return false;
    }
    const qint64 id = item->data(kEntryId).toLongLong();
    // The key is bound as each engine marks a parameter.
    Connection *connection = qterm->connection();
    connection->connect();
    qterm->reopen(QStringLiteral("select * from terminarz where ID = %1")
                      .arg(connection->driver()->parameter(1)),
                  {QString::number(id)});
    if (qterm->recordCount() < 1) {
        // The row has gone since the list was built, so the month is read again to drop it. This
        // clears listDzien and deletes `item`, which must not be used after this point.
        readMonth();
        showMessage(QStringLiteral("Tego wpisu już nie ma w pliku"));
        return false;
    }
    return true;
}

void DiaryPage::btnDodajClick() {
    if (!requireOwnEntries())
        return;
    // The key of a stored row is never null, so this opens an empty set that still has the table's
    // columns, enough to insert into without loading the other entries.
    qterm->reopen(QStringLiteral("select * from terminarz where ID is null"));
    qterm->connection()->startTransaction();
    qterm->insert();
    // The new entry starts on the day selected in the grid.
    qterm->setFieldValue(QStringLiteral("DATA"), monthView->selectedDate());
    const bool saved = dodterm->exec() == QDialog::Accepted;
    if (saved)
        refresh();
}

void DiaryPage::btnEdytujClick() {
    // The order matters: locateSelectedEntry queries the table, so it may run only once the table
    // is known to exist.
    if (!requireOwnEntries() || !locateSelectedEntry())
        return;
    qterm->connection()->startTransaction();
    qterm->edit();
    if (dodterm->exec() == QDialog::Accepted)
        refresh();
}

void DiaryPage::btnUsunClick() {
    if (!requireOwnEntries() || !locateSelectedEntry())
        return;
    // Removes the current row of qterm, which is the selected entry only because
    // locateSelectedEntry has just succeeded.
    qterm->remove();
    refresh();
}

// Prints the month from the events already on the page, without a new read.
void DiaryPage::btnDrukujClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Terminarz ") + monthCaption(month()));
    QTextDocument document;
    document.setHtml(MonthReport(month(), m_monthEvents).html());
    // `document` is captured by reference, so a replacement for showPrintPreview must finish all
    // calls of `paint` before it returns.
    showPrintPreview(&printer, [&document](QPrinter *target) { document.print(target); });
}

void DiaryPage::btnEksportClick() {
    const QString suggested =
        QStringLiteral("nieobecnosci-%1.csv").arg(month().toString(QStringLiteral("yyyy-MM")));
    const QString path = chooseCsvFile(suggested);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure at any of
    // the three steps leaves an existing file as it was. An empty path, meaning the user gave up,
    // never gets this far.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(MonthReport(month(), m_monthEvents).csv()) < 0 || !file.commit())
        throw DbError(
            QStringLiteral("Nie udało się zapisać pliku %1: %2").arg(path, file.errorString()));
}

// Three months from the first of the month shown, unless the user chooses another period.
void DiaryPage::btnKalendarzClick() {
    QDate from = month();
    // The last day is included: from 1 March, three months on is 1 June, and a day less gives 31
    // May.
    QDate to = from.addMonths(3).addDays(-1);
    if (!choosePeriod(from, to))
        return;
    // Equal dates pass and give a period of one day.
    if (to < from)
        throw DbError(QStringLiteral("Data zakończenia jest wcześniejsza niż data rozpoczęcia."));
    const QString suggested = QStringLiteral("terminy-%1-%2.ics")
                                  .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    const QString path = chooseIcsFile(suggested);
    if (path.isEmpty())
        return;
    // The file takes the deadlines as they are now, not as the diary last showed them.
    m_reader->forgetDeadlines();
    // Read for the chosen period, since m_monthEvents holds only the grid's six weeks. The content
    // is complete before the file is opened, so a failed read leaves no trace on the disk.
    const QByteArray calendar =
        CalendarExport::ics(m_reader->read(from, to), Clock::currentDateTime());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(calendar) < 0 || !file.commit())
        throw DbError(
            QStringLiteral("Nie udało się zapisać pliku %1: %2").arg(path, file.errorString()));
}
