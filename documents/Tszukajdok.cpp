#include "documents/Tszukajdok.h"

#include "documents/ContentIndex.h"
#include "documents/PolishFold.h"
#include "ui/Command.h"
#include "ui/Fonts.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextCharFormat>
#include <QTextLayout>

#include <optional>

LazyForm<Tszukajdok> szukajdok;

// The finds as the list shows them: each document's name, and the words around the match
// worked out only when the list first asks for them, for the few rows it paints.
class SearchResultModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<ContentSearch::Result> &results() const { return m_results; }

    void setResults(std::vector<ContentSearch::Result> results, QStringList words) {
        beginResetModel();
        m_results = std::move(results);
        m_words = std::move(words);
        m_snippets.assign(m_results.size(), std::nullopt);
        endResetModel();
    }

    const ContentIndex::Snippet &snippet(int row) const {
        std::optional<ContentIndex::Snippet> &snippet = m_snippets[size_t(row)];
        if (!snippet)
            snippet = ContentIndex::snippetLine(m_results[size_t(row)].hit.text, m_words);
        return *snippet;
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_results.size());
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() ||
            (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return QVariant();
        return m_results[size_t(index.row())].hit.nazwa;
    }

private:
    std::vector<ContentSearch::Result> m_results;
    mutable std::vector<std::optional<ContentIndex::Snippet>> m_snippets;
    QStringList m_words;
};

namespace {

constexpr int listedResults = 50;
const QSize plainSize(536, 185);
const QSize listSize(536, 470);
// Space around an item's two lines.
constexpr int itemMargin = 4;

// Draws an item in two lines: the document's name, and below it the words around the match,
// the matched words in bold.
class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);

        const bool selected = option.state & QStyle::State_Selected;
        const QRect lines = option.rect.adjusted(itemMargin, itemMargin, -itemMargin, -itemMargin);
        painter->save();
        painter->setClipRect(option.rect);
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(lines, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());

        const ContentIndex::Snippet &snippet =
            static_cast<const SearchResultModel *>(index.model())->snippet(index.row());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QList<QTextLayout::FormatRange> marked;
        for (const auto &[start, length] : snippet.marked)
            marked.append({int(start), int(length), bold});
        QTextLayout layout(snippet.line, option.font);
        QTextOption oneLine;
        oneLine.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(oneLine);
        layout.setFormats(marked);
        layout.beginLayout();
        layout.createLine().setLineWidth(lines.width());
        layout.endLayout();
        // The words around the match are grey, and in the highlight's own text colour on the
        // selected item, where grey would hardly show.
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                 : QColor(Qt::gray));
        layout.draw(painter,
                    QPointF(lines.left(), lines.top() + QFontMetrics(option.font).lineSpacing()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return {option.rect.width(), 2 * QFontMetrics(option.font).lineSpacing() + 2 * itemMargin};
    }
};

} // namespace

Tszukajdok::Tszukajdok(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_model(new SearchResultModel(this)) {
    setObjectName(QStringLiteral("szukajdok"));
    setWindowTitle(QStringLiteral("Wyszukiwarka dokumentów"));
    setFixedSize(plainSize);
    QFont dialogFont = font();
    if (hasFontFamily(QStringLiteral("Tahoma")))
        dialogFont.setFamily(QStringLiteral("Tahoma"));
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    Label1 = new QLabel(QStringLiteral("Wpisz szukana frazę"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(64, 40);
    Label1->adjustSize();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(64, 64, 409, 21);
    Edit1->setAccessibleName(Label1->text());
    Label1->setBuddy(Edit1);

    AdvGlowButton2 = new QPushButton(QIcon(QStringLiteral(":/documents/icons/szukaj.svg")),
                                     QStringLiteral("Szukaj"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton2->setAccessibleName(AdvGlowButton2->text());
    AdvGlowButton2->setGeometry(200, 110, 129, 51);
    AdvGlowButton2->setIconSize(QSize(32, 32));
    AdvGlowButton2->setAutoDefault(false);
    AdvGlowButton2->setDefault(false);
    connect(AdvGlowButton2, &QPushButton::clicked, this,
            [this] { Command::run([this] { AdvGlowButton2Click(); }); });

    CheckBox1 = new QCheckBox(QStringLiteral("Szukaj także w treści dokumentów"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setAccessibleName(CheckBox1->text());
    CheckBox1->move(64, 88);
    CheckBox1->adjustSize();

    ListBox1 = new QListView(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("Znalezione dokumenty"));
    ListBox1->setGeometry(16, 172, 504, 262);
    ListBox1->setModel(m_model);
    ListBox1->setItemDelegate(new ResultDelegate(ListBox1));
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every item is two lines, the name and the words around the match, cut at the list's edge;
    // one item's size then serves for all.
    ListBox1->setUniformItemSizes(true);
    ListBox1->hide();
    connect(ListBox1, &QListView::activated, this, [this](const QModelIndex &index) {
        Command::run([this, row = index.row()] { openResult(row); });
    });

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAccessibleName(QStringLiteral("Stan indeksu treści"));
    Label2->setGeometry(16, 440, 504, 20);
    Label2->hide();

    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        Command::run([this, on] {
            showList(on);
            if (on)
                checkIndexes();
            refresh();
        });
    });
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        if (searchesContent())
            Command::run([this] { refresh(); });
    });

    setTabOrder(Edit1, AdvGlowButton2);
    setTabOrder(AdvGlowButton2, CheckBox1);
    setTabOrder(CheckBox1, ListBox1);
}

void Tszukajdok::AdvGlowButton2Click() {
    accept();
}

void Tszukajdok::setContentSearch(ContentSearch *search, Opener open) {
    m_search = search;
    m_open = std::move(open);
}

bool Tszukajdok::searchesContent() const {
    return CheckBox1->isChecked();
}

const std::vector<ContentSearch::Result> &Tszukajdok::results() const {
    return m_model->results();
}

void Tszukajdok::openResult(int row) {
    if (row >= 0 && row < m_model->rowCount() && m_open)
        m_open(results()[size_t(row)]);
}

void Tszukajdok::showList(bool on) {
    setFixedSize(on ? listSize : plainSize);
    ListBox1->setVisible(on);
    Label2->setVisible(on && !Label2->text().isEmpty());
    keepOnScreen();
}

// The dialog grows downwards when the list shows; on a short screen it moves up so that the
// whole list stays in sight.
void Tszukajdok::keepOnScreen() {
    const QScreen *where = screen();
    if (!where || !isVisible())
        return;
    const QRect available = where->availableGeometry();
    QRect frame = frameGeometry();
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    move(frame.topLeft());
}

void Tszukajdok::checkIndexes() {
    if (!m_search)
        return;
    m_search->checkIndexes();
    Label2->setText(m_search->notice());
    Label2->setVisible(searchesContent() && !Label2->text().isEmpty());
}

void Tszukajdok::refresh() {
    std::vector<ContentSearch::Result> results;
    if (m_search && searchesContent()) {
        results = m_search->find(Edit1->text(), listedResults, ContentSearch::Snippets::Later);
        // A damaged index found by this search is named as a missing one is.
        Label2->setText(m_search->notice());
        Label2->setVisible(!Label2->text().isEmpty());
    }
    m_model->setResults(std::move(results), searchWords(Edit1->text()));
    if (m_model->rowCount() > 0)
        ListBox1->setCurrentIndex(m_model->index(0, 0));
}

void Tszukajdok::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The list opens its own current item and passes the key on.
        if (searchesContent() && !ListBox1->hasFocus())
            Command::run([this] { openResult(ListBox1->currentIndex().row()); });
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The arrows move through the list while the text box keeps the focus.
        if (searchesContent() && !ListBox1->hasFocus()) {
            QApplication::sendEvent(ListBox1, event);
            return;
        }
        QDialog::keyPressEvent(event);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Tszukajdok::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
    if (searchesContent())
        Command::run([this] { checkIndexes(); });
    if (const QScreen *where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}
