// Entry grid behaviour a user meets: moving the current cell through the
// selection event, the cell editor's keys, and the pick list.
#include "controls/MyStringGrid2.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An entry grid as the document window sets it up, shown and focused.
struct EntryGrid {
    QDialog window;
    QLineEdit *other = nullptr;
    TMyStringGrid2 *grid = nullptr;

    EntryGrid()
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new TMyStringGrid2(&window);
        other = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->setColCount(4);
        grid->setRowCount(11);
        grid->setCells(1, 0, QStringLiteral("商品名称"));
        grid->setCells(2, 0, QStringLiteral("单价"));
        grid->setCells(3, 0, QStringLiteral("数量"));
        grid->setXuHaoLieBiaoTi(QStringLiteral("序号"));
        grid->setOptions(goEditing | goTabs | goAlwaysShowEditor | goColSizing | goRangeSelect);
        grid->setButtonWidth(0);
        grid->setDropDownRows(8);
        window.resize(500, 400);
    }

    bool showAndFocus()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        grid->setFocus();
        return QTest::qWaitFor([this] { return grid->InplaceEditor() != nullptr; });
    }

    QPoint cellCenter(int col, int row) const
    {
        return grid->visualRect(grid->IndexOfCell(col, row)).center();
    }
};

struct Move {
    int oldCol, oldRow, col, row;
};

QStringList twentyWords()
{
    QStringList words;
    for (int i = 1; i <= 20; ++i)
        words << QStringLiteral("商品%1").arg(i, 2, 10, QLatin1Char('0'));
    return words;
}

} // namespace

class MyStringGridTest : public QObject {
    Q_OBJECT

private slots:
    void cellsAddressHeaderRowAndFixedColumn();
    void selectionEventSeesOldCell_data();
    void selectionEventSeesOldCell();
    void normalisingTheLeftCellSurvivesTheEditor();
    void editorKeys();
    void keyPressHandlerSeesEditorKeysFirst();
    void ellipsisButtonFiresEvent();
    void pickListShowsEightOfTwentyWords();
    void pickListAskedOnceAndAgainWhenEmpty();
    void pickListChoosesAndCycles();
    void buttonWidthFollowsGrid();
    void exitEventWhenFocusLeaves();
};

void MyStringGridTest::cellsAddressHeaderRowAndFixedColumn()
{
    TMyStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(3);
    grid.setCells(0, 0, QStringLiteral("角"));
    grid.setCells(1, 0, QStringLiteral("列一"));
    grid.setCells(0, 2, QStringLiteral("二"));
    grid.setCells(2, 1, QStringLiteral("x"));
    QCOMPARE(grid.Rows(0), QStringList({QStringLiteral("角"), QStringLiteral("列一"), QString()}));
    QCOMPARE(grid.Cells(2, 1), QStringLiteral("x"));
    QCOMPARE(grid.CellDisplayText(0, 2), QStringLiteral("二"));
    QCOMPARE(grid.columnCount(), 2);
    QCOMPARE(grid.rowCount(), 2);

    // Without a fixed column every column holds data; contents keep their place.
    grid.setFixedCols(0);
    QCOMPARE(grid.ColCount(), 3);
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(grid.Cells(1, 0), QStringLiteral("列一"));
    QCOMPARE(grid.Cells(0, 2), QStringLiteral("二"));
    QCOMPARE(grid.Cells(2, 1), QStringLiteral("x"));
    QVERIFY(grid.IndexOfCell(0, 1).isValid());

    // Out of range reads are empty and writes are ignored.
    grid.setCells(9, 9, QStringLiteral("y"));
    QCOMPARE(grid.Cells(9, 9), QString());
}

void MyStringGridTest::selectionEventSeesOldCell_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("arrow key in editor") << 0 << 1 << 2;
    QTest::newRow("mouse") << 1 << 2 << 3;
    QTest::newRow("tab in editor") << 2 << 2 << 1;
    QTest::newRow("program") << 3 << 3 << 4;
    QTest::newRow("tab wraps to next row") << 4 << 1 << 2;
}

void MyStringGridTest::selectionEventSeesOldCell()
{
    QFETCH(int, how);
    QFETCH(int, col);
    QFETCH(int, row);
    EntryGrid f;
    QVERIFY(f.showAndFocus());
    if (how == 4)
        QVERIFY(f.grid->SetCurrentCell(3, 1));
    const int startCol = f.grid->Col();
    const int startRow = f.grid->Row();

    QList<Move> moves;
    bool allow = false;
    f.grid->setOnSelectCell([&](TMyStringGrid *sender, int c, int r, bool &canSelect) {
        moves << Move{sender->Col(), sender->Row(), c, r};
        canSelect = allow;
    });
    auto act = [&] {
        switch (how) {
        case 0:
            QTest::keyClick(f.grid->InplaceEditor(), Qt::Key_Down);
            break;
        case 1:
            QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.cellCenter(col, row));
            break;
        case 2:
        case 4:
            QTest::keyClick(f.grid->InplaceEditor(), Qt::Key_Tab);
            break;
        default:
            f.grid->SetCurrentCell(col, row);
            break;
        }
    };

    // Refused: the current cell and its editor stay.
    QTest::keyClicks(f.grid->InplaceEditor(), QStringLiteral("ab"));
    act();
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves.at(0).oldCol, startCol);
    QCOMPARE(moves.at(0).oldRow, startRow);
    QCOMPARE(moves.at(0).col, col);
    QCOMPARE(moves.at(0).row, row);
    QCOMPARE(f.grid->Col(), startCol);
    QCOMPARE(f.grid->Row(), startRow);
    QVERIFY(QTest::qWaitFor([&] { return f.grid->InplaceEditor() != nullptr; }));
    QCOMPARE(f.grid->InplaceEditor()->text(), QStringLiteral("ab"));
    QCOMPARE(f.grid->Cells(startCol, startRow), QStringLiteral("ab"));

    // Allowed: asked once more with the old cell still current, then moved.
    allow = true;
    act();
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves.at(1).oldCol, startCol);
    QCOMPARE(moves.at(1).oldRow, startRow);
    QCOMPARE(f.grid->Col(), col);
    QCOMPARE(f.grid->Row(), row);
    QVERIFY(QTest::qWaitFor([&] { return f.grid->InplaceEditor() != nullptr; }));
    QCOMPARE(f.grid->Cells(startCol, startRow), QStringLiteral("ab"));
}

// The document window rewrites the cell being left from the selection event;
// the editor closing afterwards must not write the typed text back over it.
void MyStringGridTest::normalisingTheLeftCellSurvivesTheEditor()
{
    EntryGrid f;
    QVERIFY(f.showAndFocus());
    QVERIFY(f.grid->SetCurrentCell(2, 1));
    QVERIFY(QTest::qWaitFor([&] { return f.grid->InplaceEditor() != nullptr; }));
    QTest::keyClicks(f.grid->InplaceEditor(), QStringLiteral("3.456"));
    QCOMPARE(f.grid->Cells(2, 1), QStringLiteral("3.456"));

    f.grid->setOnSelectCell([](TMyStringGrid *sender, int, int, bool &) {
        const QString price = sender->Cells(sender->Col(), sender->Row());
        sender->setCells(sender->Col(), sender->Row(), QString::number(price.toDouble(), 'f', 2));
    });
    QTest::keyClick(f.grid->InplaceEditor(), Qt::Key_Tab);
    QCOMPARE(f.grid->Col(), 3);
    QCOMPARE(f.grid->Cells(2, 1), QStringLiteral("3.46"));
    QTest::qWait(20);
    QCOMPARE(f.grid->Cells(2, 1), QStringLiteral("3.46"));
}

void MyStringGridTest::editorKeys()
{
    EntryGrid f;
    QVERIFY(f.showAndFocus());
    TInplaceEditListMy *editor = f.grid->InplaceEditor();
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QCOMPARE(editor->selectedText(), QString());

    // Enter selects the whole text, and a second Enter drops the selection.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(editor->selectedText(), QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Enter);
    QCOMPARE(editor->selectedText(), QString());
    QCOMPARE(f.grid->Col(), 1);

    // Esc is swallowed: the editor keeps its text and the dialog stays open.
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(f.window.isVisible());
    QCOMPARE(f.grid->InplaceEditor(), editor);
    QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("abc"));

    // Shift+Tab goes back and wraps to the last cell of the previous row.
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.grid->Col(), 3);
    QCOMPARE(f.grid->Row(), 10);

    // Without editing no editor opens.
    f.grid->setOption(goEditing, false);
    QVERIFY(!f.grid->InplaceEditor());
    QVERIFY(f.grid->SetCurrentCell(1, 1));
    QTest::qWait(20);
    QVERIFY(!f.grid->InplaceEditor());
}

void MyStringGridTest::keyPressHandlerSeesEditorKeysFirst()
{
    EntryGrid f;
    QVERIFY(f.showAndFocus());
    QList<int> seen;
    f.grid->setOnKeyPress([&](TMyStringGrid *, int &key) {
        seen << key;
        if (key == Qt::Key_Return)
            key = Qt::Key_Tab; // the document window's "Enter moves on"
        else if (key == Qt::Key_X)
            key = 0;
    });
    QTest::keyClicks(f.grid->InplaceEditor(), QStringLiteral("axb"));
    QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("ab"));
    QTest::keyClick(f.grid->InplaceEditor(), Qt::Key_Return);
    QCOMPARE(f.grid->Col(), 2);
    QCOMPARE(seen, QList<int>({Qt::Key_A, Qt::Key_X, Qt::Key_B, Qt::Key_Return}));
}

void MyStringGridTest::ellipsisButtonFiresEvent()
{
    EntryGrid f;
    f.grid->setOnGetEditStyle([](int col, int, TEditStyle &style) {
        if (col == 2)
            style = esEllipsis;
    });
    QList<QPoint> clicks;
    f.grid->setOnEditButtonClick([&](TMyStringGrid *, int col, int row) { clicks << QPoint(col, row); });
    QVERIFY(f.showAndFocus());
    QCOMPARE(f.grid->InplaceEditor()->EditStyle(), esSimple);
    QVERIFY(!f.grid->InplaceEditor()->EditButton()->isVisible());

    QVERIFY(f.grid->SetCurrentCell(2, 3));
    QVERIFY(QTest::qWaitFor([&] { return f.grid->InplaceEditor() != nullptr; }));
    TInplaceEditListMy *editor = f.grid->InplaceEditor();
    QCOMPARE(editor->EditStyle(), esEllipsis);
    QVERIFY(editor->EditButton()->isVisible());
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(editor->EditButton(), Qt::LeftButton);
    QCOMPARE(clicks, QList<QPoint>({QPoint(2, 3), QPoint(2, 3)}));
}

void MyStringGridTest::pickListShowsEightOfTwentyWords()
{
    EntryGrid f;
    QStringList words = twentyWords();
    words.last() = QStringLiteral("商品20 一个比单元格宽得多的商品名称");
    f.grid->setOnGetEditStyle([](int col, int, TEditStyle &style) {
        if (col == 1)
            style = esPickList;
    });
    f.grid->setOnGetPickListitems([&](int, int, QStringList &items) { items = words; });
    QVERIFY(f.showAndFocus());
    TInplaceEditListMy *editor = f.grid->InplaceEditor();
    QCOMPARE(editor->EditStyle(), esPickList);

    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    QListWidget *list = editor->PickList();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QCOMPARE(list->count(), 20);
    QCOMPARE(list->item(19)->text(), words.last());
    const int rowHeight = list->sizeHintForRow(0);
    QVERIFY(rowHeight > 0);
    QCOMPARE(list->viewport()->height() / rowHeight, 8);
    QCOMPARE(list->viewport()->height() % rowHeight, 0);
    QVERIFY(list->verticalScrollBar()->isVisible());
    // As wide as the cell at least and as the longest word, and below the cell.
    QVERIFY(list->width() >= f.grid->ColWidths(1));
    QVERIFY(list->width() > list->sizeHintForColumn(0) + list->verticalScrollBar()->width());
    QVERIFY(list->sizeHintForColumn(0) > f.grid->ColWidths(1));
    QCOMPARE(list->geometry().top(), editor->mapToGlobal(QPoint(0, editor->height())).y());

    // Fewer items than rows: the list is just as high as its items.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!editor->ListVisible());
    f.grid->setDropDownRows(30);
    QCOMPARE(editor->DropDownRows(), 30);
    editor->DropDown();
    QCOMPARE(list->viewport()->height() / rowHeight, 20);
    QVERIFY(!list->verticalScrollBar()->isVisible());
    editor->CloseUp(false);
}

void MyStringGridTest::pickListAskedOnceAndAgainWhenEmpty()
{
    EntryGrid f;
    int asked = 0;
    bool answerEmpty = true;
    f.grid->setOnGetEditStyle([](int col, int, TEditStyle &style) {
        if (col == 1)
            style = esPickList;
    });
    f.grid->setOnGetPickListitems([&](int col, int row, QStringList &items) {
        ++asked;
        QCOMPARE(col, 1);
        QVERIFY(row >= 1);
        if (!answerEmpty)
            items = twentyWords();
    });
    QVERIFY(f.showAndFocus());
    TInplaceEditListMy *editor = f.grid->InplaceEditor();
    QCOMPARE(asked, 0); // not before the first drop-down

    // An empty answer shows an empty list and is asked again next time.
    editor->DropDown();
    QVERIFY(editor->ListVisible());
    QCOMPARE(editor->PickList()->count(), 0);
    editor->CloseUp(false);
    answerEmpty = false;
    editor->DropDown();
    editor->CloseUp(false);
    QCOMPARE(asked, 2);
    QCOMPARE(editor->PickList()->count(), 20);

    // Filled once, it is kept for this cell.
    QTest::mouseClick(editor->EditButton(), Qt::LeftButton);
    QVERIFY(editor->ListVisible());
    editor->CloseUp(false);
    QCOMPARE(asked, 2);

    // Another cell asks afresh.
    QVERIFY(f.grid->SetCurrentCell(1, 2));
    QVERIFY(QTest::qWaitFor([&] { return f.grid->InplaceEditor() && f.grid->InplaceEditor() != editor; }));
    f.grid->InplaceEditor()->DropDown();
    f.grid->InplaceEditor()->CloseUp(false);
    QCOMPARE(asked, 3);
}

void MyStringGridTest::pickListChoosesAndCycles()
{
    EntryGrid f;
    const QStringList words = {QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("米")};
    f.grid->setOnGetEditStyle([](int, int, TEditStyle &style) { style = esPickList; });
    f.grid->setOnGetPickListitems([&](int, int, QStringList &items) { items = words; });
    f.grid->setCells(1, 1, QStringLiteral("箱"));
    QVERIFY(f.showAndFocus());
    TInplaceEditListMy *editor = f.grid->InplaceEditor();
    QCOMPARE(editor->text(), QStringLiteral("箱"));

    // The item equal to the cell is preselected; Enter takes the highlighted one.
    editor->DropDown();
    QListWidget *list = editor->PickList();
    QCOMPARE(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!editor->ListVisible());
    QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("米"));

    // Esc closes without choosing.
    editor->DropDown();
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("米"));

    // A click on an item chooses it.
    editor->DropDown();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QVERIFY(!editor->ListVisible());
    QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("个"));

    // A double click steps to the next word, after the last comes the first.
    QTest::mouseDClick(editor, Qt::LeftButton);
    QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("箱"));
    QTest::mouseDClick(editor, Qt::LeftButton);
    QTest::mouseDClick(editor, Qt::LeftButton);
    QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("个"));
    // Words typed by hand are kept as they are.
    editor->selectAll();
    editor->insert(QStringLiteral("桶"));
    QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("桶"));
}

void MyStringGridTest::buttonWidthFollowsGrid()
{
    EntryGrid f;
    f.grid->setOnGetEditStyle([](int, int, TEditStyle &style) { style = esPickList; });
    QVERIFY(f.showAndFocus());
    TInplaceEditListMy *editor = f.grid->InplaceEditor();
    const int scrollBar = editor->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, editor);
    QCOMPARE(editor->EditButton()->width(), scrollBar);
    f.grid->setButtonWidth(30);
    QCOMPARE(editor->EditButton()->width(), 30);
    QCOMPARE(editor->EditButton()->geometry().right(), editor->rect().right());
}

void MyStringGridTest::exitEventWhenFocusLeaves()
{
    EntryGrid f;
    int exits = 0;
    f.grid->setOnExit([&](TMyStringGrid *) { ++exits; });
    f.grid->setOnGetEditStyle([](int, int, TEditStyle &style) { style = esPickList; });
    f.grid->setOnGetPickListitems([](int, int, QStringList &items) { items = twentyWords(); });
    QVERIFY(f.showAndFocus());
    // Opening the pick list and moving between cells stays inside the grid.
    f.grid->InplaceEditor()->DropDown();
    f.grid->InplaceEditor()->CloseUp(false);
    QTest::keyClick(f.grid->InplaceEditor(), Qt::Key_Tab);
    QCOMPARE(exits, 0);
    f.other->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return f.other->hasFocus(); }));
    QCOMPARE(exits, 1);
    QCOMPARE(f.grid->Cells(2, 1), QString());
}

QTEST_MAIN(MyStringGridTest)
#include "MyStringGridTest.moc"
