// The widget-free rules of the administration windows: rights strings, the
// numbering rule's code and sample, the settings statements.

#include "client/admin/BianHaoGuiZe.h"
#include "client/admin/CaoZuoYuanQuanXianGuanLi.h"
#include "client/admin/XiTonSeZhi.h"
#include "shared/User.h"

#include <QTest>

class AdminRulesTest : public QObject {
    Q_OBJECT

private slots:
    void rightsStrings()
    {
        // Short strings are padded; the administrator's long one is kept.
        QCOMPARE(PadQuanXian(QString()), QString(23, QLatin1Char('0')));
        QCOMPARE(PadQuanXian(QStringLiteral("0011")), QStringLiteral("0011") + QString(19, QLatin1Char('0')));
        QCOMPARE(PadQuanXian(QString(268, QLatin1Char('1'))).size(), 268);

        // Every box ticked: the markers stay "0", 23 characters.
        QMap<int, bool> all;
        for (int p = 1; p <= 23; ++p)
            all.insert(p, true);
        const QString written = QuanXianFromTicks(all);
        QCOMPARE(written, QStringLiteral("00") + QString(20, QLatin1Char('1')) + QStringLiteral("0"));
        TUser user;
        user.QuanXian = written;
        for (int p = qxXiTonSeZhi; p <= qxShenChengDuiZhangDan; ++p)
            QVERIFY(user.GetQuanXian(p));

        const QString some =
            QuanXianFromTicks({{qxCaoZuoYuanGuanLi, true}, {qxSonHuoDanPiLiangJieZhang, true}});
        QCOMPARE(some, QStringLiteral("00010000000000000000100"));
    }

    void storedCodes_data()
    {
        QTest::addColumn<QString>("qz");
        QTest::addColumn<QString>("bhw");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("running");
        QTest::newRow("four digits") << "SH"
                                     << "2201" << 2 << 2 << 0 << 1;
        QTest::newRow("template rule") << "No."
                                       << "4223" << 4 << 2 << 2 << 3;
        QTest::newRow("two characters") << "AB"
                                        << "42" << 4 << 2 << 0 << 3;
        QTest::newRow("empty") << ""
                               << "" << 4 << 2 << 0 << 3;
        QTest::newRow("five characters") << "X"
                                         << "22016" << 4 << 2 << 0 << 3;
        QTest::newRow("letters") << "Y"
                                 << "xy2z" << 4 << 2 << 2 << 3;
    }
    void storedCodes()
    {
        QFETCH(QString, qz);
        QFETCH(QString, bhw);
        const TBianHaoGeShi rule = TBianHaoGeShi::FromStored(qz, bhw);
        QCOMPARE(rule.Qz, qz);
        QTEST(rule.NianWei, "year");
        QTEST(rule.YueWei, "month");
        QTEST(rule.RiWei, "day");
        QTEST(rule.SxhWei, "running");
    }

    void samples_data()
    {
        QTest::addColumn<QString>("qz");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("sample");
        QTest::newRow("default rule in March 2024") << "No."
                                                    << "4203" << QDate(2024, 3, 9) << "No.202403001";
        QTest::newRow("short year, day, one digit") << "SH"
                                                    << "2221" << QDate(2024, 6, 5) << "SH2406051";
        QTest::newRow("year only, six digits") << ""
                                               << "4006" << QDate(2011, 12, 31) << "2011000001";
        QTest::newRow("non-BMP prefix") << "𠀀-"
                                        << "2002" << QDate(2009, 1, 2) << "𠀀-0901";
    }
    void samples()
    {
        QFETCH(QString, qz);
        QFETCH(QString, code);
        QFETCH(QDate, date);
        const TBianHaoGeShi rule = TBianHaoGeShi::FromStored(qz, code);
        QCOMPARE(rule.Code(), code);
        QTEST(rule.Sample(date), "sample");
    }

    void settingsStatements()
    {
        TXtszInfo info;
        info.DanJiaXiaoSu = 3;
        info.SuLiangXiaoSu = 1;
        info.JinEXiaoSu = 4;
        info.GonSiMin = QStringLiteral("O'Brien 贸易");
        info.GonSiDiZhi = QStringLiteral("地址");
        info.LianXiRen = QStringLiteral("张");
        info.DianHua = QStringLiteral("1");
        info.CuanZen = QStringLiteral("2");
        info.YouBian = QStringLiteral("100000");
        info.WangZan = QStringLiteral("w");
        info.YouJian = QStringLiteral("e@x");
        info.ZiDonJiPinMin = true;
        info.ZiDonJiXinHao = false;
        info.ZiDonJiKeHu = true;
        info.ZiDonJiDanWei = false;
        info.YxDk = false;
        QCOMPARE(XtszSaveSql(info),
                 (QStringList{
                     QStringLiteral("delete from xtsz"),
                     QStringLiteral("insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, "
                                    "zdjxsp, zdjxxh, zdjxkh, zdjxdw, yj) values (3,1,4,'O''Brien 贸易',"
                                    "'地址','张','1','2','100000','w',1,0,1,0,'e@x')")}));
    }
};

QTEST_MAIN(AdminRulesTest)
#include "AdminRulesTest.moc"
