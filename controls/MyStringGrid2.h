#pragma once

#include "controls/MyStringGrid.h"

#include <QList>

// Text alignment of a column's data cells.
enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// The entry grid of the document window: a string grid whose fixed column
// shows the row numbers, with a corner title, an alignment per column and a
// way to empty every data cell at once.
class TMyStringGrid2 : public TMyStringGrid {
    Q_OBJECT
public:
    explicit TMyStringGrid2(QWidget *parent = nullptr);

    // Indexes outside the columns read column 0 and are ignored when set.
    TAlignment ColAlignments(int ACol) const;
    void setColAlignments(int ACol, TAlignment alignment);

    // Title of the corner above the row numbers.
    QString XuHaoLieBiaoTi() const { return FXuHaoLieBiaoTi; }
    void setXuHaoLieBiaoTi(const QString &title);

    // Empties every data cell; the header row and the row numbers stay.
    void DelContent();

    QString CellDisplayText(int ACol, int ARow) const override;
    Qt::Alignment CellDisplayAlignment(int ACol, int ARow) const override;

protected:
    void ColCountChanged(int oldCount, int newCount) override;

private:
    QList<TAlignment> FColAligns;
    QString FXuHaoLieBiaoTi;
};
