#pragma once

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableWidget>

#include <functional>

class QListWidget;
class QToolButton;
class TMyStringGrid;
class TGridSelectionModel;

// Editor kinds a cell can ask for.
enum TEditStyle { esSimple = 0, esEllipsis = 1, esPickList = 2 };

enum TGridOption {
    goColSizing = 0x01,        // the user may drag column widths
    goEditing = 0x02,          // cells can be edited
    goTabs = 0x04,             // Tab moves between cells instead of leaving the grid
    goRowSelect = 0x08,        // the whole row is selected, no editing
    goAlwaysShowEditor = 0x10, // the current cell always has its editor open
    goRangeSelect = 0x20,      // several cells can be selected at once
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

// In-place cell editor: a line edit with an optional ellipsis or drop-down
// button. The pick list is filled on demand the first time it drops down and
// is asked again only while it stays empty.
class TInplaceEditListMy : public QLineEdit {
    Q_OBJECT
public:
    explicit TInplaceEditListMy(QWidget *parent = nullptr);

    TEditStyle EditStyle() const { return FEditStyle; }
    void setEditStyle(TEditStyle style);
    // 0 or less: the style's scroll-bar width.
    int ButtonWidth() const { return FButtonWidth; }
    void setButtonWidth(int width);
    // Visible rows of the drop-down; 0 shows every item.
    int DropDownRows() const { return FDropDownRows; }
    void setDropDownRows(int rows) { FDropDownRows = rows; }

    QListWidget *PickList() const { return FPickList; }
    QToolButton *EditButton() const { return FButton; }
    bool ListVisible() const;
    bool PickListLoaded() const { return FPickListLoaded; }
    // Width the button really takes.
    int EffectiveButtonWidth() const;

    void DropDown();
    // Closes the drop-down; with accept the highlighted item goes into the cell.
    void CloseUp(bool accept);
    // Enter: select the whole text, or drop the selection when all is selected.
    void ToggleSelectAll();
    // The button of an ellipsis cell.
    void EditButtonClick();

    // Requests routed to the grid.
    std::function<void(QStringList &items)> OnGetPickListItems;
    std::function<void()> OnEditButtonClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadPickList();
    void PlaceButton();
    void ButtonClicked();

    TEditStyle FEditStyle = esSimple;
    int FButtonWidth = 0;
    int FDropDownRows = 8;
    bool FPickListLoaded = false;
    QToolButton *FButton = nullptr;
    QListWidget *FPickList = nullptr;
};

// Editable string grid with one fixed header row and, optionally, one fixed
// column on the left. Cells are addressed (col, row) with the header row 0 and
// the fixed column 0 counted, as the entry window reads them. The header row
// lives in the horizontal header and the fixed column in the vertical header,
// so both stay put while the data scrolls.
//
// Every move of the current cell (keys, Tab, mouse, program) first asks
// SelectCell while the old cell is still current; a refusal keeps the cell and
// its editor. The cell under an open editor follows the editor as the user
// types, so Cells() is always what the user sees.
class TMyStringGrid : public QTableWidget {
    Q_OBJECT
public:
    using TSelectCellEvent = std::function<void(TMyStringGrid *Sender, int ACol, int ARow, bool &CanSelect)>;
    using TGetEditStyleEvent = std::function<void(int ACol, int ARow, TEditStyle &EditStyle)>;
    using TGetPickListItemsEvent = std::function<void(int ACol, int ARow, QStringList &Items)>;
    using TEditButtonClickEvent = std::function<void(TMyStringGrid *Sender, int ACol, int ARow)>;
    // Key is a Qt::Key; the handler may replace it (Enter by Tab) or set 0 to swallow it.
    using TKeyPressEvent = std::function<void(TMyStringGrid *Sender, int &Key)>;
    using TNotifyEvent = std::function<void(TMyStringGrid *Sender)>;

    explicit TMyStringGrid(QWidget *parent = nullptr);
    ~TMyStringGrid() override;

    // Size, header row and fixed column included.
    int ColCount() const;
    void setColCount(int count);
    int RowCount() const;
    void setRowCount(int count);
    int FixedCols() const { return FFixedCols; }
    void setFixedCols(int count); // 0 or 1
    int FixedRows() const { return 1; }

    QString Cells(int ACol, int ARow) const;
    void setCells(int ACol, int ARow, const QString &text);
    // A whole row, one entry per column.
    QStringList Rows(int ARow) const;
    void setRows(int ARow, const QStringList &texts);
    // Removes one data row; the rows below move up.
    void DeleteRow(int ARow);
    // Exchanges the contents of two rows.
    void ExchangeRows(int row1, int row2);

    int ColWidths(int ACol) const;
    void setColWidths(int ACol, int width);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void setDefaultColWidth(int width);
    int RowHeights(int ARow) const;
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void setDefaultRowHeight(int height);

    // Current cell. Moving it goes through SelectCell, which may refuse.
    int Col() const;
    int Row() const;
    bool setCol(int ACol) { return SetCurrentCell(ACol, Row()); }
    bool setRow(int ARow) { return SetCurrentCell(Col(), ARow); }
    bool SetCurrentCell(int ACol, int ARow);
    // Cell under a viewport position; false outside the data cells.
    bool MouseToCell(const QPoint &viewportPos, int &ACol, int &ARow) const;

    TGridOptions Options() const { return FOptions; }
    void setOptions(TGridOptions options);
    void setOption(TGridOption option, bool on);

    // Editor of the current cell, if open.
    TInplaceEditListMy *InplaceEditor() const;
    bool EditorMode() const { return InplaceEditor() != nullptr; }
    void setEditorMode(bool on);

    int ButtonWidth() const { return FButtonWidth; }
    void setButtonWidth(int width);
    int DropDownRows() const { return FDropDownRows; }
    void setDropDownRows(int rows);

    // What a cell shows: fixed cells may draw something else than their text.
    virtual QString CellDisplayText(int ACol, int ARow) const;
    virtual Qt::Alignment CellDisplayAlignment(int ACol, int ARow) const;

    const TSelectCellEvent &OnSelectCell() const { return FOnSelectCell; }
    void setOnSelectCell(TSelectCellEvent handler) { FOnSelectCell = std::move(handler); }
    const TGetEditStyleEvent &OnGetEditStyle() const { return FOnGetEditStyle; }
    void setOnGetEditStyle(TGetEditStyleEvent handler) { FOnGetEditStyle = std::move(handler); }
    const TGetPickListItemsEvent &OnGetPickListitems() const { return FOnGetPickListitems; }
    void setOnGetPickListitems(TGetPickListItemsEvent handler) { FOnGetPickListitems = std::move(handler); }
    const TEditButtonClickEvent &OnEditButtonClick() const { return FOnEditButtonClick; }
    void setOnEditButtonClick(TEditButtonClickEvent handler) { FOnEditButtonClick = std::move(handler); }
    const TKeyPressEvent &OnKeyPress() const { return FOnKeyPress; }
    void setOnKeyPress(TKeyPressEvent handler) { FOnKeyPress = std::move(handler); }
    // Focus left the grid (and its editor and pick list) for another widget.
    const TNotifyEvent &OnExit() const { return FOnExit; }
    void setOnExit(TNotifyEvent handler) { FOnExit = std::move(handler); }

    // Hooks the events go through; derived grids may override them.
    virtual bool SelectCell(int ACol, int ARow);
    virtual TEditStyle GetEditStyle(int ACol, int ARow);
    virtual void GetPickListItems(int ACol, int ARow, QStringList &items);
    virtual void EditButtonClick(int ACol, int ARow);
    virtual void KeyPress(int &key);

    // Used by the editor machinery.
    QModelIndex IndexOfCell(int ACol, int ARow) const;
    void CellOfIndex(const QModelIndex &index, int &ACol, int &ARow) const;
    void EditorTextChanged(const QPersistentModelIndex &index, const QString &text);
    void TabOut(bool forward);
    // Tab from the grid or its editor: next or previous cell, wrapping around.
    void MoveToNextCell(bool forward);

protected:
    void UpdateCorner();
    // Called after the column count changed (old and new counts, fixed column included).
    virtual void ColCountChanged(int oldCount, int newCount);

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TGridSelectionModel;
    friend class TGridDelegate;

    // Asks SelectCell for a move to `index`; true when allowed.
    bool ApproveMove(const QModelIndex &index);
    bool AskSelectCell(const QModelIndex &index);
    void EnsureCurrent();
    void ApplyOptions();
    void ShowEditorIfNeeded();
    void OnFocusChanged(QWidget *old, QWidget *now);
    bool Contains(const QWidget *widget) const;
    void PaintCorner(QWidget *corner);
    void ApplyFixedColWidth();

    // Structural changes move Qt's current index without asking SelectCell.
    class SilentScope {
    public:
        explicit SilentScope(TMyStringGrid *grid) : m_grid(grid), m_old(grid->FSilent)
        {
            grid->FSilent = true;
        }
        ~SilentScope() { m_grid->FSilent = m_old; }

    private:
        TMyStringGrid *m_grid;
        bool m_old;
    };

    int FFixedCols = 1;
    int FFixedColWidth = 64;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    QString FCornerText;
    TGridOptions FOptions;
    int FButtonWidth = 0;
    int FDropDownRows = 8;
    bool FSilent = false;
    QPersistentModelIndex FApproved;
    QWidget *FCorner = nullptr;
    TGridSelectionModel *FSelection = nullptr;
    QPointer<TInplaceEditListMy> FEditor;
    QPersistentModelIndex FEditorIndex;

    TSelectCellEvent FOnSelectCell;
    TGetEditStyleEvent FOnGetEditStyle;
    TGetPickListItemsEvent FOnGetPickListitems;
    TEditButtonClickEvent FOnEditButtonClick;
    TKeyPressEvent FOnKeyPress;
    TNotifyEvent FOnExit;
};
