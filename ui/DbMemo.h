#pragma once

#include <QPlainTextEdit>
#include <QPointer>

class DataSource;
class Dataset;

// A multi-line text editor bound to one text field: a fixed-pitch font, no word wrap, a
// right-margin line and an English context menu. Edit-begin and taking the value work as for
// DbEdit: typing while browsing begins an edit, the text is taken when the editor loses the
// focus and before the dataset posts.
class DbMemo : public QPlainTextEdit
{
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

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QMenu *createMenu();
    void showValue();
    bool beginEdit();

    QPointer<DataSource> m_source;
    QString m_field;
    int m_rightMargin = 80;
    bool m_dirty = false;
    bool m_showing = false;
};
