#include "controls/MyStringGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

// ---------------------------------------------------------------------------
// TInplaceEditListMy

TInplaceEditListMy::TInplaceEditListMy(QWidget *parent) : QLineEdit(parent)
{
    FButton = new QToolButton(this);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    FButton->hide();
    connect(FButton, &QToolButton::clicked, this, &TInplaceEditListMy::ButtonClicked);

    FPickList = new QListWidget(this);
    FPickList->setWindowFlags(Qt::Popup);
    FPickList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPickList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FPickList->setUniformItemSizes(true);
    FPickList->setSelectionMode(QAbstractItemView::SingleSelection);
    FPickList->setFocusPolicy(Qt::StrongFocus);
    FPickList->installEventFilter(this);
    connect(FPickList, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
}

void TInplaceEditListMy::setEditStyle(TEditStyle style)
{
    FEditStyle = style;
    if (style == esPickList) {
        FButton->setText(QString());
        FButton->setArrowType(Qt::DownArrow);
    } else if (style == esEllipsis) {
        FButton->setArrowType(Qt::NoArrow);
        FButton->setText(QStringLiteral("..."));
    }
    FButton->setVisible(style != esSimple);
    PlaceButton();
}

void TInplaceEditListMy::setButtonWidth(int width)
{
    FButtonWidth = width;
    PlaceButton();
}

int TInplaceEditListMy::EffectiveButtonWidth() const
{
    if (FButtonWidth > 0)
        return FButtonWidth;
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

bool TInplaceEditListMy::ListVisible() const
{
    return FPickList->isVisible();
}

void TInplaceEditListMy::PlaceButton()
{
    if (FEditStyle == esSimple) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    const int bw = EffectiveButtonWidth();
    FButton->setGeometry(width() - bw, 0, bw, height());
    setTextMargins(0, 0, bw, 0);
}

void TInplaceEditListMy::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TInplaceEditListMy::LoadPickList()
{
    if (FPickListLoaded)
        return;
    QStringList items;
    if (OnGetPickListItems)
        OnGetPickListItems(items);
    FPickList->clear();
    FPickList->addItems(items);
    // An empty answer is asked for again at the next drop-down.
    FPickListLoaded = !items.isEmpty();
}

void TInplaceEditListMy::DropDown()
{
    if (FEditStyle != esPickList || ListVisible())
        return;
    LoadPickList();
    FPickList->setFont(font());

    const int count = FPickList->count();
    const int rows = (FDropDownRows > 0 && count > FDropDownRows) ? FDropDownRows : count;
    int rowHeight = count > 0 ? FPickList->sizeHintForRow(0) : 0;
    if (rowHeight <= 0)
        rowHeight = fontMetrics().height() + 4;
    const int frame = FPickList->frameWidth();
    // An empty list still opens, as one empty row.
    const int height = qMax(rows, 1) * rowHeight + 2 * frame;
    const int scrollBar = count > rows ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    const int textWidth = count > 0 ? FPickList->sizeHintForColumn(0) : 0;
    const int width = qMax(this->width(), textWidth + scrollBar + 2 * frame + 4);

    FPickList->setCurrentItem(nullptr);
    const auto matches = FPickList->findItems(text(), Qt::MatchExactly);
    if (!matches.isEmpty())
        FPickList->setCurrentItem(matches.first());

    const QPoint top = mapToGlobal(QPoint(0, 0));
    QPoint pos = mapToGlobal(QPoint(0, this->height()));
    if (QScreen *scr = screen()) {
        const QRect avail = scr->availableGeometry();
        if (pos.y() + height > avail.bottom() + 1 && top.y() - height >= avail.top())
            pos.setY(top.y() - height);
        if (pos.x() + width > avail.right() + 1)
            pos.setX(qMax(avail.left(), avail.right() + 1 - width));
    }
    FPickList->setGeometry(QRect(pos, QSize(width, height)));
    FPickList->show();
    FPickList->setFocus(Qt::PopupFocusReason);
    if (FPickList->currentItem())
        FPickList->scrollToItem(FPickList->currentItem());
}

void TInplaceEditListMy::CloseUp(bool accept)
{
    if (!ListVisible())
        return;
    FPickList->hide();
    if (accept && FPickList->currentItem()) {
        setText(FPickList->currentItem()->text());
        selectAll();
    }
}

void TInplaceEditListMy::ToggleSelectAll()
{
    if (!text().isEmpty() && selectedText() == text())
        deselect();
    else
        selectAll();
}

void TInplaceEditListMy::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick();
}

void TInplaceEditListMy::ButtonClicked()
{
    if (FEditStyle == esPickList) {
        if (ListVisible())
            CloseUp(false);
        else
            DropDown();
    } else if (FEditStyle == esEllipsis) {
        EditButtonClick();
    }
}

void TInplaceEditListMy::keyPressEvent(QKeyEvent *event)
{
    if (FEditStyle == esPickList && (event->modifiers() & Qt::AltModifier) &&
        (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        if (event->key() == Qt::Key_Down)
            DropDown();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TInplaceEditListMy::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (FEditStyle != esPickList) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    if (ListVisible()) {
        CloseUp(false);
        return;
    }
    // A double click steps the cell to the next word of the list, wrapping around.
    LoadPickList();
    const int count = FPickList->count();
    if (count == 0)
        return;
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (FPickList->item(i)->text() == text()) {
            index = i;
            break;
        }
    }
    setText(FPickList->item((index + 1) % count)->text());
    selectAll();
}

bool TInplaceEditListMy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FPickList)
        return QLineEdit::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CloseUp(true);
            return true;
        case Qt::Key_Escape:
            CloseUp(false);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (key->modifiers() & Qt::AltModifier) {
                CloseUp(true);
                return true;
            }
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A press on our own button closes the list; it must not reopen it.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (!FPickList->rect().contains(FPickList->mapFromGlobal(global)) && FButton->isVisible() &&
            FButton->rect().contains(FButton->mapFromGlobal(global)))
            FPickList->setAttribute(Qt::WA_NoMouseReplay);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Headers: the fixed row and column show the grid's own texts.

namespace {

class TGridHeader : public QHeaderView {
public:
    TGridHeader(Qt::Orientation orientation, TMyStringGrid *grid)
        : QHeaderView(orientation, grid), m_grid(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(true);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        int col = 0;
        int row = 0;
        if (orientation() == Qt::Horizontal)
            col = logicalIndex + m_grid->FixedCols();
        else
            row = logicalIndex + 1;
        option->text = m_grid->CellDisplayText(col, row);
        option->textAlignment = m_grid->CellDisplayAlignment(col, row);
        option->icon = QIcon();
    }

private:
    TMyStringGrid *m_grid;
};

} // namespace

// ---------------------------------------------------------------------------
// Selection model: every move of the current cell passes SelectCell first.

class TGridSelectionModel : public QItemSelectionModel {
public:
    TGridSelectionModel(QAbstractItemModel *model, TMyStringGrid *grid)
        : QItemSelectionModel(model, grid), m_grid(grid)
    {
    }

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (m_grid && !m_grid->ApproveMove(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    TMyStringGrid *m_grid;
};

// ---------------------------------------------------------------------------
// Delegate: editors, alignment and the editor's keys.

class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TMyStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        int col = 0;
        int row = 0;
        m_grid->CellOfIndex(index, col, row);
        auto *editor = new TInplaceEditListMy(parent);
        editor->setFont(m_grid->font());
        editor->setFrame(false);
        editor->setAlignment(m_grid->CellDisplayAlignment(col, row));
        editor->setButtonWidth(m_grid->ButtonWidth());
        editor->setDropDownRows(m_grid->DropDownRows());
        editor->setEditStyle(m_grid->GetEditStyle(col, row));

        const QPersistentModelIndex cell(index);
        const QPointer<TMyStringGrid> grid(m_grid);
        editor->OnGetPickListItems = [grid, cell](QStringList &items) {
            if (!grid || !cell.isValid())
                return;
            int c = 0;
            int r = 0;
            grid->CellOfIndex(cell, c, r);
            grid->GetPickListItems(c, r, items);
        };
        editor->OnEditButtonClick = [grid, cell] {
            if (!grid || !cell.isValid())
                return;
            int c = 0;
            int r = 0;
            grid->CellOfIndex(cell, c, r);
            grid->EditButtonClick(c, r);
        };
        // The cell follows the editor as the user types, so the cell texts are
        // always current, even while an editor is open.
        QObject::connect(editor, &QLineEdit::textChanged, m_grid, [grid, cell](const QString &text) {
            if (grid)
                grid->EditorTextChanged(cell, text);
        });
        m_grid->FEditor = editor;
        m_grid->FEditorIndex = cell;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (edit->text() != text)
            edit->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        if (index.data(Qt::EditRole).toString() != edit->text())
            model->setData(index, edit->text());
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        int col = 0;
        int row = 0;
        m_grid->CellOfIndex(index, col, row);
        option->displayAlignment = m_grid->CellDisplayAlignment(col, row);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *editor = qobject_cast<TInplaceEditListMy *>(watched);
        if (!editor || event->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(watched, event);

        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // The grid sees the key first and may change or swallow it.
        int key = keyEvent->key();
        const int original = key;
        m_grid->KeyPress(key);
        if (key == 0)
            return true;

        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool forward = key == Qt::Key_Tab && !(keyEvent->modifiers() & Qt::ShiftModifier);
            if (m_grid->Options() & goTabs)
                m_grid->MoveToNextCell(forward);
            else
                m_grid->TabOut(forward);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if ((keyEvent->modifiers() & Qt::ControlModifier) && editor->EditStyle() == esEllipsis)
                editor->EditButtonClick();
            else
                editor->ToggleSelectAll();
            return true;
        case Qt::Key_Escape:
            return true;
        default:
            break;
        }
        // A key the handler replaced by something else is not typed.
        return key != original;
    }

private:
    TMyStringGrid *m_grid;
};

// ---------------------------------------------------------------------------
// TMyStringGrid

TMyStringGrid::TMyStringGrid(QWidget *parent) : QTableWidget(parent)
{
    setHorizontalHeader(new TGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TGridHeader(Qt::Vertical, this));
    horizontalHeader()->setMinimumSectionSize(4);
    horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
    verticalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setDefaultRowHeight(FDefaultRowHeight);
    ApplyFixedColWidth();
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setItemDelegate(new TGridDelegate(this));

    QItemSelectionModel *old = selectionModel();
    FSelection = new TGridSelectionModel(model(), this);
    setSelectionModel(FSelection);
    // The table widget's own current-item signals hang on its selection model;
    // with ours in its place they are emitted here.
    connect(FSelection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                emit currentItemChanged(item(current.row(), current.column()),
                                        item(previous.row(), previous.column()));
                emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
            });
    connect(FSelection, &QItemSelectionModel::selectionChanged, this, &QTableWidget::itemSelectionChanged);
    delete old;

    FCorner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    if (FCorner)
        FCorner->installEventFilter(this);

    connect(qApp, &QApplication::focusChanged, this, &TMyStringGrid::OnFocusChanged);

    FOptions = goRangeSelect;
    ApplyOptions();
    setColCount(5);
    setRowCount(5);
}

TMyStringGrid::~TMyStringGrid()
{
    // Qt tears the view down after this (focus and current index move while it
    // does); those moves are no longer ours to judge.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    FSelection->m_grid = nullptr;
}

int TMyStringGrid::ColCount() const
{
    return columnCount() + FFixedCols;
}

void TMyStringGrid::setColCount(int count)
{
    count = qMax(count, qMax(FFixedCols, 1));
    const int old = ColCount();
    if (count == old)
        return;
    {
        SilentScope silent(this);
        setColumnCount(count - FFixedCols);
    }
    ColCountChanged(old, count);
    EnsureCurrent();
}

int TMyStringGrid::RowCount() const
{
    return rowCount() + 1;
}

void TMyStringGrid::setRowCount(int count)
{
    count = qMax(count, 1);
    if (count == RowCount())
        return;
    {
        SilentScope silent(this);
        QTableWidget::setRowCount(count - 1);
    }
    EnsureCurrent();
}

void TMyStringGrid::setFixedCols(int count)
{
    count = qBound(0, count, 1);
    if (count == FFixedCols)
        return;
    const int cols = ColCount();
    QList<QStringList> rows;
    for (int r = 0; r < RowCount(); ++r)
        rows << Rows(r);
    {
        SilentScope silent(this);
        FFixedCols = count;
        verticalHeader()->setVisible(count > 0);
        setColumnCount(qMax(cols, 1) - count);
    }
    for (int r = 0; r < rows.size(); ++r)
        setRows(r, rows.at(r));
    EnsureCurrent();
}

QModelIndex TMyStringGrid::IndexOfCell(int ACol, int ARow) const
{
    if (ACol < FFixedCols || ARow < 1 || ACol >= ColCount() || ARow >= RowCount())
        return {};
    return model()->index(ARow - 1, ACol - FFixedCols);
}

void TMyStringGrid::CellOfIndex(const QModelIndex &index, int &ACol, int &ARow) const
{
    ACol = index.column() + FFixedCols;
    ARow = index.row() + 1;
}

QString TMyStringGrid::Cells(int ACol, int ARow) const
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return {};
    const QTableWidgetItem *it = nullptr;
    if (ARow == 0) {
        if (ACol < FFixedCols)
            return FCornerText;
        it = horizontalHeaderItem(ACol - FFixedCols);
    } else if (ACol < FFixedCols) {
        it = verticalHeaderItem(ARow - 1);
    } else {
        it = item(ARow - 1, ACol - FFixedCols);
    }
    return it ? it->text() : QString();
}

void TMyStringGrid::setCells(int ACol, int ARow, const QString &text)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    if (ARow == 0 && ACol < FFixedCols) {
        FCornerText = text;
        UpdateCorner();
        return;
    }
    QTableWidgetItem *it = nullptr;
    if (ARow == 0)
        it = horizontalHeaderItem(ACol - FFixedCols);
    else if (ACol < FFixedCols)
        it = verticalHeaderItem(ARow - 1);
    else
        it = item(ARow - 1, ACol - FFixedCols);
    if (it) {
        it->setText(text);
        return;
    }
    if (text.isEmpty())
        return;
    if (ARow == 0)
        setHorizontalHeaderItem(ACol - FFixedCols, new QTableWidgetItem(text));
    else if (ACol < FFixedCols)
        setVerticalHeaderItem(ARow - 1, new QTableWidgetItem(text));
    else
        setItem(ARow - 1, ACol - FFixedCols, new QTableWidgetItem(text));
}

QStringList TMyStringGrid::Rows(int ARow) const
{
    QStringList texts;
    if (ARow < 0 || ARow >= RowCount())
        return texts;
    for (int c = 0; c < ColCount(); ++c)
        texts << Cells(c, ARow);
    return texts;
}

void TMyStringGrid::setRows(int ARow, const QStringList &texts)
{
    for (int c = 0; c < ColCount(); ++c)
        setCells(c, ARow, texts.value(c));
}

void TMyStringGrid::DeleteRow(int ARow)
{
    if (ARow < 1 || ARow >= RowCount())
        return;
    {
        SilentScope silent(this);
        removeRow(ARow - 1);
    }
    EnsureCurrent();
}

void TMyStringGrid::ExchangeRows(int row1, int row2)
{
    if (row1 == row2 || row1 < 0 || row2 < 0 || row1 >= RowCount() || row2 >= RowCount())
        return;
    const QStringList first = Rows(row1);
    setRows(row1, Rows(row2));
    setRows(row2, first);
}

int TMyStringGrid::ColWidths(int ACol) const
{
    if (ACol < 0 || ACol >= ColCount())
        return 0;
    if (ACol < FFixedCols)
        return FFixedColWidth;
    return columnWidth(ACol - FFixedCols);
}

void TMyStringGrid::setColWidths(int ACol, int width)
{
    if (ACol < 0 || ACol >= ColCount() || width < 0)
        return;
    if (ACol < FFixedCols) {
        FFixedColWidth = width;
        ApplyFixedColWidth();
        return;
    }
    setColumnWidth(ACol - FFixedCols, width);
}

void TMyStringGrid::setDefaultColWidth(int width)
{
    if (width < 0)
        return;
    FDefaultColWidth = width;
    horizontalHeader()->setDefaultSectionSize(width);
}

int TMyStringGrid::RowHeights(int ARow) const
{
    if (ARow < 0 || ARow >= RowCount())
        return 0;
    if (ARow == 0)
        return horizontalHeader()->height();
    return rowHeight(ARow - 1);
}

void TMyStringGrid::setDefaultRowHeight(int height)
{
    if (height <= 0)
        return;
    FDefaultRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setFixedHeight(height);
}

void TMyStringGrid::ApplyFixedColWidth()
{
    verticalHeader()->setFixedWidth(FFixedColWidth);
}

int TMyStringGrid::Col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() + FFixedCols : FFixedCols;
}

int TMyStringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

bool TMyStringGrid::SetCurrentCell(int ACol, int ARow)
{
    const QModelIndex target = IndexOfCell(ACol, ARow);
    if (!target.isValid())
        return false;
    if (target != currentIndex()) {
        if (!AskSelectCell(target))
            return false;
        FApproved = target;
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (FOptions & goRowSelect)
            flags |= QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(target, flags);
        FApproved = QPersistentModelIndex();
    }
    scrollTo(target);
    return currentIndex() == target;
}

bool TMyStringGrid::MouseToCell(const QPoint &viewportPos, int &ACol, int &ARow) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return false;
    CellOfIndex(index, ACol, ARow);
    return true;
}

void TMyStringGrid::setOptions(TGridOptions options)
{
    FOptions = options;
    ApplyOptions();
}

void TMyStringGrid::setOption(TGridOption option, bool on)
{
    TGridOptions options = FOptions;
    options.setFlag(option, on);
    setOptions(options);
}

void TMyStringGrid::ApplyOptions()
{
    const bool rowSelect = FOptions & goRowSelect;
    if (rowSelect != (selectionBehavior() == SelectRows) && currentIndex().isValid()) {
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (rowSelect)
            flags |= QItemSelectionModel::Rows;
        selectionModel()->select(currentIndex(), flags);
    }
    setSelectionBehavior(rowSelect ? SelectRows : SelectItems);
    setSelectionMode((FOptions & goRangeSelect) ? ContiguousSelection : SingleSelection);
    setTabKeyNavigation(FOptions & goTabs);
    horizontalHeader()->setSectionResizeMode((FOptions & goColSizing) ? QHeaderView::Interactive
                                                                      : QHeaderView::Fixed);
    const bool editing = (FOptions & goEditing) && !rowSelect;
    if (!editing) {
        setEditTriggers(NoEditTriggers);
        setEditorMode(false);
        return;
    }
    EditTriggers triggers = DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked;
    if (FOptions & goAlwaysShowEditor) {
        triggers |= CurrentChanged;
        // Later, so that a move under way finishes first.
        QTimer::singleShot(0, this, &TMyStringGrid::ShowEditorIfNeeded);
    }
    setEditTriggers(triggers);
}

TInplaceEditListMy *TMyStringGrid::InplaceEditor() const
{
    if (FEditor && FEditorIndex.isValid() && indexWidget(FEditorIndex) == FEditor)
        return FEditor;
    return nullptr;
}

void TMyStringGrid::setEditorMode(bool on)
{
    if (on) {
        const bool editing = (FOptions & goEditing) && !(FOptions & goRowSelect);
        if (editing && currentIndex().isValid() && !InplaceEditor())
            edit(currentIndex());
        return;
    }
    if (TInplaceEditListMy *editor = InplaceEditor()) {
        editor->CloseUp(false);
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TMyStringGrid::ShowEditorIfNeeded()
{
    if ((FOptions & goAlwaysShowEditor) && hasFocus() && state() != EditingState)
        setEditorMode(true);
}

void TMyStringGrid::setButtonWidth(int width)
{
    FButtonWidth = width;
    if (TInplaceEditListMy *editor = InplaceEditor())
        editor->setButtonWidth(width);
}

void TMyStringGrid::setDropDownRows(int rows)
{
    FDropDownRows = rows;
    if (TInplaceEditListMy *editor = InplaceEditor())
        editor->setDropDownRows(rows);
}

QString TMyStringGrid::CellDisplayText(int ACol, int ARow) const
{
    return Cells(ACol, ARow);
}

Qt::Alignment TMyStringGrid::CellDisplayAlignment(int ACol, int ARow) const
{
    if (ARow == 0 || ACol < FFixedCols)
        return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool TMyStringGrid::SelectCell(int ACol, int ARow)
{
    bool canSelect = true;
    if (FOnSelectCell)
        FOnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

TEditStyle TMyStringGrid::GetEditStyle(int ACol, int ARow)
{
    TEditStyle style = esSimple;
    if (FOnGetEditStyle)
        FOnGetEditStyle(ACol, ARow, style);
    return style;
}

void TMyStringGrid::GetPickListItems(int ACol, int ARow, QStringList &items)
{
    if (FOnGetPickListitems)
        FOnGetPickListitems(ACol, ARow, items);
}

void TMyStringGrid::EditButtonClick(int ACol, int ARow)
{
    if (FOnEditButtonClick)
        FOnEditButtonClick(this, ACol, ARow);
}

void TMyStringGrid::KeyPress(int &key)
{
    if (FOnKeyPress)
        FOnKeyPress(this, key);
}

void TMyStringGrid::EditorTextChanged(const QPersistentModelIndex &index, const QString &text)
{
    if (!index.isValid())
        return;
    if (QTableWidgetItem *it = item(index.row(), index.column())) {
        if (it->text() != text)
            it->setText(text);
    } else if (!text.isEmpty()) {
        setItem(index.row(), index.column(), new QTableWidgetItem(text));
    }
}

void TMyStringGrid::TabOut(bool forward)
{
    setEditorMode(false);
    setFocus(Qt::OtherFocusReason);
    QAbstractScrollArea::focusNextPrevChild(forward);
}

void TMyStringGrid::MoveToNextCell(bool forward)
{
    FApproved = QPersistentModelIndex();
    const QModelIndex next = moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier);
    if (next.isValid() && next != currentIndex()) {
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (FOptions & goRowSelect)
            flags |= QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(next, flags);
        scrollTo(next);
    }
    FApproved = QPersistentModelIndex();
}

void TMyStringGrid::ColCountChanged(int, int)
{
}

void TMyStringGrid::UpdateCorner()
{
    if (FCorner)
        FCorner->update();
}

bool TMyStringGrid::ApproveMove(const QModelIndex &index)
{
    if (FSilent || !index.isValid())
        return true;
    const QModelIndex current = currentIndex();
    if (!current.isValid() || index == current)
        return true;
    if (FApproved.isValid() && FApproved == index) {
        FApproved = QPersistentModelIndex();
        return true;
    }
    FApproved = QPersistentModelIndex();
    return AskSelectCell(index);
}

bool TMyStringGrid::AskSelectCell(const QModelIndex &index)
{
    int col = 0;
    int row = 0;
    CellOfIndex(index, col, row);
    return SelectCell(col, row);
}

void TMyStringGrid::EnsureCurrent()
{
    if (currentIndex().isValid() || rowCount() == 0 || columnCount() == 0)
        return;
    SilentScope silent(this);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (FOptions & goRowSelect)
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(model()->index(0, 0), flags);
}

QModelIndex TMyStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    QModelIndex next;
    if ((cursorAction == MoveNext || cursorAction == MovePrevious) && current.isValid()) {
        // Tab runs through the row and wraps to the next row, and from the
        // last cell back to the first.
        int row = current.row();
        int col = current.column() + (cursorAction == MoveNext ? 1 : -1);
        if (col >= columnCount()) {
            col = 0;
            row = row + 1 < rowCount() ? row + 1 : 0;
        } else if (col < 0) {
            col = columnCount() - 1;
            row = row > 0 ? row - 1 : rowCount() - 1;
        }
        next = model()->index(row, col);
    } else {
        next = QTableWidget::moveCursor(cursorAction, modifiers);
    }
    if (FSilent || !next.isValid() || !current.isValid() || next == current)
        return next;
    if (!AskSelectCell(next))
        return current;
    FApproved = next;
    return next;
}

void TMyStringGrid::mousePressEvent(QMouseEvent *event)
{
    FApproved = QPersistentModelIndex();
    const QModelIndex target = indexAt(event->position().toPoint());
    const QModelIndex current = currentIndex();
    if (target.isValid() && current.isValid() && target != current && !FSilent) {
        if (!AskSelectCell(target)) {
            // The click has already taken the focus from the editor.
            QTimer::singleShot(0, this, &TMyStringGrid::ShowEditorIfNeeded);
            event->accept();
            return;
        }
        FApproved = target;
    }
    QTableWidget::mousePressEvent(event);
    FApproved = QPersistentModelIndex();
}

void TMyStringGrid::keyPressEvent(QKeyEvent *event)
{
    FApproved = QPersistentModelIndex();
    int key = event->key();
    // Keys coming up from the editor have been shown to KeyPress already.
    if (QApplication::focusWidget() == this) {
        KeyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (FOptions & goTabs) {
            MoveToNextCell(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if ((FOptions & goEditing) && !(FOptions & goRowSelect) && currentIndex().isValid()) {
            setEditorMode(true);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    if (key != event->key()) {
        QKeyEvent replaced(QEvent::KeyPress, key, event->modifiers());
        QTableWidget::keyPressEvent(&replaced);
        event->setAccepted(replaced.isAccepted());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TMyStringGrid::focusInEvent(QFocusEvent *event)
{
    QTableWidget::focusInEvent(event);
    if (FOptions & goAlwaysShowEditor)
        QTimer::singleShot(0, this, &TMyStringGrid::ShowEditorIfNeeded);
}

bool TMyStringGrid::Contains(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

void TMyStringGrid::OnFocusChanged(QWidget *old, QWidget *now)
{
    if (FOnExit && old && now && Contains(old) && !Contains(now))
        FOnExit(this);
}

bool TMyStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FCorner && event->type() == QEvent::Paint) {
        PaintCorner(FCorner);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void TMyStringGrid::PaintCorner(QWidget *corner)
{
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::OnlyOneSection;
    // The corner is a disabled button (no select-all); draw it like the headers.
    option.state |= QStyle::State_Raised | QStyle::State_Enabled;
    option.palette = palette();
    option.text = CellDisplayText(0, 0);
    option.textAlignment = CellDisplayAlignment(0, 0);
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
}
