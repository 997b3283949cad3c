#include "controls/ColsStrGrid.h"

#include "controls/MyStringGrid2.h"

namespace {

// Hides a widget for the scope and gives it back its visibility on every way out.
class HiddenScope {
public:
    explicit HiddenScope(QWidget *widget) : m_widget(widget), m_wasHidden(widget->isHidden())
    {
        m_widget->setVisible(false);
    }
    ~HiddenScope() { m_widget->setVisible(!m_wasHidden); }

private:
    QWidget *m_widget;
    bool m_wasHidden;
};

TAlignment ToAlignment(TDqfs_vt dqfs)
{
    switch (dqfs) {
    case dqfsRight:
        return taRightJustify;
    case dqfsCenter:
        return taCenter;
    case dqfsLeft:
        break;
    }
    return taLeftJustify;
}

} // namespace

void FillStrGrdCol(TCols_vt &cols, TMyStringGrid2 *grid)
{
    if (!grid)
        return;
    HiddenScope hidden(grid);
    grid->setColCount(2);
    grid->setColWidths(0, 51);
    grid->setCells(1, 0, QString());
    int n = 0;
    for (const TColInfo_vt &info : cols.ColInfos) {
        if (!info.takenByEntryGrid())
            continue;
        ++n;
        if (n >= grid->ColCount())
            grid->setColCount(n + 1);
        grid->setCells(n, 0, info.CxXsm);
        grid->setColWidths(n, info.Lk);
        grid->setColAlignments(n, ToAlignment(info.Dqfs));
    }
}

void SetColSortAndWidthFromStrGrd(TCols_vt &cols, TMyStringGrid2 *grid)
{
    if (!grid)
        return;
    for (int col = 0; col < grid->ColCount(); ++col) {
        const int index = cols.IndexOfCxXsm(grid->Cells(col, 0));
        if (index >= 0)
            cols.ColInfos[index].Lk = grid->ColWidths(col);
    }
}
