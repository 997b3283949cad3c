// Not a test: pictures of the entry window for people to look at, against a
// real service in a temporary folder. Run under a virtual X server with a
// window manager:
//   xvfb-run -a -s "-screen 0 1600x1000x24" sh -c 'openbox & sleep 1; ./entry_screenshots DIR'
// writes DIR/entry-add.png (three lines, a pick list open) and DIR/entry-view.png.
#include "client/core/ClientSession.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "controls/MyStringGrid2.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QListWidget>
#include <QScreen>
#include <QTest>

namespace {
void shoot(const QString &file)
{
    QTest::qWait(400);
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

void type(TFrmSonHuoDanXinXi &w, int row, const QStringList &cells)
{
    const QStringList captions = {QStringLiteral("商品名称"), QStringLiteral("型号规格"),
                                  QStringLiteral("单位"),     QStringLiteral("单价"),
                                  QStringLiteral("数量"),     QStringLiteral("备注")};
    w.StrGrd1->SetCurrentCell(1, row);
    for (int i = 0; i < cells.size(); ++i)
        w.StrGrd1->setCells(w.GridCol(captions[i]), row, cells[i]);
    w.StrGrd1->SetCurrentCell(1, row + 1);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    ServerFixture server;
    if (!server.start({QStringLiteral("a")}))
        return 1;
    QTemporaryDir root;
    ResetClientGlobals(root.path());
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    TClientSession session;
    if (!ConnectAndLogin(session.dm, server, QStringLiteral("a"), QStringLiteral("管理员")))
        return 1;
    TCommandInfo none;
    session.dm.dmExcSql({QStringLiteral("insert into spmc(xh, spmc) values (1, '不锈钢螺丝 M3')"),
                         QStringLiteral("insert into spmc(xh, spmc) values (2, '铜垫片')"),
                         QStringLiteral("insert into spmc(xh, spmc) values (3, '六角螺母 M8')"),
                         QStringLiteral("insert into spmc(xh, spmc) values (4, '膨胀螺栓 M10×80')"),
                         QStringLiteral("insert into khmc(xh, khmc) values (1, 'O''Neil 五金')")},
                        {}, none, 10);

    TFrmSonHuoDanXinXi add;
    add.DanJuXianShiFangShi = djxsfsTianJia;
    add.ChuShiZhi();
    add.setGeometry(60, 60, 980, 560);
    add.show();
    if (!QTest::qWaitFor([&] { return !add.EdtDanJuBianHao->text().isEmpty(); }, 10000))
        return 3;
    add.CbbKeHuMinCen->setEditText(QStringLiteral("O'Neil 五金"));
    add.EdtDinDanHao->setText(QStringLiteral("PO-2026-118"));
    add.EdtBeiZu->setText(QStringLiteral("周五前送到仓库"));
    type(add, 1,
         {QStringLiteral("不锈钢螺丝 M3"), QStringLiteral("304"), QStringLiteral("盒"),
          QStringLiteral("12.5"), QStringLiteral("4"), QStringLiteral("加急")});
    type(add, 2,
         {QStringLiteral("铜垫片"), QStringLiteral("Φ8"), QStringLiteral("包"), QStringLiteral("3.456"),
          QStringLiteral("3")});
    type(add, 3,
         {QStringLiteral("膨胀螺栓 M10×80"), QString(), QStringLiteral("个"), QStringLiteral("1.2"),
          QStringLiteral("1250")});
    add.activateWindow();
    add.StrGrd1->setFocus();
    add.StrGrd1->SetCurrentCell(1, 4);
    add.StrGrd1->setEditorMode(true);
    QTest::qWait(200);
    if (TInplaceEditListMy *editor = add.StrGrd1->InplaceEditor())
        editor->DropDown();
    shoot(out + QStringLiteral("/entry-add.png"));
    if (TInplaceEditListMy *editor = add.StrGrd1->InplaceEditor())
        editor->CloseUp(false);
    add.chkAfterSaveAdd->setChecked(false);
    add.btn1Click();
    const QString lsh = add.fLSH;

    TFrmSonHuoDanXinXi view;
    view.DanJuXianShiFangShi = djxsfsChaKan;
    view.fLSH = lsh;
    view.ChuShiZhi();
    view.setGeometry(60, 60, 980, 560);
    view.show();
    if (!QTest::qWaitFor([&] { return !view.EdtDanJuBianHao->text().isEmpty(); }, 10000))
        return 3;
    view.activateWindow();
    shoot(out + QStringLiteral("/entry-view.png"));
    session.dm.CloseDm();
    return prompter.unexpected().isEmpty() ? 0 : 2;
}
