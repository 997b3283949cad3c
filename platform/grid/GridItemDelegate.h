#pragma once

#include <QStyledItemDelegate>

// Draws check-box cells with the box placed by the column's alignment (centred columns
// get a centred box); other cells as usual.
class GridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
