#pragma once

#include <QStyledItemDelegate>

// The in-place editor of a data-bound grid: a line edit that accepts at most the field's size
// and writes its text only when the user changed it, so merely opening and closing the editor
// does not begin an edit of the record. A message box or another window taking the focus does
// not end the edit: the editor stays open with what the user typed.
class DbGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

signals:
    void editorCreated(QWidget *editor) const;
};
