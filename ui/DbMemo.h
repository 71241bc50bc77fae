#pragma once

#include "data/DataSource.h"

#include <QPlainTextEdit>

class FieldLink;

// A multi-line text editor bound to one text field: a fixed-pitch font, no word wrap, a
// right-margin line and a context menu of its own, in the language of the installed catalogues.
// Edit-begin and taking the value work as for DbEdit: typing while browsing begins an edit, the
// text is taken when the editor loses the focus and before the dataset posts.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &field);
    DataSource *dataSource() const;
    QString dataField() const;

    // The column of the right-margin line (80 by default; 0 draws none).
    int rightMargin() const { return m_rightMargin; }
    void setRightMargin(int column);

    void takeValue();

    // The context menu: "Undo", "Redo", "Copy", "Cut", "Paste", "Select All" (in Polish under
    // the program: "Cofnij", "Przywróć", "Kopiuj", "Wytnij", "Wklej", "Zaznacz wszystko").
    QMenu *createContextMenu();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void showText(const QString &text);

    FieldLink *m_link;
    int m_rightMargin = 80;
};
