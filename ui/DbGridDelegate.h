#pragma once

#include <QStyledItemDelegate>

// The in-place editor of a data-bound grid: a line edit that accepts at most the field's size
// and writes its text only when the user changed it, so merely opening and closing the editor
// does not begin an edit of the record.
class DbGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

signals:
    void editorCreated(QWidget *editor) const;
};
