#include "ui/DbGrid.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/Command.h"
#include "ui/DbGridDelegate.h"
#include "ui/RecordIndicator.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new DatasetModel(nullptr, this)) {
    setModel(m_model);
    auto *delegate = new DbGridDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &DbGridDelegate::editorCreated, this,
            [this](QWidget *editor) { m_editor = editor; });
    auto *indicator = new RecordIndicator(m_model, this);
    indicator->setObjectName(QStringLiteral("recordIndicator"));
    setVerticalHeader(indicator);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    fitRowHeight();
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followCursor();
    });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] { applyColumns(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (!m_applyingColumns && section < m_widths.size())
                    m_widths[section] = size;
            });
}

// Every row has the height of the cell font's line, so no row is ever measured.
void DbGrid::fitRowHeight() {
    const int rowHeight = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
}

void DbGrid::changeEvent(QEvent *event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
}

DataSource *DbGrid::dataSource() const {
    return m_model->dataSource();
}

Dataset *DbGrid::dataset() const {
    return m_model->dataset();
}

void DbGrid::setDataSource(DataSource *source) {
    discardEditor();
    m_model->setDataSource(source);
    watchDataset();
    if (source)
        source->addEditor(this, [this, source] {
            if (dataSource() == source)
                commitEditor();
        });
    followCursor();
}

// The current row and the record indicator follow the dataset, whoever moved it.
void DbGrid::watchDataset() {
    disconnect(m_cursorConnection);
    disconnect(m_stateConnection);
    disconnect(m_refreshStartConnection);
    disconnect(m_refreshEndConnection);
    Dataset *data = dataset();
    if (!data)
        return;
    // Rows read again in place leave the grid scrolled where the user left it.
    m_refreshStartConnection = connect(data, &Dataset::aboutToBeReset, this, [this, data] {
        m_keptScroll = data->isRefreshing()
                           ? QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())
                           : QPoint(-1, -1);
    });
    m_refreshEndConnection = connect(data, &Dataset::reset, this, [this] {
        if (m_keptScroll.y() < 0)
            return;
        updateGeometries();
        horizontalScrollBar()->setValue(m_keptScroll.x());
        verticalScrollBar()->setValue(m_keptScroll.y());
        m_keptScroll = QPoint(-1, -1);
    });
    m_cursorConnection = connect(data, &Dataset::currentChanged, this, [this] { followCursor(); });
    m_stateConnection = connect(data, &Dataset::stateChanged, this,
                                [this] { verticalHeader()->viewport()->update(); });
}

void DbGrid::setColumns(const QList<DbColumn> &columns) {
    m_widths.clear();
    for (const DbColumn &column : columns)
        m_widths.append(column.width);
    m_model->setColumns(columns);
}

void DbGrid::addColumn(const QString &field, const QString &title, int width,
                       Qt::Alignment titleAlignment) {
    m_widths.append(width);
    m_model->addColumn(field, title, width, titleAlignment);
}

void DbGrid::applyColumns() {
    m_applyingColumns = true;
    for (int column = 0; column < m_widths.size() && column < m_model->columnCount(); ++column)
        setColumnWidth(column, m_widths[column]);
    m_applyingColumns = false;
}

void DbGrid::setEditing(bool editing) {
    m_editing = editing;
    m_model->setEditable(editing);
    setEditTriggers(editing ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                            : QAbstractItemView::NoEditTriggers);
}

// Makes the view's current row the dataset's current record and shows it; `column` keeps the
// column the user went to, -1 the present one.
void DbGrid::followCursor(int column) {
    const Dataset *data = dataset();
    const int row = data ? data->currentRow() : -1;
    m_followingCursor = true;
    if (m_editor && currentIndex().row() != row)
        discardEditor();
    if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0) {
        if (column < 0)
            column = std::max(currentIndex().column(), 0);
        column = std::min(column, m_model->columnCount() - 1);
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    m_followingCursor = false;
    verticalHeader()->viewport()->update();
}

// Writes what the in-place editor holds into the pending record and closes it; a value the
// field cannot take throws, and the editor stays open with it.
void DbGrid::commitEditor() {
    if (!m_editor)
        return;
    auto *line = qobject_cast<QLineEdit *>(m_editor.data());
    if (line && line->isModified()) {
        m_model->writeCell(currentIndex(), line->text());
        line->setModified(false);
    }
    discardEditor();
}

void DbGrid::discardEditor() {
    if (m_editor)
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

void DbGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == m_editor)
        m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
}

// Moves the dataset to the row of `target` (the dataset posts what it leaves), then shows the
// row where the dataset came to rest in the column of `target`.
void DbGrid::moveTo(const QModelIndex &target) {
    Dataset *data = dataset();
    const int column = target.isValid() ? target.column() : -1;
    const bool moved = Command::runAside([&] {
        commitEditor();
        if (data && target.isValid() && target.row() != data->currentRow())
            data->moveTo(target.row());
    });
    followCursor(moved ? column : -1);
}

void DbGrid::keyPressEvent(QKeyEvent *event) {
    if (!handleKey(event))
        QTableView::keyPressEvent(event);
}

// The grid keys; false leaves the key to the table view (column moves, typing into a cell).
bool DbGrid::handleKey(QKeyEvent *event) {
    Dataset *data = dataset();
    if (!data || !data->isOpen())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        Command::run([&] { deleteCurrent(); });
        return true;
    }
    const bool lastRow = data->currentRow() == data->rowCount() - 1;
    if (m_editing && modifiers == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Escape:
            discardEditor();
            Command::run([&] { data->cancel(); });
            return true;
        case Qt::Key_Insert:
            Command::run([&] {
                commitEditor();
                data->insert();
            });
            return true;
        case Qt::Key_Down:
            if (!lastRow)
                break;
            // An appended record nobody has changed yet stays the only one.
            Command::run([&] {
                commitEditor();
                if (data->state() != Dataset::State::Inserting || data->isModified())
                    data->append();
            });
            return true;
        default:
            // Typing into an empty grid begins an insert, and the key goes into its first cell.
            if (data->rowCount() == 0 && !event->text().isEmpty() && event->text()[0].isPrint()) {
                if (Command::run([&] { data->edit(); }))
                    followCursor(0);
                return false;
            }
        }
    }
    CursorAction action;
    switch (key) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!(modifiers & Qt::ControlModifier))
            return false;
        action = key == Qt::Key_Home ? MoveHome : MoveEnd;
        break;
    default:
        return false;
    }
    const QModelIndex target = moveCursor(action, event->modifiers());
    if (target.isValid())
        moveTo(target);
    return true;
}

void DbGrid::deleteCurrent() {
    Dataset *data = dataset();
    if (!data || !data->isOpen() ||
        (data->recordCount() == 0 && data->state() != Dataset::State::Inserting))
        return;
    if (m_confirmDelete) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                        QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel,
                        this);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok)
            return;
    }
    discardEditor();
    if (m_remover)
        m_remover();
    else
        data->remove();
}

void DbGrid::mousePressEvent(QMouseEvent *event) {
    m_pressedOnCell = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    event->accept();
    setFocus(Qt::MouseFocusReason);
    // Below the rows nothing changes: the current record stays selected.
    if (!index.isValid() || !dataset() || event->button() != Qt::LeftButton)
        return;
    moveTo(index);
    m_pressedOnCell = currentIndex().row() == index.row();
}

void DbGrid::mouseMoveEvent(QMouseEvent *event) {
    // No drag selection: the current row is the dataset's cursor alone.
    event->accept();
}

void DbGrid::mouseReleaseEvent(QMouseEvent *event) {
    const bool clicked = m_pressedOnCell && event->button() == Qt::LeftButton &&
                         indexAt(event->position().toPoint()).isValid();
    m_pressedOnCell = false;
    event->accept();
    if (clicked)
        Command::runAside([this] { emit cellClicked(); });
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool onRow = index.isValid() && dataset();
    if (onRow) {
        moveTo(index);
        if (currentIndex().row() != index.row())
            return;
    }
    Command::run([this] { emit doubleClicked(); });
    if (onRow)
        Command::run([this] { emit rowDoubleClicked(); });
}

// Double clicks on the titles and on the record indicator belong to the grid as well.
bool DbGrid::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport()) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        Command::run([this] { emit doubleClicked(); });
    return QTableView::eventFilter(watched, event);
}

// When the current row is removed the view makes a neighbour current by itself; the dataset
// then sets its cursor and the grid follows it, so that move is no move of the user's.
void DbGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) {
    const QScopedValueRollback<bool> following(m_followingCursor, true);
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

// A change of the current cell that did not come through the grid keys (Tab past the last
// column, code calling setCurrentIndex) still moves the dataset.
void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    const Dataset *data = dataset();
    if (m_followingCursor || !current.isValid() || !data || current.row() == data->currentRow())
        return;
    // Queued: the selection model is still announcing the change. The move is made only if
    // nothing has moved the dataset or changed its state since.
    QMetaObject::invokeMethod(
        this,
        [this, current = QPersistentModelIndex(current), row = data->currentRow(),
         state = data->state()] {
            const Dataset *data = dataset();
            if (data && current.isValid() && currentIndex() == current &&
                data->currentRow() == row && data->state() == state)
                moveTo(current);
        },
        Qt::QueuedConnection);
}

bool DbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    if (!m_editing)
        return QTableView::edit(index, trigger, event);
    Dataset *data = dataset();
    if (!data || !index.isValid() || index.row() != data->currentRow() ||
        !(editTriggers() & trigger))
        return QTableView::edit(index, trigger, event);
    if (trigger == AnyKeyPressed && data->state() == Dataset::State::Browsing &&
        !Command::run([&] { data->edit(); }))
        return false;
    return QTableView::edit(index, trigger, event);
}
