#pragma once

#include <QStyledItemDelegate>

// Draws check-box cells with the box placed by the column's alignment (centred columns
// get a centred box); other cells as usual. A cell too narrow for its text shows the
// whole text as its tooltip.
class GridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // True when the cell's text does not fit the cell drawn with `option`.
    bool IsTextCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
