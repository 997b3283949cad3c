#include "controls/MyStringGrid2.h"

TMyStringGrid2::TMyStringGrid2(QWidget *parent) : TMyStringGrid(parent)
{
    FColAligns.resize(ColCount(), taLeftJustify);
}

TAlignment TMyStringGrid2::ColAlignments(int ACol) const
{
    if (ACol < 0 || ACol >= FColAligns.size())
        return FColAligns.value(0, taLeftJustify);
    return FColAligns.at(ACol);
}

void TMyStringGrid2::setColAlignments(int ACol, TAlignment alignment)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    FColAligns[ACol] = alignment;
    viewport()->update();
}

void TMyStringGrid2::setXuHaoLieBiaoTi(const QString &title)
{
    FXuHaoLieBiaoTi = title;
    UpdateCorner();
}

void TMyStringGrid2::DelContent()
{
    for (int row = 1; row < RowCount(); ++row) {
        for (int col = FixedCols(); col < ColCount(); ++col) {
            if (!Cells(col, row).isEmpty())
                setCells(col, row, QString());
        }
    }
}

QString TMyStringGrid2::CellDisplayText(int ACol, int ARow) const
{
    if (ACol == 0 && FixedCols() > 0)
        return ARow == 0 ? FXuHaoLieBiaoTi : QString::number(ARow);
    return TMyStringGrid::CellDisplayText(ACol, ARow);
}

Qt::Alignment TMyStringGrid2::CellDisplayAlignment(int ACol, int ARow) const
{
    if (ARow == 0 || ACol < FixedCols())
        return Qt::AlignCenter;
    switch (ColAlignments(ACol)) {
    case taCenter:
        return Qt::AlignCenter;
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void TMyStringGrid2::ColCountChanged(int oldCount, int newCount)
{
    TMyStringGrid::ColCountChanged(oldCount, newCount);
    // New columns start left-aligned until the column model says otherwise.
    FColAligns.resize(newCount, taLeftJustify);
}
