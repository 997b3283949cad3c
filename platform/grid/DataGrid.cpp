#include "platform/grid/DataGrid.h"

#include "platform/grid/GridColumnsModel.h"
#include "platform/grid/GridFooterBar.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/XlsxExport.h"

#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Decimal.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

// Export value of one cell: numbers as numbers (with the shown decimals), check boxes
// as 1/0, everything else as the text the grid shows.
XlsxSheet::Cell exportCell(const GridColumnsModel *model, int row, int column)
{
    XlsxSheet::Cell cell;
    const QVariant raw = model->rawValue(row, column);
    if (!raw.isValid())
        return cell;
    if (model->isCheckColumn(column)) {
        cell.value = DataSetModel::isChecked(raw) ? 1.0 : 0.0;
        cell.decimals = 0;
        return cell;
    }
    const int decimals = model->effectiveFormat(column).decimals;
    if (raw.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = raw.value<Decimal>();
        cell.value = (decimals >= 0 ? d.rescaled(decimals) : d).toDouble();
        cell.decimals = decimals >= 0 ? decimals : d.scale();
        return cell;
    }
    switch (raw.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        cell.value = raw.toDouble();
        cell.decimals = qMax(0, decimals);
        return cell;
    case QMetaType::Double:
    case QMetaType::Float:
        cell.value = raw.toDouble();
        cell.decimals = decimals;
        return cell;
    default:
        cell.value = model->displayText(row, column);
        return cell;
    }
}

} // namespace

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_model = new GridColumnsModel(this);
    m_view = new GridTableView(this);
    m_view->setModel(m_model);
    m_view->setRowSelectionMode(QAbstractItemView::SingleSelection);
    m_footer = new GridFooterBar(m_view, m_model, this);
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    setFocusProxy(m_view);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(m_view->frozenView()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DataGrid::onTitleClicked);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // Remember widths of shown columns; hiding a column reports 0, which is no width.
                if (size > 0 && !m_view->isColumnHidden(column))
                    m_model->setColumnWidth(column, size);
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
    for (QTableView *v : {static_cast<QTableView *>(m_view), m_view->frozenView()}) {
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            if (index.isValid())
                emit rowActivated(index.row());
        });
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, v](const QPoint &pos) { onContextMenu(v, pos); });
    }
    m_view->installEventFilter(this);
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataModel(DataSetModel *model)
{
    m_model->setSource(model);
}

DataSetModel *DataGrid::dataModel() const
{
    return m_model->source();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns); // resets the headers and the footers
    applyColumnLayout();
}

void DataGrid::applyColumnLayout()
{
    // New columns start in their configured order, whatever the user moved before.
    QHeaderView *header = m_view->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (header->visualIndex(c) != c)
            header->moveSection(header->visualIndex(c), c);
    }
    const QList<GridColumn> &columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        m_view->setColumnWidth(c, qMax(0, columns.at(c).width));
        m_view->setColumnHidden(c, !columns.at(c).visible);
    }
    m_view->syncFrozen();
    m_footer->update();
}

QList<GridColumn> DataGrid::columns() const
{
    return m_model->columns();
}

QList<GridColumn> DataGrid::currentColumns() const
{
    QList<GridColumn> out;
    const QList<GridColumn> &columns = m_model->columns();
    for (int logical : visualColumns()) {
        GridColumn c = columns.at(logical);
        if (!m_view->isColumnHidden(logical))
            c.width = m_view->columnWidth(logical);
        out.append(c);
    }
    return out;
}

int DataGrid::columnCount() const
{
    return m_model->columnCount();
}

QList<int> DataGrid::visualColumns() const
{
    QList<int> out;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < m_model->columnCount())
            out.append(logical);
    }
    return out;
}

int DataGrid::columnOfField(const QString &field) const
{
    const QString wanted = asciiLower(field);
    const QList<GridColumn> &columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (asciiLower(columns.at(c).field) == wanted)
            return c;
    }
    return -1;
}

QString DataGrid::columnTitle(int column) const
{
    return m_model->title(column);
}

void DataGrid::setFrozenColumnCount(int count)
{
    m_view->setFrozenCount(count);
}

int DataGrid::frozenColumnCount() const
{
    return m_view->frozenCount();
}

void DataGrid::setSortMarks(const QList<SortMark> &marks)
{
    m_model->setSortMarks(marks);
}

QList<SortMark> DataGrid::sortMarks() const
{
    return m_model->sortMarks();
}

void DataGrid::setColumnFooter(int column, const GridFooter &footer)
{
    m_footer->setFooter(column, footer);
}

GridFooter DataGrid::columnFooter(int column) const
{
    return m_footer->footer(column);
}

void DataGrid::clearFooters()
{
    m_footer->setFooters({});
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    return m_footerVisible;
}

QString DataGrid::footerText(int column) const
{
    return m_footer->text(column);
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0) {
        m_view->selectionModel()->clear();
        return;
    }
    if (row >= m_model->rowCount())
        return;
    // Keep the column the cursor is in; fall back to the first shown one.
    int column = m_view->selectionModel()->currentIndex().column();
    if (column < 0 || m_view->isColumnHidden(column)) {
        const QHeaderView *header = m_view->horizontalHeader();
        column = -1;
        for (int visual = 0; visual < header->count() && column < 0; ++visual) {
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                column = header->logicalIndex(visual);
        }
    }
    if (column < 0)
        column = 0;
    const QModelIndex index = m_model->index(row, column);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::setMultiSelection(bool on)
{
    m_view->setRowSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

bool DataGrid::exportToXlsx(const QString &fileName, QString *error) const
{
    XlsxSheet sheet;
    QList<int> shown;
    for (int logical : visualColumns()) {
        if (m_view->isColumnHidden(logical))
            continue;
        shown.append(logical);
        QString caption = m_model->columns().at(logical).caption;
        sheet.captions.append(caption.remove(QStringLiteral("↑")).remove(QStringLiteral("↓")));
        sheet.widths.append(m_view->columnWidth(logical));
    }
    sheet.frozenColumns = int(m_view->frozenColumns().size());
    sheet.rows.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QList<XlsxSheet::Cell> cells;
        cells.reserve(shown.size());
        for (int column : std::as_const(shown))
            cells.append(exportCell(m_model, row, column));
        sheet.rows.append(cells);
    }
    if (m_footerVisible) {
        bool any = false;
        for (int column : std::as_const(shown)) {
            XlsxSheet::Cell cell;
            const GridFooter f = m_footer->footer(column);
            if (f.kind == GridFooter::Sum) {
                const QString text = m_footer->text(column);
                bool ok = false;
                const double value = text.toDouble(&ok);
                cell.value = ok ? QVariant(value) : QVariant(text);
                const int dot = text.indexOf(QLatin1Char('.'));
                if (!text.contains(QLatin1Char('e')))
                    cell.decimals = dot < 0 ? 0 : int(text.size() - dot - 1);
                any = true;
            } else if (f.kind == GridFooter::Text) {
                cell.value = f.text;
                any = true;
            }
            sheet.footer.append(cell);
        }
        if (!any)
            sheet.footer.clear();
    }
    return writeXlsx(fileName, sheet, error);
}

QTableView *DataGrid::tableView() const
{
    return m_view;
}

QTableView *DataGrid::frozenView() const
{
    return m_view->frozenView();
}

void DataGrid::onTitleClicked(int column)
{
    if (column >= 0 && column < m_model->columnCount())
        emit titleClicked(m_model->columns().at(column).field);
}

void DataGrid::onContextMenu(QTableView *view, const QPoint &pos)
{
    const QModelIndex index = view->indexAt(pos);
    if (index.isValid())
        setCurrentRow(index.row());
    emit contextMenuRequested(view->viewport()->mapToGlobal(pos));
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && currentRow() >= 0) {
            emit rowActivated(currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
