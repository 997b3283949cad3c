// The sort settings dialog driven by button clicks, with the boxes answered
// by a scripted prompter.
#include "client/documents/PaiXuSeZhi.h"
#include "controls/MyStringGrid.h"
#include "platform/ui/ScriptedPrompter.h"
#include "shared/DefaultColInfos.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The header model with a two-column multi sort: 客户名称 ascending, 单据编号 descending.
TCols_vt multiSortModel()
{
    TCols_vt cols;
    DanJuZbzdSet(cols);
    cols.SortFields = {"KHMC", "DJBH"};
    cols.SortValues = {"Asc", "DESC"};
    cols.SortType = MuiltFieldSort;
    return cols;
}

QStringList sortRows(const TFrmPaiXuSeZhi &dlg)
{
    QStringList rows;
    for (int row = 1; row < dlg.ValLstEdt1->RowCount(); ++row)
        rows << dlg.ValLstEdt1->Cells(0, row) + "=" + dlg.ValLstEdt1->Cells(1, row);
    return rows;
}

void selectInList(TFrmPaiXuSeZhi &dlg, const QString &caption)
{
    dlg.lst1->setCurrentItem(dlg.lst1->findItems(caption, Qt::MatchExactly).value(0));
}

} // namespace

class PaiXuSeZhiTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheModel();
    void radioButtonsSwitchTheState();
    void addingTwiceIsRefused();
    void emptyListSavesOnlyForSingleSort();
    void directionsAndOrderAreSaved();
    void cancelLeavesModelUnchanged();
    void unknownColumnStopsTheSave();
    void wrongSortKindCloses();

private:
    ScriptedPrompter m_prompter;
};

void PaiXuSeZhiTest::init()
{
    m_prompter.clear();
    Prompter::install(&m_prompter);
}

void PaiXuSeZhiTest::cleanup()
{
    Prompter::install(nullptr);
}

void PaiXuSeZhiTest::showsTheModel()
{
    TCols_vt cols = multiSortModel();
    cols.ColInfos[cols.IndexOfDbZdm("BZ")].XSFS = lxsYinCang;
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    dlg.show();

    QCOMPARE(dlg.windowTitle(), QStringLiteral("排序设置"));
    QVERIFY(dlg.RBtn2->isChecked());
    QVERIFY(!dlg.RBtn1->isChecked());
    QVERIFY(dlg.pnl5->isEnabled());
    QCOMPARE(dlg.height(), 540);
    // Every column but the always hidden one, hidden ones included.
    QCOMPARE(dlg.lst1->count(), 12);
    QCOMPARE(dlg.lst1->item(0)->text(), QStringLiteral("单据编号"));
    QCOMPARE(dlg.lst1->item(11)->text(), QStringLiteral("备注"));
    QCOMPARE(dlg.lst1->currentRow(), 0);
    QCOMPARE(dlg.ValLstEdt1->Rows(0), QStringList({"列名", "排序方式"}));
    QCOMPARE(dlg.ValLstEdt1->ColWidths(0), 131);
    QCOMPARE(dlg.ValLstEdt1->ColWidths(1), 91);
    QCOMPARE(sortRows(dlg), QStringList({"客户名称=升", "单据编号=降"}));
    QCOMPARE(dlg.ValLstEdt1->Row(), 1);
    QVERIFY(m_prompter.calls().isEmpty());
}

void PaiXuSeZhiTest::radioButtonsSwitchTheState()
{
    TCols_vt cols;
    DanJuZbzdSet(cols);
    QWidget mainWindow;
    mainWindow.setGeometry(100, 50, 900, 700);
    mainWindow.show();
    TFrmPaiXuSeZhi dlg(&mainWindow);
    dlg.Lbzd = &cols;
    dlg.show();
    QVERIFY(dlg.RBtn1->isChecked());
    QVERIFY(!dlg.pnl5->isEnabled());
    QCOMPARE(dlg.height(), 275);
    QCOMPARE(dlg.y(), mainWindow.frameGeometry().top() + (mainWindow.frameGeometry().height() - 275) / 2);

    dlg.RBtn2->click();
    QVERIFY(dlg.RBtn2->isChecked());
    QVERIFY(!dlg.RBtn1->isChecked());
    QVERIFY(dlg.pnl5->isEnabled());
    QCOMPARE(dlg.height(), 540);
    QCOMPARE(dlg.y(), mainWindow.frameGeometry().top() + (mainWindow.frameGeometry().height() - 540) / 2);

    dlg.RBtn1->click();
    QVERIFY(dlg.RBtn1->isChecked());
    QVERIFY(!dlg.RBtn2->isChecked());
    QVERIFY(!dlg.pnl5->isEnabled());
    QCOMPARE(dlg.height(), 275);
}

void PaiXuSeZhiTest::addingTwiceIsRefused()
{
    TCols_vt cols = multiSortModel();
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    dlg.show();
    selectInList(dlg, "经手人");
    dlg.btn3->click();
    QCOMPARE(sortRows(dlg), QStringList({"客户名称=升", "单据编号=降", "经手人=降"}));
    QCOMPARE(dlg.ValLstEdt1->Row(), 3);
    dlg.btn3->click();
    selectInList(dlg, "客户名称");
    dlg.btn3->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList(2, QStringLiteral("此列已在排序列中，不可重复添加！")));
    QCOMPARE(sortRows(dlg).size(), 3);
}

void PaiXuSeZhiTest::emptyListSavesOnlyForSingleSort()
{
    TCols_vt cols = multiSortModel();
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    dlg.show();
    dlg.btn4->click();
    dlg.btn4->click();
    dlg.btn4->click(); // nothing left to remove
    QCOMPARE(dlg.SortRowCount(), 0);

    // Multi-column sort needs a column: refused, nothing changes, still open.
    dlg.btn1->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList({QStringLiteral("多列排序时，至少有一个列参与排序！")}));
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.HadSave);
    QCOMPARE(cols.SortFields, QStringList({"KHMC", "DJBH"}));
    QCOMPARE(cols.SortValues, QStringList({"Asc", "DESC"}));
    QCOMPARE(cols.SortType, MuiltFieldSort);

    // Single-column sort takes the empty list.
    dlg.RBtn1->click();
    dlg.btn1->click();
    QVERIFY(dlg.HadSave);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(cols.SortFields.isEmpty());
    QVERIFY(cols.SortValues.isEmpty());
    QCOMPARE(cols.SortType, SingleFieldSort);
    QCOMPARE(cols.SortField, QStringLiteral("DJBH"));
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::Hint), 1);
}

void PaiXuSeZhiTest::directionsAndOrderAreSaved()
{
    TCols_vt cols = multiSortModel();
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    dlg.show();
    selectInList(dlg, "业务日期");
    dlg.btn3->click();
    selectInList(dlg, "经手人");
    dlg.btn3->click();

    // Move 业务日期 (row 3) to the top; the first move up at the top does nothing.
    QVERIFY(dlg.ValLstEdt1->setRow(3));
    dlg.btn5->click();
    dlg.btn5->click();
    dlg.btn5->click();
    QCOMPARE(dlg.ValLstEdt1->Row(), 1);
    dlg.btn6->click();
    dlg.btn6->click();
    dlg.btn6->click();
    dlg.btn6->click(); // at the bottom already
    QCOMPARE(dlg.ValLstEdt1->Row(), 4);
    dlg.btn5->click();
    dlg.btn5->click();
    dlg.btn5->click();
    QCOMPARE(sortRows(dlg), QStringList({"业务日期=降", "客户名称=升", "单据编号=降", "经手人=降"}));

    // The direction cell takes a pick or any typed word; only "升" means ascending.
    QVERIFY(dlg.ValLstEdt1->SetCurrentCell(1, 1));
    dlg.ValLstEdt1->setEditorMode(true);
    TInplaceEditListMy *editor = dlg.ValLstEdt1->InplaceEditor();
    QVERIFY(editor);
    QCOMPARE(editor->EditStyle(), esPickList);
    editor->DropDown();
    QCOMPARE(editor->PickList()->count(), 2);
    editor->PickList()->setCurrentRow(0);
    editor->CloseUp(true);
    QCOMPARE(dlg.ValLstEdt1->Cells(1, 1), QStringLiteral("升"));
    QVERIFY(dlg.ValLstEdt1->SetCurrentCell(1, 2));
    dlg.ValLstEdt1->setEditorMode(true);
    dlg.ValLstEdt1->InplaceEditor()->selectAll();
    dlg.ValLstEdt1->InplaceEditor()->insert(QStringLiteral("升序"));
    // The column names themselves cannot be edited.
    QVERIFY(dlg.ValLstEdt1->SetCurrentCell(0, 3));
    dlg.ValLstEdt1->setEditorMode(true);
    QVERIFY(!dlg.ValLstEdt1->InplaceEditor());

    dlg.btn1->click();
    QVERIFY(dlg.HadSave);
    QCOMPARE(cols.SortFields, QStringList({"YWRQ", "KHMC", "DJBH", "JSR"}));
    QCOMPARE(cols.SortValues, QStringList({"asc", "desc", "desc", "desc"}));
    QCOMPARE(cols.SortType, MuiltFieldSort);
    QVERIFY(m_prompter.calls().isEmpty());
}

void PaiXuSeZhiTest::cancelLeavesModelUnchanged()
{
    TCols_vt cols = multiSortModel();
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    dlg.show();
    dlg.btn4->click();
    selectInList(dlg, "备注");
    dlg.btn3->click();
    dlg.RBtn1->click();
    dlg.btn2->click();
    QVERIFY(!dlg.HadSave);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(cols.SortFields, QStringList({"KHMC", "DJBH"}));
    QCOMPARE(cols.SortValues, QStringList({"Asc", "DESC"}));
    QCOMPARE(cols.SortType, MuiltFieldSort);
}

void PaiXuSeZhiTest::unknownColumnStopsTheSave()
{
    TCols_vt cols = multiSortModel();
    cols.SortFields = {"DJBH", "GONE"};
    cols.SortValues = {"asc", "asc"};
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    dlg.show();
    QCOMPARE(sortRows(dlg), QStringList({"单据编号=升", "GONE=升"}));
    dlg.btn1->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList({QStringLiteral("第2行的列不存在！")}));
    QVERIFY(!dlg.HadSave);
    QCOMPARE(cols.SortFields, QStringList({"DJBH", "GONE"}));

    // Without the unknown row it saves.
    QVERIFY(dlg.ValLstEdt1->setRow(2));
    dlg.btn4->click();
    dlg.btn1->click();
    QVERIFY(dlg.HadSave);
    QCOMPARE(cols.SortFields, QStringList({"DJBH"}));
}

void PaiXuSeZhiTest::wrongSortKindCloses()
{
    TCols_vt cols;
    DanJuZbzdSet(cols);
    cols.SortType = TSortType(7);
    TFrmPaiXuSeZhi dlg;
    dlg.Lbzd = &cols;
    dlg.show();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList({QStringLiteral("传入类型错误！")}));
    QVERIFY(QTest::qWaitFor([&] { return !dlg.isVisible(); }));
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.HadSave);
}

QTEST_MAIN(PaiXuSeZhiTest)
#include "PaiXuSeZhiTest.moc"
