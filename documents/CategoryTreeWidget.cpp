#include "documents/CategoryTreeWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int BoxSize = 9;

bool hasNextSibling(const QModelIndex &index) {
    return index.sibling(index.row() + 1, 0).isValid();
}

} // namespace

CategoryTreeWidget::CategoryTreeWidget(QWidget *parent)
    : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The selected node is highlighted only while the tree has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);
}

QSize CategoryTreeWidget::sizeHint() const {
    return {273, QTreeWidget::sizeHint().height()};
}

// Right to left: the node's own cell (its connector and box), then one cell per ancestor,
// holding a line down to that ancestor's next sibling.
void CategoryTreeWidget::drawBranches(QPainter *painter, const QRect &rect,
                                      const QModelIndex &index) const {
    painter->save();
    QPen dotted(palette().color(QPalette::Mid), 1);
    dotted.setDashPattern({1, 1});
    painter->setPen(dotted);
    const int step = indentation();
    QRect cell(rect.right() + 1 - step, rect.top(), step, rect.height());
    const int middleX = cell.left() + step / 2;
    const int middleY = cell.top() + cell.height() / 2;
    // The first node has nothing above it to join.
    const bool first = !index.parent().isValid() && index.row() == 0;
    painter->drawLine(middleX, first ? middleY : cell.top(), middleX,
                      hasNextSibling(index) ? cell.bottom() : middleY);
    painter->drawLine(middleX, middleY, cell.right(), middleY);
    if (model()->hasChildren(index)) {
        const QRect box(middleX - BoxSize / 2, middleY - BoxSize / 2, BoxSize, BoxSize);
        painter->setPen(palette().color(QPalette::Dark));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(box.left() + 2, middleY, box.right() - 2, middleY);
        if (!isExpanded(index))
            painter->drawLine(middleX, box.top() + 2, middleX, box.bottom() - 2);
        painter->setPen(dotted);
    }
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
        cell.translate(-step, 0);
        if (hasNextSibling(ancestor)) {
            const int x = cell.left() + step / 2;
            painter->drawLine(x, cell.top(), x, cell.bottom());
        }
    }
    painter->restore();
}

void CategoryTreeWidget::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
    // A click on the empty space below the nodes keeps the selected node, which the click
    // then filters by again.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CategoryTreeWidget::mouseReleaseEvent(QMouseEvent *event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        emit mouseClicked();
    }
}
