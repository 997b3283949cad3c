#include "platform/grid/GridFooterBar.h"

#include "platform/grid/GridColumnsModel.h"
#include "platform/grid/GridTableView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

GridFooterBar::GridFooterBar(GridTableView *view, GridColumnsModel *model, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto changed = [this] { invalidate(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::headerDataChanged, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_footers.clear(); // new columns: footers are set up again for them
        invalidate();
    });

    auto repaint = [this] { update(); };
    connect(view->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::geometriesChanged, this, repaint);
    connect(view, &GridTableView::frozenLayoutChanged, this, repaint);
}

void GridFooterBar::setFooters(const QList<GridFooter> &footers)
{
    m_footers = footers;
    invalidate();
}

void GridFooterBar::setFooter(int column, const GridFooter &footer)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    if (m_footers.size() <= column)
        m_footers.resize(column + 1);
    m_footers[column] = footer;
    invalidate();
}

GridFooter GridFooterBar::footer(int column) const
{
    return m_footers.value(column);
}

QString GridFooterBar::text(int column) const
{
    const GridFooter f = footer(column);
    switch (f.kind) {
    case GridFooter::Text:
        return f.text;
    case GridFooter::Sum: {
        auto it = m_sums.constFind(column);
        if (it == m_sums.constEnd())
            it = m_sums.insert(column, m_model->sumText(column));
        return *it;
    }
    default:
        return {};
    }
}

void GridFooterBar::invalidate()
{
    m_sums.clear();
    update();
}

int GridFooterBar::originX() const
{
    return mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint(0, 0))).x();
}

QRect GridFooterBar::cellRect(int column) const
{
    if (column < 0 || column >= m_model->columnCount() || m_view->isColumnHidden(column))
        return {};
    const QList<int> &frozen = m_view->frozenColumns();
    int x = 0;
    if (frozen.contains(column)) {
        for (int c : frozen) {
            if (c == column)
                break;
            x += m_view->columnWidth(c);
        }
    } else {
        x = m_view->columnViewportPosition(column);
    }
    return QRect(originX() + x, 0, m_view->columnWidth(column), height());
}

Qt::Alignment GridFooterBar::alignmentOf(int column) const
{
    const GridFooter f = footer(column);
    if (f.alignment & Qt::AlignHorizontal_Mask)
        return f.alignment & Qt::AlignHorizontal_Mask;
    if (f.kind == GridFooter::Sum) {
        const Qt::Alignment a = m_model->effectiveFormat(column).alignment;
        return a ? a : Qt::AlignRight;
    }
    return Qt::AlignHCenter;
}

QSize GridFooterBar::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 10);
}

QSize GridFooterBar::minimumSizeHint() const
{
    return sizeHint();
}

void GridFooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QColor line = palette().color(QPalette::Mid);
    const int left = originX();
    const int right = left + m_view->viewport()->width();
    const int frozenRight = left + qMin(m_view->frozenWidth(), m_view->viewport()->width());

    auto drawCell = [&](int column, const QRect &clip) {
        const QRect r = cellRect(column);
        if (r.isEmpty() || !r.intersects(clip))
            return;
        p.save();
        p.setClipRect(clip);
        p.setPen(line);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(4, 0, -5, 0), int(alignmentOf(column) | Qt::AlignVCenter), text(column));
        p.restore();
    };

    const QHeaderView *header = m_view->horizontalHeader();
    const QRect scrolling(frozenRight, 0, qMax(0, right - frozenRight), height());
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!m_view->frozenColumns().contains(column))
            drawCell(column, scrolling);
    }
    const QRect fixedPart(left, 0, frozenRight - left, height());
    for (int column : m_view->frozenColumns())
        drawCell(column, fixedPart);

    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
    p.drawLine(0, height() - 1, width(), height() - 1);
}
