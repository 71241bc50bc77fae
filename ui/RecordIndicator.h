#pragma once

#include <QHeaderView>

class DatasetModel;

// The narrow column at the left of a data-bound grid that marks the current record: a triangle
// while browsing, an I-beam while it is being edited, a star on a new record being inserted.
// Every row has the same height, so nothing is measured per row.
class RecordIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit RecordIndicator(DatasetModel *model, QWidget *parent = nullptr);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    DatasetModel *m_datasetModel;
};
