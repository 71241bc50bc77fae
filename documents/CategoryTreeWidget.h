#pragma once

#include <QTreeWidget>

// A category tree that tells a mouse click from other changes of its selection: `clicked` is
// emitted when a left click anywhere in the tree (a node, an expand button, empty space) has
// taken effect, never for a move with the keyboard. Dotted lines connect each node to its
// parent and its siblings, with a plus or minus box on every node that has children.
class CategoryTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTreeWidget(QWidget *parent = nullptr);

    // The tree's design width, 273 pixels, which a splitter beside it starts from.
    QSize sizeHint() const override;

signals:
    void mouseClicked();

protected:
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
