#pragma once

#include "data/DataSource.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <vector>

class Dataset;

// A multi-line text editor bound to one text field: a fixed-pitch font, no word wrap, a
// right-margin line and an English context menu. Edit-begin and taking the value work as for
// DbEdit: typing while browsing begins an edit, the text is taken when the editor loses the
// focus and before the dataset posts.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const { return m_source; }
    QString dataField() const { return m_field; }

    // The column of the right-margin line (80 by default; 0 draws none).
    int rightMargin() const { return m_rightMargin; }
    void setRightMargin(int column);

    void takeValue();

    // The context menu: "Undo", "Redo", "Copy", "Cut", "Paste", "Select All".
    QMenu *createContextMenu();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void watchDataset();
    void showValue();
    void userEdited();
    int fieldIndex() const;

    QPointer<DataSource> m_source;
    QString m_field;
    std::vector<QMetaObject::Connection> m_connections;
    int m_rightMargin = 80;
    bool m_dirty = false;
    bool m_showing = false;
    bool m_beginning = false;
};
