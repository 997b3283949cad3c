#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Decimal.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridFooterBar.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

QVariant decv(const QString &text, int scale = 4)
{
    return QVariant::fromValue(Decimal::fromString(text, scale));
}

// Detail lines of a document: key, name, flag, quantity, amount, date, remark.
DataPacket linesPacket(int rows = 3)
{
    DataPacket p;
    p.fields = {{"LSH", FieldType::Text, 20, 0},   {"SPMC", FieldType::Text, 50, 0},
                {"YDY", FieldType::Integer, 0, 0}, {"SL", FieldType::Decimal, 0, 4},
                {"JE", FieldType::Decimal, 0, 4},  {"YWRQ", FieldType::Date, 0, 0},
                {"BZ", FieldType::Text, 50, 0}};
    for (int i = 0; i < rows; ++i) {
        p.rows.append({QString("L%1").arg(i + 1), QString("商品%1").arg(i + 1), i % 2, decv("0.1"),
                       decv(i % 2 ? "0.2" : "0.1"), QDate(2011, 3, 1 + i),
                       i == 0 ? QVariant() : QVariant("备注")});
    }
    return p;
}

GridColumn col(const QString &field, const QString &caption, int width = 80, bool visible = true,
               Qt::Alignment alignment = {}, bool checkBox = false, int decimals = -1)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.visible = visible;
    c.alignment = alignment;
    c.checkBox = checkBox;
    c.decimals = decimals;
    return c;
}

QList<GridColumn> linesColumns()
{
    QList<GridColumn> c;
    c.append(col("LSH", "LSH", 80, false));
    c.append(col("SPMC", "商品名称", 120, true, Qt::AlignLeft));
    c.append(col("YDY", "已打印", 60, true, Qt::AlignHCenter, true));
    c.append(col("SL", "数量", 70, true, Qt::AlignRight, false, 3));
    c.append(col("JE", "金额", 90, true, Qt::AlignRight));
    c.append(col("YWRQ", "业务日期", 100));
    c.append(col("BZ", "备注", 150));
    return c;
}

struct Fixture {
    DataSetModel model;
    DataGrid grid;
    Fixture(int rows = 3)
    {
        model.setPacket(linesPacket(rows));
        model.setDecimals("je", 2);
        grid.setDataModel(&model);
        grid.setColumns(linesColumns());
        grid.resize(480, 300);
    }
    bool show()
    {
        grid.show();
        return QTest::qWaitForWindowExposed(&grid);
    }
    QAbstractItemModel *viewModel() const { return grid.tableView()->model(); }
};

QStringList fieldsOf(const QList<GridColumn> &columns)
{
    QStringList out;
    for (const GridColumn &c : columns)
        out << c.field;
    return out;
}

// Runs a Python with openpyxl over the file and returns every row's values.
QJsonArray readXlsx(const QString &file, QString *error)
{
    const QString script =
        QStringLiteral("import json, sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).active\n"
                       "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)], "
                       "ensure_ascii=False, default=str))\n");
    QStringList pythons = {QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        pythons << onPath;
    for (const QString &python : pythons) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), script, file});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *error += python + ": " + QString::fromUtf8(p.readAllStandardError()) + "\n";
            continue;
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
    return {};
}

} // namespace

class GridWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void columnsShowTheModelAsConfigured();
    void newPacketKeepsWidthsAndOrder();
    void readBackFollowsMovesAndResizes();
    void titleClicksNameTheField();
    void sortMarks_data();
    void sortMarks();
    void frozenColumnsStayPutWhileScrollingSideways();
    void frozenSetFollowsTheVisualOrder();
    void footerSumsAreExact_data();
    void footerSumsAreExact();
    void footerFollowsRowsAndColumns();
    void currentAndSelectedRows();
    void exportWritesWhatTheGridShows();
    void exportFailureIsReported();
};

void GridWidgetTest::columnsShowTheModelAsConfigured()
{
    Fixture f;
    QAbstractItemModelTester tester(f.viewModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView *view = f.grid.tableView();
    QAbstractItemModel *m = f.viewModel();

    QCOMPARE(m->columnCount(), 7);
    QCOMPARE(m->rowCount(), 3);
    QVERIFY(view->isColumnHidden(0));
    QVERIFY(!view->isColumnHidden(1));
    QCOMPARE(view->columnWidth(1), 120);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("商品名称"));
    QCOMPARE(f.grid.columnOfField("spmc"), 1);
    QCOMPARE(f.grid.columnOfField("nothing"), -1);

    // Check box: state, no text.
    QCOMPARE(m->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(m->index(1, 2).data().toString().isEmpty());
    QVERIFY(!m->index(1, 1).data(Qt::CheckStateRole).isValid());
    // Decimals: the grid column's own (3) over the data model's; else the model's (2).
    QCOMPARE(m->index(0, 3).data().toString(), QString("0.100"));
    QCOMPARE(m->index(0, 4).data().toString(), QString("0.10"));
    QCOMPARE(m->index(2, 5).data().toString(), QString("2011-03-03"));
    // Alignment: the column's, left when it has none.
    QCOMPARE(m->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(m->index(0, 6).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));

    // A column whose field the result lacks stays empty instead of failing.
    QList<GridColumn> cols = linesColumns();
    cols.append(col("MISSING", "无此列", 50));
    f.grid.setColumns(cols);
    QCOMPARE(m->columnCount(), 8);
    QVERIFY(m->index(0, 7).data().toString().isEmpty());

    // Without a data model there are no rows, and nothing breaks.
    f.grid.setDataModel(nullptr);
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(f.grid.currentRow(), -1);
}

void GridWidgetTest::newPacketKeepsWidthsAndOrder()
{
    Fixture f;
    QVERIFY(f.show());
    QAbstractItemModelTester tester(f.viewModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QHeaderView *header = f.grid.tableView()->horizontalHeader();
    header->moveSection(header->visualIndex(4), 1);
    header->resizeSection(6, 77);

    // The next page arrives in another column order.
    DataPacket p = linesPacket(5);
    std::reverse(p.fields.begin(), p.fields.end());
    for (QVariantList &row : p.rows)
        std::reverse(row.begin(), row.end());
    f.model.setPacket(p);

    QCOMPARE(f.viewModel()->rowCount(), 5);
    QCOMPARE(header->visualIndex(4), 1);
    QCOMPARE(header->sectionSize(6), 77);
    QVERIFY(f.grid.tableView()->isColumnHidden(0));
    QCOMPARE(f.viewModel()->index(4, 1).data().toString(), QString("商品5"));
    QCOMPARE(f.viewModel()->index(4, 4).data().toString(), QString("0.10"));
}

void GridWidgetTest::readBackFollowsMovesAndResizes()
{
    Fixture f;
    QVERIFY(f.show());
    QHeaderView *header = f.grid.tableView()->horizontalHeader();
    header->moveSection(header->visualIndex(6), 0); // BZ to the front
    header->moveSection(header->visualIndex(2), 6); // YDY to the end
    header->resizeSection(4, 133);

    const QList<GridColumn> now = f.grid.currentColumns();
    QCOMPARE(fieldsOf(now), QStringList({"BZ", "LSH", "SPMC", "SL", "JE", "YWRQ", "YDY"}));
    QCOMPARE(now.at(4).width, 133);
    QCOMPARE(now.at(1).width, 80); // hidden: its configured width
    QVERIFY(!now.at(1).visible);
    QCOMPARE(fieldsOf(f.grid.columns()), fieldsOf(linesColumns())); // configured order unchanged
    QCOMPARE(f.grid.visualColumns(), QList<int>({6, 0, 1, 3, 4, 5, 2}));
}

void GridWidgetTest::titleClicksNameTheField()
{
    Fixture f;
    f.grid.setFrozenColumnCount(1);
    QVERIFY(f.show());
    QSignalSpy clicks(&f.grid, &DataGrid::titleClicked);

    QHeaderView *header = f.grid.tableView()->horizontalHeader();
    const int x = header->sectionViewportPosition(3) + header->sectionSize(3) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    QHeaderView *frozenHeader = f.grid.frozenView()->horizontalHeader();
    QTest::mouseClick(frozenHeader->viewport(), Qt::LeftButton, {}, QPoint(10, frozenHeader->height() / 2));

    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks.at(0).at(0).toString(), QString("SL"));
    QCOMPARE(clicks.at(1).at(0).toString(), QString("SPMC")); // the first visible column is frozen
}

void GridWidgetTest::sortMarks_data()
{
    QTest::addColumn<QList<SortMark>>("marks");
    QTest::addColumn<QStringList>("titles"); // SPMC, SL, JE

    QTest::newRow("none") << QList<SortMark>{} << QStringList{"商品名称", "数量", "金额"};
    QTest::newRow("single desc") << QList<SortMark>{{"SPMC", Qt::DescendingOrder}}
                                 << QStringList{"商品名称↑", "数量", "金额"};
    QTest::newRow("single asc") << QList<SortMark>{{"SPMC", Qt::AscendingOrder}}
                                << QStringList{"商品名称↓", "数量", "金额"};
    QTest::newRow("multi") << QList<SortMark>{{"JE", Qt::DescendingOrder}, {"SL", Qt::AscendingOrder}}
                           << QStringList{"商品名称", "数量↓", "金额↑"};
    QTest::newRow("first mark of a field decides")
        << QList<SortMark>{{"JE", Qt::AscendingOrder}, {"JE", Qt::DescendingOrder}}
        << QStringList{"商品名称", "数量", "金额↓"};
    QTest::newRow("exact field names only")
        << QList<SortMark>{{"spmc", Qt::DescendingOrder}} << QStringList{"商品名称", "数量", "金额"};
}

void GridWidgetTest::sortMarks()
{
    QFETCH(QList<SortMark>, marks);
    QFETCH(QStringList, titles);
    Fixture f;
    f.grid.setSortMarks({{"SL", Qt::DescendingOrder}}); // replaced, never added to
    f.grid.setSortMarks(marks);
    const QStringList shown = {f.grid.columnTitle(1), f.grid.columnTitle(3), f.grid.columnTitle(4)};
    QCOMPARE(shown, titles);
    QCOMPARE(f.viewModel()->headerData(3, Qt::Horizontal).toString(), titles.at(1));
}

void GridWidgetTest::frozenColumnsStayPutWhileScrollingSideways()
{
    Fixture f(40);
    f.grid.setFrozenColumnCount(2); // LSH is hidden: SPMC and YDY freeze
    QVERIFY(f.show());
    QTableView *view = f.grid.tableView();
    QTableView *frozen = f.grid.frozenView();

    QVERIFY(frozen->isVisible());
    for (int c = 0; c < 7; ++c)
        QCOMPARE(frozen->isColumnHidden(c), c != 1 && c != 2);
    const QRect geometry = frozen->geometry();
    QCOMPARE(geometry.width(), 120 + 60);
    QCOMPARE(geometry.x(), view->viewport()->x());
    QCOMPARE(frozen->horizontalHeader()->height(), view->horizontalHeader()->height());

    QScrollBar *h = view->horizontalScrollBar();
    QVERIFY(h->maximum() > 0);
    h->setValue(h->maximum());
    QCoreApplication::processEvents();

    QCOMPARE(frozen->geometry(), geometry);
    QCOMPARE(frozen->horizontalScrollBar()->value(), 0);
    QCOMPARE(frozen->columnViewportPosition(1), 0);
    QCOMPARE(frozen->columnViewportPosition(2), 120);
    QVERIFY(view->columnViewportPosition(1) < 0); // the main view's copy scrolled away underneath

    // Vertical scrolling moves both together.
    QScrollBar *v = view->verticalScrollBar();
    QVERIFY(v->maximum() > 0);
    v->setValue(v->maximum() / 2);
    QCOMPARE(frozen->verticalScrollBar()->value(), v->value());
    QCOMPARE(frozen->rowViewportPosition(20), view->rowViewportPosition(20));

    // Selecting a row far right keeps the frozen part; the row is selected in both views.
    f.grid.setCurrentRow(30);
    QCOMPARE(frozen->selectionModel(), view->selectionModel());
    QVERIFY(frozen->selectionModel()->isRowSelected(30, {}));
    QCOMPARE(frozen->geometry().topLeft(), geometry.topLeft());

    // Widths set in the frozen part reach the main view and the overlay grows.
    frozen->horizontalHeader()->resizeSection(1, 150);
    QCOMPARE(view->columnWidth(1), 150);
    QCOMPARE(frozen->geometry().width(), 150 + 60);

    f.grid.setFrozenColumnCount(0);
    QVERIFY(!frozen->isVisible());
}

void GridWidgetTest::frozenSetFollowsTheVisualOrder()
{
    Fixture f;
    f.grid.setFrozenColumnCount(1);
    QVERIFY(f.show());
    QHeaderView *header = f.grid.tableView()->horizontalHeader();
    header->moveSection(header->visualIndex(4), 0); // JE to the front
    QTableView *frozen = f.grid.frozenView();
    QVERIFY(!frozen->isColumnHidden(4));
    QVERIFY(frozen->isColumnHidden(1));
    QCOMPARE(frozen->geometry().width(), 90);

    // Rebuilding the columns keeps the frozen count.
    f.grid.setColumns(linesColumns());
    QCOMPARE(f.grid.frozenColumnCount(), 1);
    QCOMPARE(f.grid.visualColumns(), QList<int>({0, 1, 2, 3, 4, 5, 6})); // new columns, original order
    QVERIFY(!frozen->isColumnHidden(1));
    QVERIFY(frozen->isColumnHidden(4));
}

void GridWidgetTest::footerSumsAreExact_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("sum");
    QTest::newRow("0.1 + 0.2") << QStringList{"0.1", "0.2"} << 2 << "0.30";
    QTest::newRow("thousand cents") << QStringList(1000, "0.01") << 2 << "10.00";
    QTest::newRow("rounded only at the end") << QStringList(3, "0.0049") << 2 << "0.01";
    QTest::newRow("negative and null") << QStringList{"-5.5", "", "2.25"} << 1 << "-3.3";
    QTest::newRow("as stored") << QStringList{"1.5", "2"} << -1 << "3.5000";
    QTest::newRow("no rows") << QStringList{} << 2 << "0.00";
}

void GridWidgetTest::footerSumsAreExact()
{
    QFETCH(QStringList, amounts);
    QFETCH(int, decimals);
    QFETCH(QString, sum);
    DataPacket p;
    p.fields = {{"JE", FieldType::Decimal, 0, 4}};
    for (const QString &a : amounts)
        p.rows.append({a.isEmpty() ? QVariant() : decv(a)});
    DataSetModel model;
    model.setPacket(p);
    model.setDecimals("JE", decimals);
    DataGrid grid;
    grid.setDataModel(&model);
    grid.setColumns({col("JE", "金额")});
    grid.setColumnFooter(0, GridFooter::sum());
    QCOMPARE(grid.footerText(0), sum);
}

void GridWidgetTest::footerFollowsRowsAndColumns()
{
    Fixture f(3); // SL 0.1 x3, JE 0.1 + 0.2 + 0.1
    f.grid.setFrozenColumnCount(1);
    f.grid.setColumnFooter(1, GridFooter::label("合计"));
    f.grid.setColumnFooter(3, GridFooter::sum());
    f.grid.setColumnFooter(4, GridFooter::sum());
    f.grid.setFooterVisible(true);
    QVERIFY(f.show());
    QVERIFY(f.grid.footerBar()->isVisible());
    QCOMPARE(f.grid.footerText(1), QString("合计"));
    QCOMPARE(f.grid.footerText(3), QString("0.300"));
    QCOMPARE(f.grid.footerText(4), QString("0.40"));
    QVERIFY(f.grid.footerText(6).isEmpty());

    // Sums follow the rows shown: appended, overwritten, filtered.
    DataPacket add;
    add.fields = {{"LSH", FieldType::Text, 20, 0}, {"JE", FieldType::Decimal, 0, 4}};
    add.rows = {{"L9", decv("0.05")}};
    f.model.appendRows(add);
    QCOMPARE(f.grid.footerText(4), QString("0.45"));
    add.rows = {{"L9", decv("1.05")}};
    f.model.overwriteRow("LSH", "L9", add);
    QCOMPARE(f.grid.footerText(4), QString("1.45"));
    QVERIFY(f.model.setFilter("je > 0.1"));
    QCOMPARE(f.grid.footerText(4), QString("1.25"));
    f.model.setDecimals("je", 1);
    QCOMPARE(f.grid.footerText(4), QString("1.3"));

    // Cells line up with the titles, also after scrolling; the frozen one stays.
    GridFooterBar *bar = f.grid.footerBar();
    QHeaderView *header = f.grid.tableView()->horizontalHeader();
    QHeaderView *frozenHeader = f.grid.frozenView()->horizontalHeader();
    auto globalX = [](QWidget *w, int x) { return w->mapToGlobal(QPoint(x, 0)).x(); };
    auto check = [&] {
        QCOMPARE(globalX(bar, bar->cellRect(4).x()),
                 globalX(header->viewport(), header->sectionViewportPosition(4)));
        QCOMPARE(bar->cellRect(4).width(), header->sectionSize(4));
        QCOMPARE(globalX(bar, bar->cellRect(1).x()),
                 globalX(frozenHeader->viewport(), frozenHeader->sectionViewportPosition(1)));
    };
    check();
    const int before = bar->cellRect(4).x();
    f.grid.tableView()->horizontalScrollBar()->setValue(100);
    check();
    QCOMPARE(bar->cellRect(4).x(), before - 100);
    header->moveSection(header->visualIndex(4), 6);
    header->resizeSection(4, 140);
    check();
    QVERIFY(bar->cellRect(0).isEmpty()); // hidden column
    QVERIFY(!bar->grab().isNull());

    // New columns drop the footers.
    f.grid.setColumns(linesColumns());
    QVERIFY(f.grid.footerText(4).isEmpty());
}

void GridWidgetTest::currentAndSelectedRows()
{
    Fixture f(5);
    QVERIFY(f.show());
    QSignalSpy current(&f.grid, &DataGrid::currentRowChanged);
    f.grid.setCurrentRow(3);
    QCOMPARE(f.grid.currentRow(), 3);
    QCOMPARE(f.grid.selectedRows(), QList<int>({3}));
    QCOMPARE(current.last().at(0).toInt(), 3);

    f.grid.setMultiSelection(true);
    QTableView *view = f.grid.tableView();
    const QRect r1 = view->visualRect(view->model()->index(1, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, r1.center());
    QCOMPARE(f.grid.selectedRows(), QList<int>({1, 3}));
    QCOMPARE(f.grid.currentRow(), 1);

    QSignalSpy activated(&f.grid, &DataGrid::rowActivated);
    const QPoint row4 = view->visualRect(view->model()->index(4, 3)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row4);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row4);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 4);

    f.grid.setCurrentRow(99); // no such row: stays
    QCOMPARE(f.grid.currentRow(), 4);
    f.grid.setCurrentRow(-1);
    QCOMPARE(f.grid.currentRow(), -1);
    QVERIFY(f.grid.selectedRows().isEmpty());
}

void GridWidgetTest::exportWritesWhatTheGridShows()
{
    Fixture f(3);
    f.grid.setSortMarks({{"SPMC", Qt::DescendingOrder}});
    f.grid.setColumnFooter(1, GridFooter::label("合计"));
    f.grid.setColumnFooter(4, GridFooter::sum());
    f.grid.setFooterVisible(true);
    QVERIFY(f.show());
    QHeaderView *header = f.grid.tableView()->horizontalHeader();
    header->moveSection(header->visualIndex(4), 1); // JE right after the hidden LSH

    QTemporaryDir dir;
    const QString file = dir.filePath("明细.xlsx");
    QString error;
    QVERIFY2(f.grid.exportToXlsx(file, &error), qPrintable(error));
    QVERIFY(QFile::exists(file));

    const QJsonArray rows = readXlsx(file, &error);
    QVERIFY2(!rows.isEmpty(), qPrintable("openpyxl could not read the export: " + error));
    QCOMPARE(rows.size(), 1 + 3 + 1);
    QCOMPARE(rows.at(0).toArray().toVariantList(),
             QVariantList({"金额", "商品名称", "已打印", "数量", "业务日期", "备注"}));
    const QJsonArray first = rows.at(1).toArray();
    QCOMPARE(first.at(0).toDouble(), 0.1);
    QCOMPARE(first.at(1).toString(), QString("商品1"));
    QCOMPARE(first.at(2).toDouble(), 0.0);
    QCOMPARE(first.at(3).toDouble(), 0.1);
    QCOMPARE(first.at(4).toString(), QString("2011-03-01"));
    QVERIFY(first.at(5).isNull());
    QCOMPARE(rows.at(2).toArray().at(2).toDouble(), 1.0);
    QCOMPARE(rows.at(3).toArray().at(5).toString(), QString("备注"));
    const QJsonArray footer = rows.at(4).toArray();
    QCOMPARE(footer.at(0).toDouble(), 0.4);
    QCOMPARE(footer.at(1).toString(), QString("合计"));

    // Only the rows the grid shows.
    QVERIFY(f.model.setFilter("je > 0.1"));
    QVERIFY(f.grid.exportToXlsx(file, &error));
    const QJsonArray filtered = readXlsx(file, &error);
    QCOMPARE(filtered.size(), 1 + 1 + 1);
    QCOMPARE(filtered.at(1).toArray().at(1).toString(), QString("商品2"));
    QCOMPARE(filtered.at(2).toArray().at(0).toDouble(), 0.2);
}

void GridWidgetTest::exportFailureIsReported()
{
    Fixture f;
    QString error;
    QVERIFY(!f.grid.exportToXlsx("/nonexistent-dir/x.xlsx", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!f.grid.exportToXlsx(QString(), &error));
}

QTEST_MAIN(GridWidgetTest)
#include "GridWidgetTest.moc"
