#include "platform/grid/GridTableView.h"

#include "platform/grid/GridItemDelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace {

// The overlay: draws a firmer line on its right edge so the frozen part reads as one block.
class FrozenTableView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Dark));
        const int x = viewport()->width() - 1;
        p.drawLine(x, 0, x, viewport()->height());
    }
};

void configureCommon(QTableView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWordWrap(false);
    view->setSortingEnabled(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setMinimumSectionSize(8);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    view->setItemDelegate(new GridItemDelegate(view));
}

} // namespace

GridTableView::GridTableView(QWidget *parent) : QTableView(parent)
{
    configureCommon(this);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setFirstSectionMovable(true);
    const int rowHeight = fontMetrics().height() + 8;
    verticalHeader()->setDefaultSectionSize(rowHeight);

    m_frozen = new FrozenTableView(this);
    configureCommon(m_frozen);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->horizontalHeader()->setSectionsMovable(false);
    m_frozen->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_frozen->hide();
    viewport()->stackUnder(m_frozen);

    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { syncFrozen(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_syncing || !m_frozenColumns.contains(column))
            return;
        m_syncing = true;
        m_frozen->setColumnWidth(column, size);
        m_syncing = false;
        updateFrozenGeometry();
        emit frozenLayoutChanged();
    });
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                if (m_syncing || !m_frozenColumns.contains(column) || size <= 0)
                    return;
                m_syncing = true;
                setColumnWidth(column, size);
                m_syncing = false;
                updateFrozenGeometry();
                emit frozenLayoutChanged();
            });
}

void GridTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    m_frozen->setSelectionModel(selectionModel());
    if (model) {
        // Headers reset with the model's columns; derive the frozen part again afterwards.
        connect(model, &QAbstractItemModel::modelReset, this, &GridTableView::syncFrozen,
                Qt::UniqueConnection);
    }
    syncFrozen();
}

void GridTableView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QTableView::setSelectionModel(selectionModel);
    if (m_frozen && m_frozen->model() == model())
        m_frozen->setSelectionModel(selectionModel);
}

void GridTableView::setRowSelectionMode(QAbstractItemView::SelectionMode mode)
{
    setSelectionMode(mode);
    m_frozen->setSelectionMode(mode);
}

void GridTableView::setFrozenCount(int count)
{
    m_frozenCount = qMax(0, count);
    syncFrozen();
}

int GridTableView::frozenWidth() const
{
    int width = 0;
    for (int column : m_frozenColumns)
        width += columnWidth(column);
    return width;
}

void GridTableView::syncFrozen()
{
    QHeaderView *main = horizontalHeader();
    QHeaderView *frozen = m_frozen->horizontalHeader();
    m_frozenColumns.clear();
    for (int visual = 0; visual < main->count() && m_frozenColumns.size() < m_frozenCount; ++visual) {
        const int logical = main->logicalIndex(visual);
        if (!main->isSectionHidden(logical))
            m_frozenColumns.append(logical);
    }

    m_syncing = true;
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns && c < frozen->count(); ++c) {
        const bool show = m_frozenColumns.contains(c);
        m_frozen->setColumnHidden(c, !show);
        if (show)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    // Same left-to-right order as in the main view.
    for (int i = 0; i < m_frozenColumns.size(); ++i) {
        const int from = frozen->visualIndex(m_frozenColumns.at(i));
        if (from != i && from >= 0)
            frozen->moveSection(from, i);
    }
    m_syncing = false;
    updateFrozenGeometry();
    emit frozenLayoutChanged();
}

void GridTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void GridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void GridTableView::updateFrozenGeometry()
{
    if (!m_frozen)
        return;
    if (m_frozenColumns.isEmpty()) {
        m_frozen->hide();
        return;
    }
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_frozen->horizontalHeader()->setVisible(headerHeight > 0);
    if (headerHeight > 0)
        m_frozen->horizontalHeader()->setFixedHeight(headerHeight);
    const int width = qMin(frozenWidth(), viewport()->width());
    m_frozen->setGeometry(viewport()->x(), viewport()->y() - headerHeight, width,
                          viewport()->height() + headerHeight);
    m_frozen->show();
}

void GridTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || m_frozenColumns.isEmpty()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int before = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (m_frozenColumns.contains(index.column())) {
        // A frozen cell is always in sight; only the rows may move.
        horizontalScrollBar()->setValue(before);
        return;
    }
    const int hiddenBy = frozenWidth() - columnViewportPosition(index.column());
    if (hiddenBy > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hiddenBy);
}
