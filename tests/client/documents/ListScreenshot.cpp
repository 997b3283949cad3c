// A picture of the delivery-note list with 60 notes, a combined search active
// and the lines of the current note with their totals, from a real start
// against an in-process service, for people to look at:
//   xvfb-run -a ./list_screenshot OUTDIR
// Not run by CTest.

#include "client/documents/SonHuoDanGuanLi.h"
#include "platform/grid/DataGrid.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    ServerFixture server;
    if (!server.start({QStringLiteral("demo")}))
        return 1;
    {
        TestClient admin;
        if (!LoginRaw(admin, server, QStringLiteral("demo"), QStringLiteral("管理员")))
            return 1;
        const QStringList customers = {QStringLiteral("华盛五金商行"), QStringLiteral("东方建材有限公司"),
                                       QStringLiteral("利民日用百货"), QStringLiteral("永兴五金机电")};
        const QStringList handlers = {QStringLiteral("张伟"), QStringLiteral("李娜"), QStringLiteral("王强")};
        const QStringList goods = {QStringLiteral("不锈钢螺丝"), QStringLiteral("六角螺母"),
                                   QStringLiteral("膨胀螺栓"), QStringLiteral("平垫圈")};
        QStringList sql;
        const QDate today = QDate::currentDate();
        for (int i = 0; i < 60; ++i) {
            const QString lsh = QStringLiteral("2024050609%1").arg(i, 7, 10, QLatin1Char('0'));
            const int lines = 1 + i % 4;
            double total = 0;
            for (int l = 0; l < lines; ++l) {
                const double dj = 1.25 * (l + 1), sl = 10 * (l + 1) + i % 7;
                total += dj * sl;
                sql << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                                      "('%1', %2, '%3', 'M%4', '盒', %5, %6, %7)")
                           .arg(lsh)
                           .arg(l + 1)
                           .arg(goods[l])
                           .arg(6 + 2 * l)
                           .arg(dj, 0, 'f', 2)
                           .arg(sl, 0, 'f', 2)
                           .arg(dj * sl, 0, 'f', 2);
            }
            sql.prepend(
                QStringLiteral(
                    "insert into shdzb (lsh, djbh, ddh, khmc, jsr, djje, ywrq, lrsj, lry, yx, ydy, yrz) "
                    "values ('%1', 'No.%2', 'DD-%3', '%4', '%5', %6, '%7', '%7 9:00:00', '管理员', %8, %9, "
                    "%10)")
                    .arg(lsh)
                    .arg(today.toString(QStringLiteral("yyyyMM")) +
                         QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')))
                    .arg(1000 + i)
                    .arg(customers[i % 4])
                    .arg(handlers[i % 3])
                    .arg(total, 0, 'f', 2)
                    .arg(today.addDays(-(i % 20)).toString(QStringLiteral("yyyy-M-d")))
                    .arg(i % 9 == 8 ? 0 : 1)
                    .arg(i % 2)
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

    TFrmSonHuoDanGuanLi list;
    list.ChuShiZhi();
    list.resize(1400, 820);
    list.show();
    if (!QTest::qWaitFor([&] { return list.ClientDataSetZb->rowCount() > 0; }, 10000))
        return 1;
    list.grab().save(QDir(out).filePath(QStringLiteral("list-all.png")));

    list.ChkYouXiaoZhuangTai->setChecked(true);
    list.ChkKeHuMin->setChecked(true);
    list.CbbKeHuMin->setCurrentText(QStringLiteral("五金"));
    list.ChkYeWuRiQi->setChecked(true);
    list.btn18Click();
    list.DbGrdEhZb->setCurrentRow(3);
    QTest::qWait(300);
    const QString path = QDir(out).filePath(QStringLiteral("list-search.png"));
    list.grab().save(path);
    qInfo() << "wrote" << path << list.REdt1PlainText();
    session.dm.CloseDm();
    return 0;
}
