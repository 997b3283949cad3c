// Shows a filled data grid and saves a picture of it, to look at the grid as a user
// would: Chinese titles with a sort mark, a check-box column, a frozen column scrolled
// against the rest, and the totals row.
//   grid_screenshot [out.png]     (run under xvfb-run -a; default: grid.png here)

#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Decimal.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QDate>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace {

GridColumn column(const QString &field, const QString &caption, int width, Qt::Alignment alignment,
                  bool checkBox = false)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.alignment = alignment;
    c.checkBox = checkBox;
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("grid.png");

    DataPacket p;
    p.fields = {{"LSH", FieldType::Text, 20, 0},  {"DJBH", FieldType::Text, 20, 0},
                {"KHMC", FieldType::Text, 50, 0}, {"YDY", FieldType::Integer, 0, 0},
                {"YWRQ", FieldType::Date, 0, 0},  {"SL", FieldType::Decimal, 0, 4},
                {"JE", FieldType::Decimal, 0, 4}, {"BZ", FieldType::Text, 50, 0}};
    const QStringList customers = {"上海宏达贸易有限公司", "王记五金", "北京东方电器", "李四",
                                   "广州新兴建材"};
    for (int i = 0; i < 14; ++i) {
        p.rows.append({QString::number(i + 1), QString("SH2011030%1").arg(i + 1, 2, 10, QChar('0')),
                       customers.at(i % customers.size()), i % 3 == 0 ? 1 : 0, QDate(2011, 3, 1 + i),
                       QVariant::fromValue(Decimal::fromString(QString::number(i % 4 + 1) + ".5", 4)),
                       QVariant::fromValue(Decimal::fromString(QString::number(123.45 * (i + 1), 'f', 2), 4)),
                       i % 2 ? QVariant("加急") : QVariant()});
    }
    DataSetModel model;
    model.setPacket(p);
    model.setDecimals("SL", 2);
    model.setDecimals("JE", 2);

    DataGrid grid;
    grid.setWindowTitle(QStringLiteral("送货单据管理"));
    grid.setDataModel(&model);
    QList<GridColumn> columns = {
        column("LSH", "LSH", 80, Qt::AlignHCenter),
        column("DJBH", "单据编号", 120, Qt::AlignHCenter),
        column("KHMC", "客户名称", 170, Qt::AlignLeft),
        column("YDY", "已打印", 60, Qt::AlignHCenter, true),
        column("YWRQ", "业务日期", 100, Qt::AlignHCenter),
        column("SL", "数量", 80, Qt::AlignRight),
        column("JE", "金额", 100, Qt::AlignRight),
        column("BZ", "备注", 160, Qt::AlignLeft),
    };
    columns[0].visible = false;
    grid.setColumns(columns);
    grid.setFrozenColumnCount(1);
    grid.setSortMarks({{"DJBH", Qt::DescendingOrder}});
    grid.setColumnFooter(1, GridFooter::label(QStringLiteral("合计")));
    grid.setColumnFooter(5, GridFooter::sum());
    grid.setColumnFooter(6, GridFooter::sum());
    grid.setFooterVisible(true);
    grid.resize(640, 380);
    grid.show();
    grid.setCurrentRow(2);

    QTimer::singleShot(300, [&] {
        // Scroll sideways so the frozen number column covers part of the scrolled ones.
        grid.tableView()->horizontalScrollBar()->setValue(90);
        QTimer::singleShot(200, [&] {
            const bool ok = grid.grab().save(out);
            app.exit(ok ? 0 : 1);
        });
    });
    return app.exec();
}
