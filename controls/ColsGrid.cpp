#include "controls/ColsGrid.h"

#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"

#include <algorithm>

namespace {

constexpr int MaxListWidth = 400;

Qt::Alignment alignmentOf(TDqfs_vt dqfs)
{
    switch (dqfs) {
    case dqfsLeft:
        return Qt::AlignLeft;
    case dqfsRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignHCenter;
    }
}

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

} // namespace

void FillDbgrdCol(TCols_vt &cols, DataGrid *grid)
{
    if (!grid)
        return;
    QList<GridColumn> columns;
    for (TColInfo_vt &info : cols.ColInfos) {
        if (info.DbZdm.trimmed().isEmpty())
            continue; // a column that cannot be shown is left out, the rest still are
        if (info.Lk > MaxListWidth)
            info.Lk = MaxListWidth;
        GridColumn c;
        c.field = info.DbZdm;
        c.caption = info.CxXsm;
        c.width = qMax(0, info.Lk);
        c.visible = info.visibleInList();
        c.alignment = alignmentOf(info.Dqfs);
        c.checkBox = info.Sjlx == sjlxLj;
        columns.append(c);
    }
    grid->setColumns(columns);
    grid->setFrozenColumnCount(cols.SuoDinLieSu());
}

void FormatCds(const TCols_vt &cols, DataSetModel *model)
{
    if (!model)
        return;
    for (int field = 0; field < model->columnCount(); ++field) {
        const QString name = model->fieldName(field);
        const int i = cols.IndexOfDbZdm(name);
        if (i < 0)
            continue;
        const TColInfo_vt &info = cols.ColInfos.at(i);
        switch (info.Sjlx) {
        case sjlxXs:
            model->setDecimals(name, qMax(0, info.XSWS));
            break;
        case sjlxRq:
            model->setDateTimeFormat(name, QStringLiteral("yyyy-MM-dd"));
            break;
        case sjlxRqsj:
            model->setDateTimeFormat(name, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            break;
        default:
            break;
        }
    }
}

void SetColSortandWidthFromDbGrd(TCols_vt &cols, const DataGrid *grid)
{
    if (!grid)
        return;
    QStringList order;
    for (const GridColumn &c : grid->currentColumns()) {
        order.append(c.field);
        const int i = cols.IndexOfDbZdm(c.field);
        if (i >= 0)
            cols.ColInfos[i].Lk = c.width;
    }
    cols.SetSortFromStrLst(order);
}

void SetTitleSortMark(const TCols_vt &cols, DataGrid *grid)
{
    if (!grid)
        return;
    auto orderOf = [](const QString &value) {
        return value.toLower() == QLatin1String("asc") ? Qt::AscendingOrder : Qt::DescendingOrder;
    };
    QList<SortMark> marks;
    if (cols.SortType == MuiltFieldSort) {
        for (int i = 0; i < cols.SortFields.size(); ++i)
            marks.append({cols.SortFields.at(i), orderOf(cols.SortValues.value(i))});
    } else if (!cols.SortField.isEmpty()) {
        marks.append({cols.SortField, orderOf(cols.SortValue)});
    }
    grid->setSortMarks(marks);
}

void SetHeJiFooter(DataGrid *grid, const QStringList &sumFields, const QString &text)
{
    if (!grid)
        return;
    grid->clearFooters();
    bool textPlaced = false;
    QStringList wanted;
    for (const QString &f : sumFields)
        wanted.append(asciiLower(f));
    const QList<GridColumn> columns = grid->columns();
    for (int column : grid->visualColumns()) {
        const GridColumn &c = columns.at(column);
        if (wanted.contains(asciiLower(c.field))) {
            grid->setColumnFooter(column, GridFooter::sum());
        } else if (!textPlaced && c.visible) {
            grid->setColumnFooter(column, GridFooter::label(text, Qt::AlignHCenter));
            textPlaced = true;
        }
    }
    grid->setFooterVisible(true);
}
