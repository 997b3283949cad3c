// Not a test: opens the operator and rights dialogs and the four tabs of the
// settings dialog against a real service and saves pictures of them, so a
// person can look at them. Run under a virtual X server with a window manager:
//   xvfb-run -a -s "-screen 0 1600x1000x24" sh -c 'openbox & sleep 1; ./admin_screenshots OUTDIR'

#include "client/admin/BianHaoGuiZe.h"
#include "client/admin/CaoZuoYuanGuanLi.h"
#include "client/admin/CaoZuoYuanQuanXianGuanLi.h"
#include "client/admin/XiTonSeZhi.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

void WaitUntil(const std::function<bool()> &done)
{
    if (!QTest::qWaitFor(done, 10000))
        qWarning("window did not load");
}

void Save(QWidget *w, const QString &file)
{
    QTest::qWait(300);
    w->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    ServerFixture server;
    if (!server.start({QStringLiteral("a")}))
        return 1;
    {
        TestClient admin;
        if (!LoginRaw(admin, server, QStringLiteral("a"), QStringLiteral("管理员")) ||
            !admin.exec(
                {QStringLiteral(
                     "insert into czy (ygxm, mm, qx) values ('张三', '', '0011011001111110000001')"),
                 QStringLiteral("insert into czy (ygxm, mm, qx) values ('李四', '', '')"),
                 QStringLiteral("insert into czy (ygxm, mm, qx) values ('录入员', '', '')"),
                 QStringLiteral("insert into xtsz (djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, yj, "
                                "zdjxsp, zdjxxh, zdjxkh, zdjxdw) values (2, 3, 2, '宁波恒达五金有限公司', "
                                "'宁波市江北区环城北路 88 号', '王经理', '0574-87654321', '0574-87654322', "
                                "'315000', 'www.hengda.example', 'sales@hengda.example', 1, 1, 0, 1)")}))
            return 1;
    }
    QTemporaryDir root;
    ResetClientGlobals(root.path());
    TClientSession session;
    if (!ConnectAndLogin(session.dm, server, QStringLiteral("a"), QStringLiteral("管理员")))
        return 1;
    if (const auto xtsz = session.dm.dmGetSj2({QStringLiteral("select * from xtsz")}, qxWuXu); xtsz)
        ApplyXtszRow(XtszInfo, xtsz->value(0));

    TFrmCaoZuoYuanGuanLi operators;
    operators.ChuShiZhi();
    operators.move(40, 40);
    operators.show();
    WaitUntil([&] { return operators.Loaded(); });
    operators.SelectName(QStringLiteral("张三"));
    TFrmCaoZuoYuanQuanXianGuanLi rights(&operators);
    rights.CtrlMemberName = QStringLiteral("张三");
    rights.ChuShiZhi();
    rights.show();
    WaitUntil([&] { return rights.Loaded(); });
    rights.move(440, 40);
    Save(&operators, out + QStringLiteral("/operators.png"));
    Save(&rights, out + QStringLiteral("/rights.png"));

    TFrmXiTonSeZhi settings;
    settings.ChuShiZhi();
    settings.show();
    settings.move(40, 460);
    for (int tab = 0; tab < settings.pgc1->count(); ++tab) {
        settings.pgc1->setCurrentIndex(tab);
        Save(&settings, out + QStringLiteral("/settings-%1.png").arg(tab));
    }
    settings.pgc1->setCurrentIndex(0);

    TFrmBianHaoBuiZe numbering;
    numbering.ChuShiZhi();
    numbering.show();
    WaitUntil([&] { return numbering.Loaded(); });
    numbering.move(560, 560);
    Save(&numbering, out + QStringLiteral("/numbering.png"));

    QTest::qWait(500);
    QApplication::primaryScreen()->grabWindow(0).save(out + QStringLiteral("/screen.png"));
    session.dm.CloseDm();
    return 0;
}
