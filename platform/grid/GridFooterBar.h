#pragma once

#include "platform/grid/GridColumn.h"

#include <QHash>
#include <QList>
#include <QWidget>

class GridColumnsModel;
class GridTableView;

// The footer row under a DataGrid's view: one cell per visible column, lined up with the
// view's columns (widths, moved columns, sideways scrolling, frozen columns). Cells show a
// fixed text or the exact sum of the column over the rows the view shows.
class GridFooterBar : public QWidget {
    Q_OBJECT
public:
    GridFooterBar(GridTableView *view, GridColumnsModel *model, QWidget *parent = nullptr);

    // Footers by the model's (logical) column; columns beyond the list have none.
    void setFooters(const QList<GridFooter> &footers);
    void setFooter(int column, const GridFooter &footer);
    GridFooter footer(int column) const;
    const QList<GridFooter> &footers() const { return m_footers; }
    // What the cell of a column shows.
    QString text(int column) const;
    // Where the cell of a column lies in this widget, before clipping at the frozen part;
    // empty for hidden or unknown columns.
    QRect cellRect(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void invalidate();
    int originX() const;
    Qt::Alignment alignmentOf(int column) const;

    GridTableView *m_view;
    GridColumnsModel *m_model;
    QList<GridFooter> m_footers;
    mutable QHash<int, QString> m_sums;
};
