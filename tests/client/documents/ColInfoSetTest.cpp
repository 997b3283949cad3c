// The column settings dialog driven by button clicks, with the boxes answered
// by a scripted prompter.
#include "client/documents/ColInfoSet.h"
#include "controls/MyStringGrid.h"
#include "platform/ui/ScriptedPrompter.h"
#include "shared/DefaultColInfos.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

QStringList fieldOrder(const TCols_vt &cols)
{
    QStringList names;
    for (const TColInfo_vt &info : cols.ColInfos)
        names << info.DbZdm;
    return names;
}

QStringList column(const TMyStringGrid *grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid->RowCount(); ++row)
        texts << grid->Cells(col, row);
    return texts;
}

int rowOf(const TMyStringGrid *grid, const QString &caption)
{
    return int(column(grid, 1).indexOf(caption)) + 1;
}

} // namespace

class ColInfoSetTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheColumnsOfItsView_data();
    void showsTheColumnsOfItsView();
    void savingUnchangedSetsFlagAndKeepsHiddenAtEnd();
    void toggleModeAndRefusals_data();
    void toggleModeAndRefusals();
    void alignmentCycles();
    void movingRowsReordersTheModel();
    void cancelLeavesModelUnchanged();
    void lockedColumnsApplied();
    void buttonsNeedARow();

private:
    ScriptedPrompter m_prompter;
};

void ColInfoSetTest::init()
{
    m_prompter.clear();
    Prompter::install(&m_prompter);
}

void ColInfoSetTest::cleanup()
{
    Prompter::install(nullptr);
}

void ColInfoSetTest::showsTheColumnsOfItsView_data()
{
    QTest::addColumn<int>("showType");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QString>("toggleCaption");
    QTest::addColumn<bool>("lockVisible");

    QTest::newRow("display mode, list columns")
        << int(Xs) << QStringList({"序号", "列名", "对齐方式", "是否显示"})
        << QStringList({"单据编号", "订单号", "客户名称", "经手人", "业务日期", "录入时间", "录入员",
                        "已打印", "有效", "已入账", "单据金额", "备注"})
        << QStringList({"显示", "隐藏", "必显", "显示", "显示", "显示", "显示", "显示", "显示", "显示",
                        "显示", "显示"})
        << QStringLiteral("切换是否显示") << true;
    QTest::newRow("fill mode, entry columns")
        << int(Tx) << QStringList({"序号", "列名", "对齐方式", "是否填写"})
        << QStringList({"商品名称", "型号规格", "单位", "单价", "数量", "金额", "备注"})
        << QStringList({"必填", "填写", "不填", "必填", "必填", "必填", "填写"})
        << QStringLiteral("切换是否填写") << false;
}

void ColInfoSetTest::showsTheColumnsOfItsView()
{
    QFETCH(int, showType);
    QFETCH(QStringList, header);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, modes);
    QFETCH(QString, toggleCaption);
    QFETCH(bool, lockVisible);

    TCols_vt cols;
    if (showType == Xs) {
        DanJuZbzdSet(cols);
        cols.ColInfos[cols.IndexOfDbZdm("DDH")].XSFS = lxsYinCang;
        cols.ColInfos[cols.IndexOfDbZdm("KHMC")].XSFS = lxsBiXian;
    } else {
        DanJuCbzdSet(cols);
        cols.ColInfos[cols.IndexOfDbZdm("DW")].TXfs = ltxBuTian;
    }
    cols.setSuoDinLieSu(2);
    cols.ColInfos[cols.IndexOfDbZdm("BZ")].Dqfs = dqfsLeft;

    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = TSetType(showType);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("列设置"));
    QCOMPARE(dlg.lblCaption->text(), QStringLiteral("列显示设置"));
    QCOMPARE(dlg.StrGrd1->Rows(0), header);
    QCOMPARE(column(dlg.StrGrd1, 1), captions);
    QCOMPARE(column(dlg.StrGrd1, 3), modes);
    QStringList numbers;
    for (int i = 1; i <= captions.size(); ++i)
        numbers << QString::number(i);
    QCOMPARE(column(dlg.StrGrd1, 0), numbers);
    QCOMPARE(dlg.StrGrd1->Cells(2, rowOf(dlg.StrGrd1, "备注")), QStringLiteral("左对齐"));
    QCOMPARE(dlg.StrGrd1->Cells(2, 1), QStringLiteral("中间对齐"));
    QCOMPARE(dlg.btn5->text(), toggleCaption);
    QCOMPARE(dlg.se1->isVisible(), lockVisible);
    QCOMPARE(dlg.lbl1->isVisible(), lockVisible);
    QCOMPARE(dlg.se1->value(), 2);
    QCOMPARE(QList<int>({dlg.StrGrd1->ColWidths(0), dlg.StrGrd1->ColWidths(1), dlg.StrGrd1->ColWidths(2),
                         dlg.StrGrd1->ColWidths(3)}),
             QList<int>({25, 105, 70, 70}));
    QVERIFY(!dlg.StrGrd1->editTriggers());
    QCOMPARE(dlg.StrGrd1->selectionBehavior(), QAbstractItemView::SelectRows);
}

void ColInfoSetTest::savingUnchangedSetsFlagAndKeepsHiddenAtEnd()
{
    TCols_vt cols;
    DanJuZbzdSet(cols);
    const TCols_vt before = cols;
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = Xs;
    dlg.show();
    dlg.btn2->click();

    QVERIFY(dlg.HasSave);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
    // The always-hidden serial number went behind the listed columns, unchanged.
    QStringList expected = fieldOrder(before).mid(1);
    expected << "LSH";
    QCOMPARE(fieldOrder(cols), expected);
    QCOMPARE(cols.ColInfos.last(), before.ColInfos.first());
    for (int i = 0; i < 12; ++i)
        QCOMPARE(cols.ColInfos.at(i), before.ColInfos.at(i + 1));
    QCOMPARE(cols.SortFields, before.SortFields);
    QVERIFY(m_prompter.calls().isEmpty());
}

void ColInfoSetTest::toggleModeAndRefusals_data()
{
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("fixedCaption");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("freeCaption");
    QTest::addColumn<QString>("toggledText");

    QTest::newRow("display mode") << int(Xs) << QStringLiteral("客户名称")
                                  << QStringLiteral("该列为“必显”或者“必隐”列不能更改显示方式！")
                                  << QStringLiteral("订单号") << QStringLiteral("隐藏");
    QTest::newRow("fill mode") << int(Tx) << QStringLiteral("单价")
                               << QStringLiteral("该列为“必填”或者“必不填”列不能更改显示方式！")
                               << QStringLiteral("型号规格") << QStringLiteral("不填");
}

void ColInfoSetTest::toggleModeAndRefusals()
{
    QFETCH(int, showType);
    QFETCH(QString, fixedCaption);
    QFETCH(QString, refusal);
    QFETCH(QString, freeCaption);
    QFETCH(QString, toggledText);

    TCols_vt cols;
    if (showType == Xs) {
        DanJuZbzdSet(cols);
        cols.ColInfos[cols.IndexOfCxXsm(fixedCaption)].XSFS = lxsBiXian;
    } else {
        DanJuCbzdSet(cols);
    }
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = TSetType(showType);
    dlg.show();
    TMyStringGrid *grid = dlg.StrGrd1;

    const int fixedRow = rowOf(grid, fixedCaption);
    QVERIFY(grid->setRow(fixedRow));
    const QString fixedText = grid->Cells(3, fixedRow);
    dlg.btn5->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList({refusal}));
    QCOMPARE(grid->Cells(3, fixedRow), fixedText);

    const int freeRow = rowOf(grid, freeCaption);
    QVERIFY(grid->setRow(freeRow));
    const QString freeText = grid->Cells(3, freeRow);
    dlg.btn5->click();
    QCOMPARE(grid->Cells(3, freeRow), toggledText);
    dlg.btn5->click();
    QCOMPARE(grid->Cells(3, freeRow), freeText);
    dlg.btn5->click();
    dlg.btn2->click();

    const TColInfo_vt &freeColumn = cols.ColInfos.at(cols.IndexOfCxXsm(freeCaption));
    const TColInfo_vt &fixedColumn = cols.ColInfos.at(cols.IndexOfCxXsm(fixedCaption));
    if (showType == Xs) {
        QCOMPARE(freeColumn.XSFS, lxsYinCang);
        QCOMPARE(fixedColumn.XSFS, lxsBiXian);
    } else {
        QCOMPARE(freeColumn.TXfs, ltxBuTian);
        QCOMPARE(fixedColumn.TXfs, ltxBiTian);
        // The fill-mode view leaves display modes alone and keeps never-filled columns at the end.
        QCOMPARE(freeColumn.XSFS, lxsXianShi);
        QCOMPARE(fieldOrder(cols).mid(7), QStringList({"LSH", "XH"}));
    }
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::Hint), 1);
}

void ColInfoSetTest::alignmentCycles()
{
    TCols_vt cols;
    DanJuZbzdSet(cols);
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = Xs;
    dlg.show();
    QVERIFY(dlg.StrGrd1->setRow(2));
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        dlg.btn1->click();
        seen << dlg.StrGrd1->Cells(2, 2);
    }
    QCOMPARE(seen, QStringList({"左对齐", "右对齐", "中间对齐", "左对齐"}));
    QVERIFY(dlg.StrGrd1->setRow(3));
    dlg.btn1->click();
    dlg.btn1->click();
    dlg.btn2->click();
    QCOMPARE(cols.ColInfos.at(cols.IndexOfDbZdm("DDH")).Dqfs, dqfsLeft);
    QCOMPARE(cols.ColInfos.at(cols.IndexOfDbZdm("KHMC")).Dqfs, dqfsRight);
    QCOMPARE(cols.ColInfos.at(cols.IndexOfDbZdm("JSR")).Dqfs, dqfsCenter);
}

void ColInfoSetTest::movingRowsReordersTheModel()
{
    TCols_vt cols;
    DanJuCbzdSet(cols);
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = Tx;
    dlg.show();
    TMyStringGrid *grid = dlg.StrGrd1;
    const int last = grid->RowCount() - 1;

    // At the edges nothing moves.
    dlg.btn3->click();
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("商品名称"));
    QVERIFY(grid->setRow(last));
    dlg.btn4->click();
    QCOMPARE(grid->Row(), last);

    // "备注" up two places, "商品名称" down one.
    dlg.btn3->click();
    dlg.btn3->click();
    QCOMPARE(grid->Row(), last - 2);
    QVERIFY(grid->setRow(1));
    dlg.btn4->click();
    QCOMPARE(grid->Row(), 2);
    QCOMPARE(column(grid, 1), QStringList({"型号规格", "商品名称", "单位", "单价", "备注", "数量", "金额"}));
    QCOMPARE(column(grid, 0), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
    QVERIFY(m_prompter.calls().isEmpty());

    dlg.btn2->click();
    QCOMPARE(fieldOrder(cols), QStringList({"XHGG", "SPMC", "DW", "DJ", "BZ", "SL", "JE", "LSH", "XH"}));
}

void ColInfoSetTest::cancelLeavesModelUnchanged()
{
    TCols_vt cols;
    DanJuZbzdSet(cols);
    cols.setSuoDinLieSu(1);
    const TCols_vt before = cols;
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = Xs;
    dlg.show();
    QVERIFY(dlg.StrGrd1->setRow(3));
    dlg.btn1->click();
    dlg.btn5->click();
    dlg.btn4->click();
    dlg.se1->setValue(3);
    dlg.btn6->click();

    QVERIFY(!dlg.HasSave);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(cols.ColInfos, before.ColInfos);
    QCOMPARE(cols.SuoDinLieSu(), 1);
}

void ColInfoSetTest::lockedColumnsApplied()
{
    TCols_vt cols;
    DanJuZbzdSet(cols);
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = Xs;
    dlg.show();
    QCOMPARE(dlg.se1->minimum(), 0);
    QCOMPARE(dlg.se1->maximum(), 4);
    dlg.se1->setValue(9);
    QCOMPARE(dlg.se1->value(), 4);
    dlg.btn2->click();
    QCOMPARE(cols.SuoDinLieSu(), 4);

    // Shown again the spin starts from the model; 0 is a valid choice.
    dlg.HasSave = false;
    dlg.show();
    QCOMPARE(dlg.se1->value(), 4);
    dlg.se1->setValue(0);
    dlg.btn2->click();
    QVERIFY(dlg.HasSave);
    QCOMPARE(cols.SuoDinLieSu(), 0);

    // The fill-mode view does not show the spin and keeps the count.
    cols.setSuoDinLieSu(3);
    dlg.ShowType = Tx;
    dlg.show();
    dlg.btn2->click();
    QCOMPARE(cols.SuoDinLieSu(), 3);
}

void ColInfoSetTest::buttonsNeedARow()
{
    TCols_vt cols;
    TFrmColInfoSet dlg;
    dlg.Lbzd = &cols;
    dlg.ShowType = Xs;
    dlg.show();
    QCOMPARE(dlg.StrGrd1->RowCount(), 1);
    for (QPushButton *button : {dlg.btn1, dlg.btn5, dlg.btn3, dlg.btn4})
        button->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList(4, QStringLiteral("没有选择的列！")));
    dlg.btn2->click();
    QVERIFY(dlg.HasSave);
    QVERIFY(cols.ColInfos.isEmpty());
}

QTEST_MAIN(ColInfoSetTest)
#include "ColInfoSetTest.moc"
