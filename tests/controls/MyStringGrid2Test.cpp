// The entry grid's numbering, alignment and emptying, and how the column model
// builds its columns and takes the widths back.
#include "controls/MyStringGrid2.h"
#include "controls/ColsStrGrid.h"
#include "shared/DefaultColInfos.h"

#include <QTest>

Q_DECLARE_METATYPE(TAlignment)
Q_DECLARE_METATYPE(TColInfo_vt)

namespace {

TColInfo_vt column(const QString &field, const QString &caption, TLieTianXieFangShi txfs, int width = 80,
                   TDqfs_vt dqfs = dqfsCenter)
{
    TColInfo_vt info;
    info.DbZdm = field;
    info.CxXsm = caption;
    info.TXfs = txfs;
    info.Lk = width;
    info.Dqfs = dqfs;
    return info;
}

QStringList headerRow(const TMyStringGrid2 &grid)
{
    return grid.Rows(0).mid(1);
}

} // namespace

class MyStringGrid2Test : public QObject {
    Q_OBJECT

private slots:
    void numbersAndCornerTitle();
    void removingRowRenumbers();
    void delContentKeepsHeadersAndNumbers();
    void alignmentFollowsColumnCount();
    void fillStrGrdCol_data();
    void fillStrGrdCol();
    void fillStrGrdColKeepsVisibility();
    void widthsBackIntoModel();
};

void MyStringGrid2Test::numbersAndCornerTitle()
{
    TMyStringGrid2 grid;
    grid.setRowCount(11);
    grid.setXuHaoLieBiaoTi(QStringLiteral("序号"));
    QCOMPARE(grid.CellDisplayText(0, 0), QStringLiteral("序号"));
    for (int row = 1; row <= 10; ++row)
        QCOMPARE(grid.CellDisplayText(0, row), QString::number(row));
    // The number column draws its numbers whatever text it holds.
    grid.setCells(0, 4, QStringLiteral("x"));
    QCOMPARE(grid.Cells(0, 4), QStringLiteral("x"));
    QCOMPARE(grid.CellDisplayText(0, 4), QStringLiteral("4"));
    QCOMPARE(grid.CellDisplayAlignment(0, 4), Qt::AlignCenter);
    QCOMPARE(grid.CellDisplayAlignment(2, 0), Qt::AlignCenter);
}

void MyStringGrid2Test::removingRowRenumbers()
{
    TMyStringGrid2 grid;
    grid.setColCount(3);
    grid.setRowCount(11);
    for (int row = 1; row <= 10; ++row)
        grid.setCells(1, row, QStringLiteral("a%1").arg(row));
    QVERIFY(grid.SetCurrentCell(2, 10));

    grid.DeleteRow(3);
    QCOMPARE(grid.RowCount(), 10);
    QCOMPARE(grid.Cells(1, 2), QStringLiteral("a2"));
    QCOMPARE(grid.Cells(1, 3), QStringLiteral("a4"));
    QCOMPARE(grid.Cells(1, 9), QStringLiteral("a10"));
    for (int row = 1; row < grid.RowCount(); ++row)
        QCOMPARE(grid.CellDisplayText(0, row), QString::number(row));
    // The current row went with the data; removing it left a valid current cell.
    QCOMPARE(grid.Row(), 9);
    grid.DeleteRow(9);
    QVERIFY(grid.currentIndex().isValid());
    QCOMPARE(grid.Row(), 8);

    // Header row and out of range rows cannot be removed.
    grid.DeleteRow(0);
    grid.DeleteRow(20);
    QCOMPARE(grid.RowCount(), 9);
}

void MyStringGrid2Test::delContentKeepsHeadersAndNumbers()
{
    TMyStringGrid2 grid;
    grid.setColCount(4);
    grid.setRowCount(5);
    grid.setXuHaoLieBiaoTi(QStringLiteral("序号"));
    const QStringList header = {QString(), QStringLiteral("商品名称"), QStringLiteral("单价"),
                                QStringLiteral("数量")};
    grid.setRows(0, header);
    for (int row = 1; row < 5; ++row) {
        grid.setCells(0, row, QStringLiteral("n%1").arg(row));
        for (int col = 1; col < 4; ++col)
            grid.setCells(col, row, QStringLiteral("%1,%2").arg(col).arg(row));
    }

    grid.DelContent();
    QCOMPARE(grid.Rows(0), header);
    QCOMPARE(grid.RowCount(), 5);
    QCOMPARE(grid.ColCount(), 4);
    for (int row = 1; row < 5; ++row) {
        QCOMPARE(grid.Cells(0, row), QStringLiteral("n%1").arg(row));
        QCOMPARE(grid.CellDisplayText(0, row), QString::number(row));
        for (int col = 1; col < 4; ++col)
            QCOMPARE(grid.Cells(col, row), QString());
    }
    QCOMPARE(grid.CellDisplayText(0, 0), QStringLiteral("序号"));
}

void MyStringGrid2Test::alignmentFollowsColumnCount()
{
    TMyStringGrid2 grid;
    grid.setColCount(2);
    grid.setColAlignments(1, taRightJustify);
    grid.setColAlignments(0, taCenter);
    grid.setColCount(5);
    QCOMPARE(grid.ColAlignments(1), taRightJustify);
    for (int col = 2; col < 5; ++col)
        QCOMPARE(grid.ColAlignments(col), taLeftJustify);
    QCOMPARE(grid.CellDisplayAlignment(1, 1), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(grid.CellDisplayAlignment(2, 1), Qt::AlignLeft | Qt::AlignVCenter);

    // Outside the columns: reads give column 0's, writes are ignored.
    grid.setColAlignments(5, taRightJustify);
    grid.setColAlignments(-1, taRightJustify);
    QCOMPARE(grid.ColAlignments(5), taCenter);
    QCOMPARE(grid.ColAlignments(-1), taCenter);
    grid.setColCount(6);
    QCOMPARE(grid.ColAlignments(5), taLeftJustify);
}

void MyStringGrid2Test::fillStrGrdCol_data()
{
    QTest::addColumn<TColinfos_vt>("columns");
    QTest::addColumn<int>("previousColCount");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<TAlignment>>("aligns");

    TCols_vt detail;
    DanJuCbzdSet(detail);
    QTest::newRow("delivery-note lines")
        << detail.ColInfos << 2
        << QStringList({QStringLiteral("商品名称"), QStringLiteral("型号规格"), QStringLiteral("单位"),
                        QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额"),
                        QStringLiteral("备注")})
        << QList<int>({80, 80, 80, 80, 80, 80, 80})
        << QList<TAlignment>({taCenter, taCenter, taCenter, taCenter, taCenter, taCenter, taCenter});

    QTest::newRow("no column taken") << TColinfos_vt(
                                            {column("A", "甲", ltxBuTian), column("B", "乙", ltxBiBuTian)})
                                     << 6 << QStringList({QString()}) << QList<int>({64})
                                     << QList<TAlignment>({taLeftJustify});

    QTest::newRow("no columns at all") << TColinfos_vt() << 2 << QStringList({QString()}) << QList<int>({64})
                                       << QList<TAlignment>({taLeftJustify});

    QTest::newRow("width 450 kept, taken by fill mode")
        << TColinfos_vt({column("A", "甲", ltxBuTian), column("B", "乙", ltxTianXie, 450, dqfsRight),
                         column("C", "丙", ltxBiBuTian), column("D", "丁", ltxBiTian, 30, dqfsLeft)})
        << 9 << QStringList({QStringLiteral("乙"), QStringLiteral("丁")}) << QList<int>({450, 30})
        << QList<TAlignment>({taRightJustify, taLeftJustify});
}

void MyStringGrid2Test::fillStrGrdCol()
{
    QFETCH(TColinfos_vt, columns);
    QFETCH(int, previousColCount);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, widths);
    QFETCH(QList<TAlignment>, aligns);

    TMyStringGrid2 grid;
    grid.setColCount(previousColCount);
    for (int col = 1; col < previousColCount; ++col) {
        grid.setCells(col, 0, QStringLiteral("old"));
        grid.setColWidths(col, 64);
    }
    grid.setColWidths(0, 20);
    TCols_vt cols;
    cols.ColInfos = columns;
    const TCols_vt before = cols;

    FillStrGrdCol(cols, &grid);
    QCOMPARE(grid.ColCount(), headers.size() + 1);
    QCOMPARE(grid.ColWidths(0), 51);
    QCOMPARE(headerRow(grid), headers);
    for (int i = 0; i < widths.size(); ++i) {
        QCOMPARE(grid.ColWidths(i + 1), widths.at(i));
        QCOMPARE(grid.ColAlignments(i + 1), aligns.at(i));
    }
    // The model is only read.
    QCOMPARE(cols.ColInfos, before.ColInfos);
}

void MyStringGrid2Test::fillStrGrdColKeepsVisibility()
{
    QWidget window;
    auto *grid = new TMyStringGrid2(&window);
    TCols_vt cols;
    DanJuCbzdSet(cols);

    window.show();
    FillStrGrdCol(cols, grid);
    QVERIFY(grid->isVisible());

    grid->hide();
    FillStrGrdCol(cols, grid);
    QVERIFY(grid->isHidden());
    QCOMPARE(grid->ColCount(), 8);

    FillStrGrdCol(cols, nullptr); // nothing to do, nothing breaks
}

void MyStringGrid2Test::widthsBackIntoModel()
{
    TCols_vt cols;
    DanJuCbzdSet(cols);
    cols.ColInfos[cols.IndexOfDbZdm("DJ")].Lk = 450;
    TMyStringGrid2 grid;
    FillStrGrdCol(cols, &grid);
    QCOMPARE(grid.ColWidths(grid.Rows(0).indexOf(QStringLiteral("单价"))), 450);

    grid.setColWidths(grid.Rows(0).indexOf(QStringLiteral("数量")), 123);
    grid.setColWidths(grid.Rows(0).indexOf(QStringLiteral("单价")), 460);
    const QStringList orderBefore = [&] {
        QStringList names;
        for (const auto &info : cols.ColInfos)
            names << info.DbZdm;
        return names;
    }();
    SetColSortAndWidthFromStrGrd(cols, &grid);
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("SL")].Lk, 123);
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("DJ")].Lk, 460);
    // Columns the grid does not show keep their widths; the order stays.
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("LSH")].Lk, 80);
    QCOMPARE(cols.ColInfos[cols.IndexOfDbZdm("XH")].Lk, 80);
    QStringList orderAfter;
    for (const auto &info : cols.ColInfos)
        orderAfter << info.DbZdm;
    QCOMPARE(orderAfter, orderBefore);
}

QTEST_MAIN(MyStringGrid2Test)
#include "MyStringGrid2Test.moc"
