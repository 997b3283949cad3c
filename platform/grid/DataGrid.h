#pragma once

#include "platform/grid/GridColumn.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DataSetModel;
class GridColumnsModel;
class GridFooterBar;
class GridTableView;
class QTableView;

// Read-only data grid over a DataSetModel: configured columns (titles, widths, visibility,
// alignment, check boxes, display formats), whole-row selection, title clicks, sort marks
// in the titles, frozen leading columns, a footer row with exact sums, and xlsx export.
// Sorting is left to the caller (it re-queries on titleClicked).
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // The rows to show; not owned. Null shows no rows.
    void setDataModel(DataSetModel *model);
    DataSetModel *dataModel() const;

    // Rebuilds the columns (footers are cleared; sort marks and the frozen count stay).
    void setColumns(const QList<GridColumn> &columns);
    void clearColumns() { setColumns({}); }
    // Columns as configured, in their original (logical) order.
    QList<GridColumn> columns() const;
    // Columns in the order the user sees them now, with their current widths; hidden
    // columns are included with their configured width.
    QList<GridColumn> currentColumns() const;
    int columnCount() const;
    // Logical columns in the order shown, hidden ones included.
    QList<int> visualColumns() const;
    // Logical column of the first column showing `field` (ASCII case ignored); -1 if none.
    int columnOfField(const QString &field) const;
    // Title as shown, with its sort mark.
    QString columnTitle(int column) const;

    void setFrozenColumnCount(int count);
    int frozenColumnCount() const;

    // Marks replace all earlier ones; the first mark of a field decides.
    void setSortMarks(const QList<SortMark> &marks);
    QList<SortMark> sortMarks() const;

    // Footer row: cells by logical column. The row shows only while switched on.
    void setColumnFooter(int column, const GridFooter &footer);
    GridFooter columnFooter(int column) const;
    void clearFooters();
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    // Text of a column's footer cell (sums over the rows shown).
    QString footerText(int column) const;

    // Rows are the data model's (filtered) rows; -1 when none is current.
    int currentRow() const;
    // Makes a row current and the only one selected; -1 clears; a row that does not exist
    // changes nothing.
    void setCurrentRow(int row);
    QList<int> selectedRows() const;
    void setMultiSelection(bool on);

    // Writes all rows as the grid shows them (visible columns in the order shown, titles
    // without sort marks, display values; numbers stay numbers) and, when shown, the footer
    // row. Returns false with a reason in *error.
    bool exportToXlsx(const QString &fileName, QString *error = nullptr) const;

    QTableView *tableView() const;
    QTableView *frozenView() const;
    GridFooterBar *footerBar() const { return m_footer; }

signals:
    void titleClicked(const QString &fieldName);
    void currentRowChanged(int row);
    // Double click or Enter on a row.
    void rowActivated(int row);
    // Right click; the row under the pointer has been made current first.
    void contextMenuRequested(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumnLayout();
    void onTitleClicked(int column);
    void onContextMenu(QTableView *view, const QPoint &pos);

    GridTableView *m_view = nullptr;
    GridColumnsModel *m_model = nullptr;
    GridFooterBar *m_footer = nullptr;
    bool m_footerVisible = false;
};
