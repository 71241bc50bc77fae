#include "ui/DbGridDelegate.h"

#include "data/Dataset.h"
#include "ui/DatasetModel.h"

#include <QFocusEvent>
#include <QLineEdit>

QWidget *DbGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &index) const {
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setObjectName(QStringLiteral("cellEditor"));
    if (const auto *model = qobject_cast<const DatasetModel *>(index.model())) {
        const int field = model->fieldOf(index.column());
        const Dataset *data = model->dataset();
        if (data && field >= 0) {
            const Field &column = data->fields()[static_cast<size_t>(field)];
            if (column.kind == FieldKind::Text && column.size > 0)
                editor->setMaxLength(column.size);
            editor->setAccessibleName(model->headerData(index.column(), Qt::Horizontal).toString());
        }
    }
    emit editorCreated(editor);
    return editor;
}

void DbGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // Keep what the user is typing when the row repaints under the editor.
    if (!line->isModified())
        line->setText(index.data(Qt::EditRole).toString());
}

void DbGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const {
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (!line->isModified())
        return;
    if (model->setData(index, line->text(), Qt::EditRole))
        line->setModified(false);
}

bool DbGridDelegate::eventFilter(QObject *object, QEvent *event) {
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
