#pragma once

#include "ui/DatasetModel.h"

#include <QPointer>
#include <QTableView>

#include <functional>

class DataSource;
class Dataset;

// A data-aware grid over one data source: whole-row selection, a title row, a record indicator
// at the left, resizable columns. The current row follows the dataset's cursor both ways. In the
// editing mode the grid keys work: typing edits the current cell, Esc cancels the pending
// change, leaving the row posts, Insert inserts, Down on the last row appends, Ctrl+Delete
// deletes (with or without a question). Every grid event runs inside the command wrapper.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);

    DataSource *dataSource() const;
    void setDataSource(DataSource *source);
    Dataset *dataset() const;
    DatasetModel *datasetModel() const { return m_model; }

    // The column list; widths and title alignments are applied to the grid.
    void setColumns(const QList<DbColumn> &columns);
    void addColumn(const QString &field, const QString &title = {}, int width = 64,
                   Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter);

    // Read-only (the default) or in-place editing with the grid keys.
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

    // Whether Ctrl+Delete asks "Delete record?" before deleting (the default: it asks).
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }
    // What Ctrl+Delete does once it may delete: the dataset's delete unless the page gives its
    // own (one that offers to undo it).
    void setRemover(std::function<void()> remover) { m_remover = std::move(remover); }

signals:
    // A mouse click on a data cell moved the cursor to its row (not a click on the titles or
    // the record indicator, not a keyboard move).
    void cellClicked();
    // A double click anywhere in the grid: on a row (after the cursor moved to it), on the
    // titles, on the record indicator or on the empty area below the rows.
    void doubleClicked();
    // A double click on a data cell, after the cursor moved to its row: not on the titles or
    // their dividers, the record indicator or the empty area.
    void rowDoubleClicked();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool handleKey(QKeyEvent *event);
    void moveTo(const QModelIndex &target);
    void commitEditor();
    void discardEditor();
    void applyColumns();
    void fitRowHeight();
    void followCursor(int column = -1);
    void deleteCurrent();
    void watchDataset();

    DatasetModel *m_model;
    QPointer<QWidget> m_editor;
    QList<int> m_widths; // of the defined columns, as the user left them
    QMetaObject::Connection m_cursorConnection;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_refreshStartConnection;
    QMetaObject::Connection m_refreshEndConnection;
    QPoint m_keptScroll{-1, -1}; // while the dataset reads its rows again
    std::function<void()> m_remover;
    bool m_editing = false;
    bool m_confirmDelete = true;
    bool m_followingCursor = false;
    bool m_applyingColumns = false;
    bool m_pressedOnCell = false;
};
