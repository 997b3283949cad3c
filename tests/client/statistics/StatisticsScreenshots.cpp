// Pictures of a reconciliation statement with its totals and of the day chart in
// 2D and 3D, from an in-process service with a fortnight of notes, for people to
// look at:
//   xvfb-run -a ./statistics_screenshots OUTDIR
// Not run by CTest.

#include "client/statistics/SonHuoDuiZang.h"
#include "client/statistics/TonJiTuBiao.h"
#include "platform/grid/DataGrid.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QTabWidget>
#include <QTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    ServerFixture server;
    if (!server.start({QStringLiteral("demo")}))
        return 1;
    const QDate today = QDate::currentDate();
    {
        TestClient admin;
        if (!LoginRaw(admin, server, QStringLiteral("demo"), QStringLiteral("管理员")))
            return 1;
        const QStringList customers = {QStringLiteral("华盛五金商行"), QStringLiteral("东方建材有限公司"),
                                       QStringLiteral("利民日用百货")};
        const QStringList goods = {QStringLiteral("不锈钢螺丝"), QStringLiteral("六角螺母"),
                                   QStringLiteral("平垫圈")};
        QStringList sql;
        for (int i = 0; i < 3; ++i)
            sql << QStringLiteral("insert into khmc (xh, khmc) values (%1, '%2')")
                       .arg(i + 1)
                       .arg(customers[i]);
        for (int i = 0; i < 24; ++i) {
            if (i % 5 == 3)
                continue; // days without sales
            const QString lsh = QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0'));
            double total = 0;
            for (int l = 0; l < 2; ++l) {
                const double dj = 1.5 + l, sl = 10 + (i * 7 + l * 3) % 23;
                total += dj * sl;
                sql << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                                      "('%1', %2, '%3', 'M%4', '盒', %5, %6, %7)")
                           .arg(lsh)
                           .arg(l + 1)
                           .arg(goods[(i + l) % 3])
                           .arg(6 + 2 * l)
                           .arg(dj, 0, 'f', 2)
                           .arg(sl, 0, 'f', 2)
                           .arg(dj * sl, 0, 'f', 2);
            }
            sql.prepend(
                QStringLiteral("insert into shdzb (lsh, djbh, ddh, khmc, jsr, djje, ywrq, lrsj, lry, yrz) "
                               "values ('%1', 'No.%2', 'DD-%3', '%4', '张伟', %5, '%6', '%6 9:00:00', "
                               "'管理员', %7)")
                    .arg(lsh)
                    .arg(today.toString(QStringLiteral("yyyyMM")) +
                         QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')))
                    .arg(1000 + i)
                    .arg(customers[i % 3])
                    .arg(total, 0, 'f', 2)
                    .arg(today.addDays(-(i % 15)).toString(QStringLiteral("yyyy-M-d")))
                    .arg(i % 3 == 0 ? 1 : 0));
        }
        if (!admin.exec(sql))
            return 1;
    }
    QTemporaryDir root;
    ResetClientGlobals(root.path());
    TClientSession session;
    if (!ConnectAndLogin(session.dm, server, QStringLiteral("demo"), QStringLiteral("管理员")))
        return 1;

    TFrmSonHuoMinXiDuiZang statement;
    statement.ChuShiZhi();
    statement.resize(1400, 820);
    statement.show();
    QTest::qWait(300);
    statement.Tj->dtpQ->setDate(today.addDays(-30));
    statement.Tj->dtpZ->setDate(today);
    statement.Tj->chkWldw->setChecked(true);
    statement.Tj->cbbWldw->setEditText(QStringLiteral("华盛五金商行"));
    if (!statement.btn5Click())
        return 1;
    QTest::qWait(300);
    statement.grab().save(QDir(out).filePath(QStringLiteral("statement.png")));

    TFrmTonJiTuBiaoAnRi chart;
    chart.ChuShiZhi();
    chart.resize(1400, 820);
    chart.show();
    QTest::qWait(300);
    if (!chart.btn5Click())
        return 1;
    chart.grab().save(QDir(out).filePath(QStringLiteral("day-grid.png")));
    chart.pgc2->setCurrentIndex(1);
    QTest::qWait(300);
    chart.grab().save(QDir(out).filePath(QStringLiteral("day-2d.png")));
    chart.Chk1->setChecked(true);
    QTest::qWait(300);
    chart.grab().save(QDir(out).filePath(QStringLiteral("day-3d.png")));

    TFrmSonHuoDanJuDuiZang byNote;
    byNote.ChuShiZhi();
    byNote.resize(1400, 820);
    byNote.show();
    QTest::qWait(300);
    byNote.Tj->dtpQ->setDate(today.addDays(-30));
    byNote.Tj->dtpZ->setDate(today);
    if (!byNote.btn5Click())
        return 1;
    byNote.btn12Click(); // the conditions out of the way
    QTest::qWait(300);
    byNote.grab().save(QDir(out).filePath(QStringLiteral("statement-by-note.png")));

    TFrmTonJiTuBiaoAnSangPin products;
    products.ChuShiZhi();
    products.resize(1400, 820);
    products.show();
    QTest::qWait(300);
    if (!products.btn5Click())
        return 1;
    products.pgc2->setCurrentIndex(1);
    QTest::qWait(300);
    products.grab().save(QDir(out).filePath(QStringLiteral("products-2d.png")));

    TFrmTonJiTuBiaoAnYue months;
    months.ChuShiZhi();
    months.resize(1400, 820);
    months.show();
    QTest::qWait(300);
    if (!months.btn5Click())
        return 1;
    months.grab().save(QDir(out).filePath(QStringLiteral("months-grid.png")));
    return 0;
}
