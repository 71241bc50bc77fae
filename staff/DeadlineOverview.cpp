#include "staff/DeadlineOverview.h"

#include "data/DbError.h"
#include "rules/PolishOrder.h"
#include "ui/Command.h"
#include "ui/CsvField.h"
#include "ui/FileDialog.h"
#include "ui/ScreenRoom.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kDay = QStringLiteral("dd.MM.yyyy");

// A cell that sorts by its sort key rather than by the text it shows: dates by date, names in
// Polish order, states by urgency.
class SortItem : public QTableWidgetItem {
public:
    SortItem(const QString &text, QVariant key)
        : QTableWidgetItem(text)
        , m_key(std::move(key)) {}

    bool operator<(const QTableWidgetItem &other) const override {
        const QVariant &theirs = static_cast<const SortItem &>(other).m_key;
        if (m_key.typeId() == QMetaType::QString)
            return PolishOrder::less(m_key.toString(), theirs.toString());
        if (m_key.typeId() == QMetaType::QDate) {
            // Undated deadlines come first.
            const QDate mine = m_key.toDate();
            const QDate other = theirs.toDate();
            return mine.isValid() != other.isValid() ? !mine.isValid() : mine < other;
        }
        return m_key.toInt() < theirs.toInt();
    }

private:
    QVariant m_key;
};

QString escaped(const QString &text) {
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

} // namespace

QString stateName(Deadlines::State state) {
    switch (state) {
    case Deadlines::State::Due:
        return QStringLiteral("po terminie");
    case Deadlines::State::Soon:
        return QStringLiteral("w ciągu 30 dni");
    case Deadlines::State::Check:
        return QStringLiteral("do sprawdzenia");
    case Deadlines::State::Fine:
        break;
    }
    return QStringLiteral("w terminie");
}

DeadlineOverview::DeadlineOverview(QList<DeadlineReader::Person> people, const QDate &today,
                                   QWidget *parent)
    : QDialog(parent)
    , comboFiltr(new QComboBox(this))
    , tableTerminy(new QTableWidget(this))
    , btnEksport(new QPushButton(QStringLiteral("Eksport CSV"), this))
    , btnDrukuj(new QPushButton(QStringLiteral("Drukuj"), this))
    , btnZamknij(new QPushButton(QStringLiteral("Zamknij"), this))
    , m_people(std::move(people))
    , m_today(today) {
    setObjectName(QStringLiteral("zestawienieTerminow"));
    setWindowTitle(QStringLiteral("Zestawienie terminów"));
    setAccessibleName(windowTitle());
    resize(900, 560);

    comboFiltr->setObjectName(QStringLiteral("comboFiltr"));
    comboFiltr->addItems({QStringLiteral("po terminie"), QStringLiteral("w ciągu 30 dni"),
                          QStringLiteral("wszystkie")});
    comboFiltr->setCurrentIndex(int(Filter::All));
    auto *label = new QLabel(QStringLiteral("Pokaż"), this);
    label->setBuddy(comboFiltr);
    comboFiltr->setAccessibleName(label->text());

    tableTerminy->setObjectName(QStringLiteral("tableTerminy"));
    tableTerminy->setAccessibleName(windowTitle());
    tableTerminy->setColumnCount(5);
    tableTerminy->setHorizontalHeaderLabels({QStringLiteral("Pracownik"),
                                             QStringLiteral("Stanowisko"), QStringLiteral("Termin"),
                                             QStringLiteral("Data"), QStringLiteral("Stan")});
    tableTerminy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableTerminy->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableTerminy->verticalHeader()->hide();
    // The deadline's text takes what room is left; the state is never cut, at any scale.
    QHeaderView *header = tableTerminy->horizontalHeader();
    header->setStretchLastSection(false);
    tableTerminy->setColumnWidth(0, 200);
    tableTerminy->setColumnWidth(1, 160);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    connect(tableTerminy, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        const QTableWidgetItem *item = tableTerminy->item(row, 0);
        if (!item || !openEmployee)
            return;
        const qint64 id = item->data(Qt::UserRole + 1).toLongLong();
        accept();
        openEmployee(id);
    });

    btnEksport->setObjectName(QStringLiteral("btnEksport"));
    btnDrukuj->setObjectName(QStringLiteral("btnDrukuj"));
    btnZamknij->setObjectName(QStringLiteral("btnZamknij"));
    for (QPushButton *button : {btnEksport, btnDrukuj, btnZamknij}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    connect(btnEksport, &QPushButton::clicked, this,
            [this] { Command::run([this] { btnEksportClick(); }); });
    connect(btnDrukuj, &QPushButton::clicked, this,
            [this] { Command::run([this] { btnDrukujClick(); }); });
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::accept);
    connect(comboFiltr, &QComboBox::currentIndexChanged, this, [this] { fill(); });

    chooseCsvFile = [this](const QString &suggested) {
        return FileDialog::saveFileName(this, QStringLiteral("Eksport CSV"), suggested,
                                        QStringLiteral("Pliki CSV (*.csv)"));
    };
    showPrintPreview = [this](QPrinter *printer, const Painter &paint) {
        QPrintPreviewDialog preview(printer, this);
        preview.setWindowTitle(QStringLiteral("Podgląd wydruku"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, paint);
        preview.exec();
    };

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(comboFiltr);
    top->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnEksport);
    buttons->addWidget(btnDrukuj);
    buttons->addStretch(1);
    buttons->addWidget(btnZamknij);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tableTerminy, 1);
    layout->addLayout(buttons);

    fill();
}

// On a small or scaled screen the overview takes what room there is, all of it in sight.
void DeadlineOverview::showEvent(QShowEvent *event) {
    fitAndCentreOnScreen(this);
    QDialog::showEvent(event);
}

void DeadlineOverview::setFilter(Filter filter) {
    comboFiltr->setCurrentIndex(int(filter));
}

QList<DeadlineOverview::Row> DeadlineOverview::rows() const {
    const auto filter = Filter(comboFiltr->currentIndex());
    QList<Row> result;
    for (const DeadlineReader::Person &person : m_people)
        for (const Deadlines::Deadline &deadline : person.deadlines) {
            const bool shown = filter == Filter::All ||
                               (filter == Filter::Due && deadline.state == Deadlines::State::Due) ||
                               (filter == Filter::Soon && deadline.state == Deadlines::State::Soon);
            if (shown)
                result.append({person.id, person.name, person.position, deadline});
        }
    std::stable_sort(result.begin(), result.end(), [](const Row &a, const Row &b) {
        return PolishOrder::less(a.person, b.person);
    });
    return result;
}

void DeadlineOverview::fill() {
    const QList<Row> shown = rows();
    tableTerminy->setSortingEnabled(false);
    tableTerminy->clearContents();
    tableTerminy->setRowCount(int(shown.size()));
    for (int row = 0; row < shown.size(); ++row) {
        const Row &line = shown[row];
        const Deadlines::Deadline &deadline = line.deadline;
        auto *person = new SortItem(line.person, line.person);
        person->setData(Qt::UserRole + 1, line.id);
        tableTerminy->setItem(row, 0, person);
        tableTerminy->setItem(row, 1, new SortItem(line.position, line.position));
        tableTerminy->setItem(row, 2, new SortItem(deadline.text, deadline.text));
        tableTerminy->setItem(row, 3, new SortItem(deadline.due.toString(kDay), deadline.due));
        auto *state = new SortItem(stateName(deadline.state), int(deadline.state));
        tableTerminy->setItem(row, 4, state);
        if (deadline.state != Deadlines::State::Fine) {
            const QColor colour = deadline.state == Deadlines::State::Due
                                      ? QColor(0xff, 0xc8, 0xc8)
                                      : QColor(0xff, 0xe4, 0xa8);
            for (int column = 0; column < tableTerminy->columnCount(); ++column)
                tableTerminy->item(row, column)->setBackground(colour);
        }
    }
    tableTerminy->setSortingEnabled(true);
}

QList<QStringList> DeadlineOverview::shownLines() const {
    QList<QStringList> lines;
    for (int row = 0; row < tableTerminy->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < tableTerminy->columnCount(); ++column) {
            const QTableWidgetItem *item = tableTerminy->item(row, column);
            cells << (item ? item->text() : QString());
        }
        lines << cells;
    }
    return lines;
}

QByteArray DeadlineOverview::csv() const {
    QString text = QStringLiteral("Pracownik;Stanowisko;Termin;Data;Stan\r\n");
    for (QStringList cells : shownLines()) {
        for (QString &cell : cells)
            cell = csvField(cell);
        text += cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString DeadlineOverview::html() const {
    QString page = QStringLiteral("<html><body style=\"font-family: sans-serif\">");
    page += QStringLiteral("<h2>Zestawienie terminów – %1</h2><p>Stan na dzień %2</p>")
                .arg(escaped(comboFiltr->currentText()), m_today.toString(kDay));
    page += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                           "width=\"100%\"><tr><th>Pracownik</th><th>Stanowisko</th>"
                           "<th>Termin</th><th>Data</th><th>Stan</th></tr>");
    for (const QStringList &cells : shownLines())
        page += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(escaped(cells[0]), escaped(cells[1]), escaped(cells[2]), escaped(cells[3]),
                         escaped(cells[4]));
    page += QStringLiteral("</table></body></html>");
    return page;
}

void DeadlineOverview::btnEksportClick() {
    const QString suggested =
        QStringLiteral("terminy-%1.csv").arg(m_today.toString(QStringLiteral("yyyy-MM-dd")));
    const QString path = chooseCsvFile(suggested);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv()) < 0 || !file.commit())
        throw DbError(
            QStringLiteral("Nie udało się zapisać pliku %1: %2").arg(path, file.errorString()));
}

// Without a page size of its own the document is printed with the page numbers at the foot.
void DeadlineOverview::btnDrukujClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Zestawienie terminów ") + m_today.toString(kDay));
    QTextDocument document;
    document.setHtml(html());
    showPrintPreview(&printer, [&document](QPrinter *target) { document.print(target); });
}
