#include "platform/report/ReportSheetGrid.h"

#include "platform/dataset/Decimal.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportValue.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr double snap = 1.0; // mm: edges closer than this are one edge

QList<double> mergedEdges(QList<double> edges)
{
    std::sort(edges.begin(), edges.end());
    QList<double> result;
    for (double e : edges)
        if (result.isEmpty() || e - result.last() > snap)
            result.append(e);
    return result;
}

int nearestEdge(const QList<double> &edges, double value)
{
    const auto it = std::lower_bound(edges.begin(), edges.end(), value);
    int index = int(it - edges.begin());
    if (index >= edges.size())
        index = int(edges.size()) - 1;
    if (index > 0 && qAbs(edges.at(index - 1) - value) < qAbs(edges.at(index) - value))
        --index;
    return index;
}

} // namespace

QString ReportSheetGrid::numberText(const QVariant &number)
{
    return ReportValue::toText(number);
}

QString ReportSheetGrid::excelNumberFormat(const QString &format, const QVariant &number)
{
    if (format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#')))
        return format;
    if (ReportValue::kindOf(number) == ReportValue::Kind::Integer)
        return QStringLiteral("0");
    if (ReportValue::kindOf(number) == ReportValue::Kind::Decimal) {
        // Keep the shown decimals: "12.5" from a 4-decimal field shows as 12.5.
        const QString text = ReportValue::toText(number);
        const int dot = text.indexOf(QLatin1Char('.'));
        return dot < 0 ? QStringLiteral("0")
                       : QStringLiteral("0.") + QString(text.size() - dot - 1, QLatin1Char('0'));
    }
    return QStringLiteral("General");
}

ReportSheetGrid ReportSheetGrid::build(const RenderedDocument &doc)
{
    ReportSheetGrid grid;
    struct Placed {
        const RenderedItem *item;
        QRectF rect; // stacked coordinates
    };
    QList<Placed> texts, lines;
    QList<double> xs, ys;
    double offset = 0;
    for (const RenderedPage &page : doc.pages) {
        for (const RenderedItem &item : page.items) {
            if (item.kind == RenderedItem::Kind::Text) {
                const QRectF r = item.rect.translated(0, offset);
                texts.append({&item, r});
                xs << r.left() << r.right();
                ys << r.top() << r.bottom();
            } else if (item.kind == RenderedItem::Kind::Line) {
                lines.append(
                    {&item, QRectF(item.line.p1(), item.line.p2()).normalized().translated(0, offset)});
            }
        }
        offset += page.size.height();
    }
    if (texts.isEmpty())
        return grid;
    const QList<double> colEdges = mergedEdges(xs);
    const QList<double> rowEdges = mergedEdges(ys);
    for (int i = 1; i < colEdges.size(); ++i)
        grid.columnWidths.append(colEdges.at(i) - colEdges.at(i - 1));
    for (int i = 1; i < rowEdges.size(); ++i)
        grid.rowHeights.append(rowEdges.at(i) - rowEdges.at(i - 1));
    const int columns = int(grid.columnWidths.size()), rows = int(grid.rowHeights.size());
    if (columns == 0 || rows == 0)
        return grid;

    QHash<quint64, int> byCell; // (row << 32 | column) -> index in cells
    auto key = [](int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); };
    auto cellAt = [&](int r, int c) -> ReportSheetCell & {
        const quint64 k = key(r, c);
        auto it = byCell.constFind(k);
        if (it == byCell.constEnd()) {
            ReportSheetCell cell;
            cell.row = r;
            cell.column = c;
            grid.cells.append(cell);
            it = byCell.insert(k, int(grid.cells.size()) - 1);
        }
        return grid.cells[*it];
    };
    QList<QList<bool>> covered(rows, QList<bool>(columns, false));

    for (const Placed &p : texts) {
        const int c0 = qMin(nearestEdge(colEdges, p.rect.left()), columns - 1);
        const int c1 = qMax(c0 + 1, nearestEdge(colEdges, p.rect.right()));
        const int r0 = qMin(nearestEdge(rowEdges, p.rect.top()), rows - 1);
        const int r1 = qMax(r0 + 1, nearestEdge(rowEdges, p.rect.bottom()));
        if (covered[r0][c0] && !byCell.contains(key(r0, c0))) {
            continue; // inside another text's merged area: drop rather than overlap
        }
        ReportSheetCell &cell = cellAt(r0, c0);
        const RenderedItem &item = *p.item;
        if (!cell.text.isEmpty()) {
            cell.text += QLatin1Char(' ') + item.text;
            cell.number = QVariant();
            continue;
        }
        cell.text = item.text;
        cell.number = item.value;
        cell.rowSpan = 1;
        cell.columnSpan = 1;
        // Span as far as no other cell is in the way.
        int spanC = c1 - c0, spanR = r1 - r0;
        for (int r = r0; r < r0 + spanR; ++r)
            for (int c = c0; c < c0 + spanC; ++c)
                if ((r != r0 || c != c0) && (covered[r][c] || byCell.contains(key(r, c)))) {
                    spanC = qMin(spanC, c == c0 ? spanC : c - c0);
                    if (c == c0)
                        spanR = qMin(spanR, r - r0);
                }
        cell.rowSpan = qMax(1, spanR);
        cell.columnSpan = qMax(1, spanC);
        for (int r = r0; r < r0 + cell.rowSpan; ++r)
            for (int c = c0; c < c0 + cell.columnSpan; ++c)
                covered[r][c] = true;
        ReportSheetStyle &s = cell.style;
        s.alignment = item.alignment;
        s.wrap = item.wordWrap && item.text.size() > 1;
        s.fontFamily = item.font.family;
        s.fontSize = item.font.size;
        s.bold = item.font.bold;
        s.italic = item.font.italic;
        s.underline = item.font.underline;
        s.color = item.color;
        if (cell.number.isValid())
            s.numberFormat = excelNumberFormat(item.format, cell.number);
    }

    // Cells that only carry a fill or borders; none inside another text's merged area.
    ReportSheetCell ignored;
    auto styleCell = [&](int r, int c) -> ReportSheetCell & {
        if (covered[r][c] && !byCell.contains(key(r, c)))
            return ignored;
        return cellAt(r, c);
    };

    // Fills that cover a cell's text box colour the cell.
    offset = 0;
    for (const RenderedPage &page : doc.pages) {
        for (const RenderedItem &item : page.items) {
            if (item.kind != RenderedItem::Kind::Rect || !item.fill.isValid())
                continue;
            const QRectF r = item.rect.translated(0, offset);
            const int r0 = nearestEdge(rowEdges, r.top()), r1 = nearestEdge(rowEdges, r.bottom());
            const int c0 = nearestEdge(colEdges, r.left()), c1 = nearestEdge(colEdges, r.right());
            for (int row = r0; row < qMin(r1, rows); ++row)
                for (int c = c0; c < qMin(c1, columns); ++c)
                    styleCell(row, c).style.fill = item.fill;
        }
        offset += page.size.height();
    }

    // Frame lines lying on cell edges become borders.
    for (const Placed &p : lines) {
        const QRectF &r = p.rect;
        if (r.height() < 0.01) { // horizontal
            const int edge = nearestEdge(rowEdges, r.top());
            if (qAbs(rowEdges.at(edge) - r.top()) > snap)
                continue;
            for (int c = 0; c < columns; ++c) {
                const double mid = (colEdges.at(c) + colEdges.at(c + 1)) / 2;
                if (mid < r.left() || mid > r.right())
                    continue;
                if (edge < rows)
                    styleCell(edge, c).style.borderTop = true;
                else
                    styleCell(edge - 1, c).style.borderBottom = true;
            }
        } else if (r.width() < 0.01) { // vertical
            const int edge = nearestEdge(colEdges, r.left());
            if (qAbs(colEdges.at(edge) - r.left()) > snap)
                continue;
            const int first = qMax(0, nearestEdge(rowEdges, r.top()) - 1);
            const int last = qMin(rows, nearestEdge(rowEdges, r.bottom()) + 1);
            for (int row = first; row < last; ++row) {
                const double mid = (rowEdges.at(row) + rowEdges.at(row + 1)) / 2;
                if (mid < r.top() || mid > r.bottom())
                    continue;
                if (edge < columns)
                    styleCell(row, edge).style.borderLeft = true;
                else
                    styleCell(row, edge - 1).style.borderRight = true;
            }
        }
    }
    std::sort(grid.cells.begin(), grid.cells.end(), [](const ReportSheetCell &a, const ReportSheetCell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return grid;
}
