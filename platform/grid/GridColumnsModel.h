#pragma once

#include "platform/grid/GridColumn.h"

#include "platform/dataset/DataSetModel.h"

#include <QAbstractTableModel>
#include <QPointer>

// The model a DataGrid's views show: one column per GridColumn, mapped by field name
// onto a DataSetModel, with the grid's titles, sort marks and display overrides.
// Rows follow the data model one to one. A new packet in the data model arrives here as
// rows removed and inserted, so the views keep their column widths and order.
class GridColumnsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridColumnsModel(QObject *parent = nullptr);

    void setSource(DataSetModel *source);
    DataSetModel *source() const { return m_source; }

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    void setColumnWidth(int column, int width);

    void setSortMarks(const QList<SortMark> &marks);
    const QList<SortMark> &sortMarks() const { return m_marks; }
    // Caption plus the sort mark, as the title shows it.
    QString title(int column) const;

    // Column of the data model behind a grid column; -1 when the data model lacks the field.
    int sourceColumn(int column) const;
    ColumnFormat effectiveFormat(int column) const;
    QVariant rawValue(int row, int column) const;
    QString displayText(int row, int column) const;
    bool isCheckColumn(int column) const;
    // Exact sum of the column over all rows, with the column's decimals (the stored scale
    // when none are set). Non-numeric values are skipped.
    QString sumText(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void remap();
    void sourceReset();
    void emitAllChanged();

    QPointer<DataSetModel> m_source;
    QList<GridColumn> m_columns;
    QList<int> m_sourceColumns;
    QList<SortMark> m_marks;
    QList<QMetaObject::Connection> m_connections;
    int m_rowCount = 0;
};
