#include "ui/RecordIndicator.h"

#include "data/Dataset.h"
#include "ui/DatasetModel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kWidth = 14;

void drawTriangle(QPainter *painter, const QRect &rect) {
    const QPointF centre = QRectF(rect).center();
    QPainterPath path;
    path.moveTo(centre.x() - 2.5, centre.y() - 4.5);
    path.lineTo(centre.x() + 2.5, centre.y());
    path.lineTo(centre.x() - 2.5, centre.y() + 4.5);
    path.closeSubpath();
    painter->fillPath(path, painter->pen().color());
}

void drawIBeam(QPainter *painter, const QRect &rect) {
    const QPoint centre = rect.center();
    const int half = std::min(5, rect.height() / 2 - 2);
    painter->drawLine(centre.x(), centre.y() - half, centre.x(), centre.y() + half);
    painter->drawLine(centre.x() - 2, centre.y() - half, centre.x() + 2, centre.y() - half);
    painter->drawLine(centre.x() - 2, centre.y() + half, centre.x() + 2, centre.y() + half);
}

void drawStar(QPainter *painter, const QRect &rect) {
    const QPointF centre = QRectF(rect).center();
    constexpr double arm = 3.5;
    painter->drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
    painter->drawLine(QPointF(centre.x() - arm * 0.6, centre.y() - arm * 0.8),
                      QPointF(centre.x() + arm * 0.6, centre.y() + arm * 0.8));
    painter->drawLine(QPointF(centre.x() - arm * 0.6, centre.y() + arm * 0.8),
                      QPointF(centre.x() + arm * 0.6, centre.y() - arm * 0.8));
}

} // namespace

RecordIndicator::RecordIndicator(DatasetModel *model, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
    , m_datasetModel(model) {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedWidth(kWidth);
}

QSize RecordIndicator::sizeHint() const {
    return {kWidth, QHeaderView::sizeHint().height()};
}

void RecordIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    // The header's own painting can leave the painter clipped to nothing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const Dataset *data = m_datasetModel->dataset();
    if (!data || logicalIndex != data->currentRow())
        return;
    painter->save();
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette().color(QPalette::ButtonText), 1.2));
    switch (data->state()) {
    case Dataset::State::Inserting:
        drawStar(painter, rect);
        break;
    case Dataset::State::Editing:
        drawIBeam(painter, rect);
        break;
    default:
        drawTriangle(painter, rect);
        break;
    }
    painter->restore();
}
