// Not a test: shows the entry grid with an open pick list next to the column
// and sort settings dialogs and saves a picture of the whole screen, so a
// person can look at them. Run under a virtual X server:
//   xvfb-run -a -s "-screen 0 1400x1000x24" ./documents_screenshot out.png
#include "client/documents/ColInfoSet.h"
#include "client/documents/PaiXuSeZhi.h"
#include "controls/ColsStrGrid.h"
#include "controls/MyStringGrid2.h"
#include "shared/DefaultColInfos.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("documents.png");
    // "alt": the fill-mode view of the column dialog and the short sort dialog.
    const bool alt = argc > 2 && QByteArray(argv[2]) == "alt";

    TCols_vt lines;
    DanJuCbzdSet(lines);
    lines.ColInfos[lines.IndexOfDbZdm("SPMC")].Lk = 140;
    lines.ColInfos[lines.IndexOfDbZdm("DJ")].Dqfs = dqfsRight;
    lines.ColInfos[lines.IndexOfDbZdm("SL")].Dqfs = dqfsRight;
    lines.ColInfos[lines.IndexOfDbZdm("JE")].Dqfs = dqfsRight;

    QWidget entry;
    entry.setWindowTitle(QStringLiteral("送货单据信息"));
    auto *grid = new TMyStringGrid2(&entry);
    (new QVBoxLayout(&entry))->addWidget(grid);
    grid->setDefaultRowHeight(24);
    grid->setRowCount(11);
    grid->setXuHaoLieBiaoTi(QStringLiteral("序号"));
    grid->setOptions(goEditing | goTabs | goAlwaysShowEditor | goColSizing | goRangeSelect);
    FillStrGrdCol(lines, grid);
    const QStringList words = [] {
        QStringList list;
        for (int i = 1; i <= 20; ++i)
            list << QStringLiteral("不锈钢螺丝 M%1").arg(i);
        return list;
    }();
    grid->setOnGetEditStyle([grid](int col, int, TEditStyle &style) {
        if (grid->Cells(col, 0) == QStringLiteral("商品名称") ||
            grid->Cells(col, 0) == QStringLiteral("单位"))
            style = esPickList;
    });
    grid->setOnGetPickListitems([&words](int, int, QStringList &items) { items = words; });
    grid->setRows(1, {QString(), QStringLiteral("不锈钢螺丝 M3"), QStringLiteral("304"), QStringLiteral("盒"),
                      QStringLiteral("12.50"), QStringLiteral("4.00"), QStringLiteral("50.00"),
                      QStringLiteral("加急")});
    grid->setRows(2, {QString(), QStringLiteral("铜垫片"), QStringLiteral("Φ8"), QStringLiteral("包"),
                      QStringLiteral("3.46"), QStringLiteral("2.00"), QStringLiteral("6.92"), QString()});
    entry.setGeometry(20, 40, 800, 380);
    entry.show();

    TCols_vt header;
    DanJuZbzdSet(header);
    header.ColInfos[header.IndexOfDbZdm("KHMC")].XSFS = lxsBiXian;
    header.ColInfos[header.IndexOfDbZdm("DDH")].XSFS = lxsYinCang;
    TFrmColInfoSet colDialog;
    colDialog.Lbzd = alt ? &lines : &header;
    colDialog.ShowType = alt ? Tx : Xs;
    colDialog.move(860, 40);
    colDialog.show();

    TCols_vt sorted;
    DanJuZbzdSet(sorted);
    sorted.SortFields = {"KHMC", "YWRQ"};
    sorted.SortValues = {"asc", "desc"};
    sorted.SortType = alt ? SingleFieldSort : MuiltFieldSort;
    TFrmPaiXuSeZhi sortDialog;
    sortDialog.Lbzd = &sorted;
    sortDialog.show();
    sortDialog.move(20, 450);

    QTimer::singleShot(500, [&] {
        entry.activateWindow();
        grid->setFocus();
        grid->SetCurrentCell(1, 3);
    });
    QTimer::singleShot(1000, [&] {
        if (TInplaceEditListMy *editor = grid->InplaceEditor()) {
            editor->setText(QStringLiteral("不锈钢螺丝 M5"));
            editor->DropDown();
        }
    });
    QTimer::singleShot(1800, [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        const bool ok = screen->grabWindow(0).save(output);
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
