#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Decimal.h"
#include "platform/grid/DataGrid.h"
#include "shared/DefaultColInfos.h"
#include "shared/XtszInfo.h"

#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

QVariant decv(const QString &text)
{
    return QVariant::fromValue(Decimal::fromString(text, 4));
}

TColInfo_vt info(const QString &field, const QString &caption, TSuJuLeiXin_vt type = sjlxWb,
                 TLieXianShiFangShi mode = lxsXianShi, int width = 80, TDqfs_vt align = dqfsCenter)
{
    TColInfo_vt c;
    c.DbZdm = field;
    c.CxXsm = caption;
    c.Sjlx = type;
    c.XSFS = mode;
    c.Lk = width;
    c.Dqfs = align;
    return c;
}

// Hidden, always hidden, always shown, logical, decimal and over-wide columns.
TCols_vt mixedModel()
{
    TCols_vt m;
    m.ColInfos = {
        info("LSH", "LSH", sjlxWb, lxsBiYin),
        info("DJBH", "单据编号", sjlxWb, lxsBiXian, 120, dqfsLeft),
        info("KHMC", "客户名称", sjlxWb, lxsYinCang),
        info("YDY", "已打印", sjlxLj),
        info("DJJE", "单据金额", sjlxXs, lxsXianShi, 90, dqfsRight),
        info("BZ", "备注", sjlxWb, lxsXianShi, 450, dqfsLeft),
    };
    m.ColInfos[4].XSWS = 2;
    m.setSuoDinLieSu(1);
    return m;
}

DataPacket headerRows()
{
    DataPacket p;
    p.fields = {{"LSH", FieldType::Text, 20, 0},    {"DJBH", FieldType::Text, 20, 0},
                {"KHMC", FieldType::Text, 50, 0},   {"YDY", FieldType::Integer, 0, 0},
                {"DJJE", FieldType::Decimal, 0, 4}, {"BZ", FieldType::Text, 50, 0}};
    p.rows = {{"1", "SH001", "王", 1, decv("12.3456"), "x"},
              {"2", "SH002", "李", 0, decv("0.5"), QVariant()}};
    return p;
}

QStringList fieldsOf(const TCols_vt &m)
{
    QStringList out;
    for (const TColInfo_vt &c : m.ColInfos)
        out << c.DbZdm;
    return out;
}

QStringList titles(const DataGrid &grid)
{
    QStringList out;
    for (int c = 0; c < grid.columnCount(); ++c)
        out << grid.columnTitle(c);
    return out;
}

} // namespace

class ColsGridTest : public QObject {
    Q_OBJECT
private slots:
    void fillShowsTheModel();
    void formatCds_data();
    void formatCds();
    void readBackReordersTheModel();
    void sortMarks_data();
    void sortMarks();
    void titleClicksToggleTheMarks();
    void totalsFooter();
};

void ColsGridTest::fillShowsTheModel()
{
    TCols_vt m = mixedModel();
    m.ColInfos.insert(3, info("  ", "坏列")); // a column that cannot be shown
    DataSetModel data;
    data.setPacket(headerRows());
    DataGrid grid;
    grid.setDataModel(&data);
    FillDbgrdCol(m, &grid);

    const QList<GridColumn> cols = grid.columns();
    QStringList fields;
    for (const GridColumn &c : cols)
        fields << c.field;
    QCOMPARE(fields, QStringList({"LSH", "DJBH", "KHMC", "YDY", "DJJE", "BZ"}));
    QTableView *view = grid.tableView();
    const QList<bool> hidden = {true, false, true, false, false, false};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(view->isColumnHidden(c), hidden.at(c));
    QCOMPARE(cols.at(1).caption, QString("单据编号"));

    // 450 is cut to 400 in the grid and in the model; the entry grid's widths are not this code's.
    QCOMPARE(view->columnWidth(5), 400);
    QCOMPARE(m.ColInfos.at(m.IndexOfDbZdm("BZ")).Lk, 400);
    QCOMPARE(view->columnWidth(1), 120);

    QAbstractItemModel *shown = view->model();
    QCOMPARE(shown->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(shown->index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(shown->index(0, 3).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(shown->index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(shown->index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!shown->index(0, 4).data(Qt::CheckStateRole).isValid());

    // Frozen count: the first visible column (LSH is always hidden).
    QCOMPARE(grid.frozenColumnCount(), 1);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(!grid.frozenView()->isColumnHidden(1));
    QCOMPARE(grid.frozenView()->width(), 120);

    // An empty model empties the grid.
    TCols_vt empty;
    FillDbgrdCol(empty, &grid);
    QCOMPARE(grid.columnCount(), 0);
    QVERIFY(!grid.frozenView()->isVisible());
    FillDbgrdCol(empty, nullptr); // no grid: nothing happens
}

void ColsGridTest::formatCds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    const QDateTime ts(QDate(2011, 3, 18), QTime(9, 5, 7));
    QTest::newRow("decimal 2") << int(sjlxXs) << 2 << decv("12.3456") << "12.35";
    QTest::newRow("decimal 0") << int(sjlxXs) << 0 << decv("12.5") << "13";
    QTest::newRow("decimal -1 shows none") << int(sjlxXs) << -1 << decv("12.4") << "12";
    QTest::newRow("date") << int(sjlxRq) << -1 << QVariant(ts) << "2011-03-18";
    QTest::newRow("date and time") << int(sjlxRqsj) << -1 << QVariant(ts) << "2011-03-18 09:05:07";
    QTest::newRow("date-and-time of a date")
        << int(sjlxRqsj) << -1 << QVariant(QDate(2011, 3, 1)) << "2011-03-01 00:00:00";
    QTest::newRow("text left alone") << int(sjlxWb) << 2 << decv("1.5") << "1.5000";
    QTest::newRow("integer left alone") << int(sjlxZs) << 2 << decv("1.5") << "1.5000";
}

void ColsGridTest::formatCds()
{
    QFETCH(int, type);
    QFETCH(int, decimals);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    TCols_vt m;
    m.ColInfos = {info("v", "值", TSuJuLeiXin_vt(type))};
    m.ColInfos[0].XSWS = decimals;
    DataPacket p;
    const FieldType ft = value.typeId() == QMetaType::QDateTime ? FieldType::Timestamp
                         : value.typeId() == QMetaType::QDate   ? FieldType::Date
                                                                : FieldType::Decimal;
    p.fields = {{"V", ft, 0, 4}, {"OTHER", ft, 0, 4}};
    p.rows = {{value, value}};
    DataSetModel data;
    data.setPacket(p);
    const QString untouched = data.displayText(0, 1);

    FormatCds(m, &data);
    QCOMPARE(data.displayText(0, 0), expected);
    QCOMPARE(data.displayText(0, 1), untouched); // a field without a column keeps its format
    FormatCds(m, nullptr);
}

void ColsGridTest::readBackReordersTheModel()
{
    TCols_vt m = mixedModel();
    DataGrid grid;
    FillDbgrdCol(m, &grid);
    grid.resize(600, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QHeaderView *header = grid.tableView()->horizontalHeader();
    header->moveSection(header->visualIndex(4), 1); // DJJE after the hidden LSH
    header->moveSection(header->visualIndex(1), 5); // DJBH last
    header->resizeSection(3, 66);                   // YDY

    SetColSortandWidthFromDbGrd(m, &grid);
    QCOMPARE(fieldsOf(m), QStringList({"LSH", "DJJE", "KHMC", "YDY", "BZ", "DJBH"}));
    QCOMPARE(m.ColInfos.at(3).Lk, 66);
    QCOMPARE(m.ColInfos.at(4).Lk, 400); // cut when filled, kept from then on
    QCOMPARE(m.ColInfos.at(2).Lk, 80);  // hidden: unchanged
    QCOMPARE(m.ColInfos.at(0).XSFS, lxsBiYin);
    QCOMPARE(m.ColInfos.at(1).XSWS, 2); // whole records move

    // Filled again, the grid shows the saved arrangement in plain order.
    FillDbgrdCol(m, &grid);
    QCOMPARE(grid.visualColumns(), QList<int>({0, 1, 2, 3, 4, 5}));
    QCOMPARE(grid.columns().at(5).field, QString("DJBH"));
    QCOMPARE(grid.tableView()->columnWidth(3), 66);
    // With the grid unchanged, reading back changes nothing.
    const TColinfos_vt before = m.ColInfos;
    SetColSortandWidthFromDbGrd(m, &grid);
    QCOMPARE(m.ColInfos, before);
}

void ColsGridTest::sortMarks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected"); // DJBH, YDY, DJJE titles

    const int S = SingleFieldSort, M = MuiltFieldSort;
    QTest::newRow("single desc") << S << "DJBH"
                                 << "DESC" << QStringList() << QStringList()
                                 << QStringList{"单据编号↑", "已打印", "单据金额"};
    QTest::newRow("single Asc keeps its spelling")
        << S << "DJJE"
        << "Asc" << QStringList() << QStringList() << QStringList{"单据编号", "已打印", "单据金额↓"};
    QTest::newRow("single, other case of the name")
        << S << "djbh"
        << "asc" << QStringList() << QStringList() << QStringList{"单据编号", "已打印", "单据金额"};
    QTest::newRow("single, odd value")
        << S << "YDY"
        << "" << QStringList() << QStringList() << QStringList{"单据编号", "已打印↑", "单据金额"};
    QTest::newRow("multi") << M << "DJBH"
                           << "asc" << QStringList{"DJJE", "YDY"} << QStringList{"asc", "DESC"}
                           << QStringList{"单据编号", "已打印↑", "单据金额↓"};
    QTest::newRow("multi, fewer values") << M << ""
                                         << "" << QStringList{"YDY", "DJBH"} << QStringList{"ASC"}
                                         << QStringList{"单据编号↑", "已打印↓", "单据金额"};
    QTest::newRow("multi, field twice") << M << ""
                                        << "" << QStringList{"DJJE", "DJJE"} << QStringList{"desc", "asc"}
                                        << QStringList{"单据编号", "已打印", "单据金额↑"};
}

void ColsGridTest::sortMarks()
{
    QFETCH(int, type);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);

    TCols_vt m = mixedModel();
    m.SortType = TSortType(type);
    m.SortField = field;
    m.SortValue = value;
    m.SortFields = fields;
    m.SortValues = values;
    DataGrid grid;
    FillDbgrdCol(m, &grid);
    grid.setSortMarks({{"KHMC", Qt::AscendingOrder}}); // earlier marks go
    SetTitleSortMark(m, &grid);
    const QStringList shown = titles(grid);
    QCOMPARE(QStringList({shown.at(1), shown.at(3), shown.at(4)}), expected);
    QCOMPARE(shown.at(2), QString("客户名称"));
}

void ColsGridTest::titleClicksToggleTheMarks()
{
    TCols_vt m;
    DanJuZbzdSet(m); // sorted by DJBH descending
    DataGrid grid;
    FillDbgrdCol(m, &grid);
    SetTitleSortMark(m, &grid);
    const int djbh = grid.columnOfField("DJBH");
    QCOMPARE(grid.columnTitle(djbh), QString("单据编号↑"));

    // The list's reaction to a title click: toggle the sort, re-query, refresh the marks.
    QObject::connect(&grid, &DataGrid::titleClicked, [&](const QString &f) {
        if (m.SetSort(f))
            SetTitleSortMark(m, &grid);
    });
    grid.resize(900, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.tableView()->horizontalHeader();
    auto click = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    click(djbh);
    QCOMPARE(grid.columnTitle(djbh), QString("单据编号↓"));
    click(djbh);
    QCOMPARE(grid.columnTitle(djbh), QString("单据编号↑"));
    const int khmc = grid.columnOfField("KHMC");
    click(khmc);
    QCOMPARE(grid.columnTitle(khmc), QString("客户名称↓"));
    QCOMPARE(grid.columnTitle(djbh), QString("单据编号"));

    // Multi-column sort: a title outside the list changes nothing.
    m.SortType = MuiltFieldSort;
    m.SortFields = {"DJBH", "KHMC"};
    m.SortValues = {"desc", "asc"};
    SetTitleSortMark(m, &grid);
    click(grid.columnOfField("JSR"));
    QCOMPARE(titles(grid).filter("↑").size() + titles(grid).filter("↓").size(), 2);
    click(khmc);
    QCOMPARE(grid.columnTitle(khmc), QString("客户名称↑"));
    QCOMPARE(grid.columnTitle(djbh), QString("单据编号↑"));
}

void ColsGridTest::totalsFooter()
{
    XtszInfo = TXtszInfo();
    XtszInfo.SuLiangXiaoSu = 3;
    TCols_vt m;
    DanJuCbzdSet(m); // LSH (always hidden), XH, SPMC, XHGG, DW, DJ, SL, JE, BZ
    DataPacket p;
    p.fields = {
        {"LSH", FieldType::Text, 20, 0},  {"XH", FieldType::Integer, 0, 0}, {"SPMC", FieldType::Text, 50, 0},
        {"XHGG", FieldType::Text, 50, 0}, {"DW", FieldType::Text, 10, 0},   {"DJ", FieldType::Decimal, 0, 4},
        {"SL", FieldType::Decimal, 0, 4}, {"JE", FieldType::Decimal, 0, 4}, {"BZ", FieldType::Text, 50, 0}};
    for (int i = 0; i < 100; ++i) {
        p.rows.append({"1", i + 1, "货", "", "个", decv("0.1"), decv(i % 2 ? "0.2" : "0.1"),
                       decv(i % 2 ? "0.2" : "0.1"), QVariant()});
    }
    DataSetModel data;
    data.setPacket(p);
    FormatCds(m, &data);
    DataGrid grid;
    grid.setDataModel(&data);
    FillDbgrdCol(m, &grid);
    SetHeJiFooter(&grid, {"sl", "je"});

    QVERIFY(grid.isFooterVisible());
    const int xh = grid.columnOfField("XH"), sl = grid.columnOfField("SL"), je = grid.columnOfField("JE");
    QCOMPARE(grid.footerText(xh), QString("合计"));
    QCOMPARE(grid.footerText(sl), QString("15.000")); // 50 x 0.1 + 50 x 0.2, quantity decimals
    QCOMPARE(grid.footerText(je), QString("15.00"));
    QVERIFY(grid.footerText(grid.columnOfField("LSH")).isEmpty());
    QVERIFY(grid.footerText(grid.columnOfField("SPMC")).isEmpty());
    QCOMPARE(grid.columnFooter(xh).alignment, Qt::Alignment(Qt::AlignHCenter));

    // With the first visible column hidden and the amount moved to the front, the text
    // goes to the next visible column that does not sum.
    m.ColInfos[m.IndexOfDbZdm("XH")].XSFS = lxsYinCang;
    FillDbgrdCol(m, &grid);
    QHeaderView *header = grid.tableView()->horizontalHeader();
    header->moveSection(header->visualIndex(grid.columnOfField("JE")), 0);
    SetHeJiFooter(&grid, {"SL", "Je"});
    QVERIFY(grid.footerText(grid.columnOfField("XH")).isEmpty());
    QCOMPARE(grid.footerText(grid.columnOfField("SPMC")), QString("合计"));
    QCOMPARE(grid.footerText(grid.columnOfField("JE")), QString("15.00"));
    XtszInfo = TXtszInfo();
}

QTEST_MAIN(ColsGridTest)
#include "ColsGridTest.moc"
