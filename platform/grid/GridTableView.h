#pragma once

#include <QTableView>

// The main view of a DataGrid. Its leading visible columns can be frozen: a second view
// on the same model and selection lies over the left edge of the viewport, shows only
// those columns and scrolls vertically with this one, so they stay put while the rest
// scrolls sideways underneath.
class GridTableView : public QTableView {
    Q_OBJECT
public:
    explicit GridTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;
    void setRowSelectionMode(QAbstractItemView::SelectionMode mode);

    QTableView *frozenView() const { return m_frozen; }
    // Number of leading visible columns (in visual order) to freeze; 0 freezes none.
    void setFrozenCount(int count);
    int frozenCount() const { return m_frozenCount; }
    // Logical columns frozen now, in visual order.
    const QList<int> &frozenColumns() const { return m_frozenColumns; }
    int frozenWidth() const;
    // Re-derives the frozen columns after columns were moved, hidden or resized.
    void syncFrozen();

    // Keeps the target cell out from under the frozen columns.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    // Frozen columns or their widths changed.
    void frozenLayoutChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void updateFrozenGeometry();

    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
    QList<int> m_frozenColumns;
    bool m_syncing = false;
};
