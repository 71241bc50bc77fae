#pragma once

#include <QTreeWidget>

// A category tree that tells a mouse click from other changes of its selection: `clicked` is
// emitted when a left click anywhere in the tree (a node, an expand button, empty space) has
// taken effect, never for a move with the keyboard.
class CategoryTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTreeWidget(QWidget *parent = nullptr);

    // The tree's design width, 273 pixels, which a splitter beside it starts from.
    QSize sizeHint() const override;

signals:
    void mouseClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
