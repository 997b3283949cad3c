#include "shared/DefaultColInfos.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/Decimal.h"
#include "shared/XtszInfo.h"

#include <QtTest>

namespace {

const QMap<QString, TLbzdSetProcedure> &sets()
{
    static const QMap<QString, TLbzdSetProcedure> all{
        {"DanJuZbzdSet", DanJuZbzdSet},       {"DanJuCbzdSet", DanJuCbzdSet},
        {"DuiZangZbzdSet", DuiZangZbzdSet},   {"MinXiDuiZangZbzdSet", MinXiDuiZangZbzdSet},
        {"TuBiaoRqZbzdSet", TuBiaoRqZbzdSet}, {"TuBiaoJsrZbzdSet", TuBiaoJsrZbzdSet},
        {"TuBiaoKhZbzdSet", TuBiaoKhZbzdSet}, {"TuBiaoSpmcZbzdSet", TuBiaoSpmcZbzdSet},
        {"TuBiaoSpZbzdSet", TuBiaoSpZbzdSet}, {"ZtLbzdSet", ZtLbzdSet},
        {"SpmcLbzdSet", SpmcLbzdSet},         {"XhggLbzdSet", XhggLbzdSet},
        {"KhmcLbzdSet", KhmcLbzdSet},         {"CydwLbzdSet", CydwLbzdSet},
    };
    return all;
}

TCols_vt run(const QString &set)
{
    TCols_vt m;
    sets().value(set)(m);
    return m;
}

// Row text: DbZdm CxXsm Lk Dqfs Sjlx XSFS TXfs XSWS SFZD, as the tables give them.
QString describe(const TColInfo_vt &c)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(c.DbZdm, c.CxXsm)
        .arg(c.Lk)
        .arg(c.Dqfs)
        .arg(c.Sjlx)
        .arg(c.XSFS)
        .arg(c.TXfs)
        .arg(c.XSWS)
        .arg(c.SFZD ? 1 : 0);
}

QStringList describeAll(const TCols_vt &m)
{
    QStringList rows;
    for (const TColInfo_vt &c : m.ColInfos)
        rows << describe(c);
    return rows;
}

} // namespace

class DefaultColInfosTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        XtszInfo = TXtszInfo();
        XtszInfo.DanJiaXiaoSu = 3;
        XtszInfo.SuLiangXiaoSu = 1;
        XtszInfo.JinEXiaoSu = 4;
    }

    void cleanup() { XtszInfo = TXtszInfo(); }

    void fullSets_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("rows");
        // Prices 3, quantities 1, amounts 4 decimals (see init).
        const QStringList header{
            "LSH LSH 80 2 1 3 0 -1 0",       "DJBH 单据编号 80 2 1 0 0 -1 0", "DDH 订单号 80 2 1 0 0 -1 0",
            "KHMC 客户名称 80 2 1 0 0 -1 0", "JSR 经手人 80 2 1 0 0 -1 0",    "YWRQ 业务日期 80 2 3 0 0 -1 0",
            "LRSJ 录入时间 80 2 4 0 0 -1 0", "LRY 录入员 80 2 1 0 0 -1 0",    "YDY 已打印 80 2 5 0 0 -1 0",
            "YX 有效 80 2 5 0 0 -1 0",       "YRZ 已入账 80 2 5 0 0 -1 0",    "DJJE 单据金额 80 2 2 0 0 4 0",
            "BZ 备注 80 2 1 0 0 -1 0"};
        QTest::newRow("DanJuZbzdSet") << "DanJuZbzdSet" << header;
        QTest::newRow("DuiZangZbzdSet") << "DuiZangZbzdSet" << header;
        QTest::newRow("DanJuCbzdSet")
            << "DanJuCbzdSet" << QStringList{"LSH LSH 80 2 1 3 3 -1 0",       "XH 序号 80 2 0 0 3 -1 0",
                                             "SPMC 商品名称 80 2 1 0 2 -1 0", "XHGG 型号规格 80 2 1 0 0 -1 0",
                                             "DW 单位 80 2 1 0 0 -1 0",       "DJ 单价 80 2 2 0 2 3 0",
                                             "SL 数量 80 2 2 0 2 1 0",        "JE 金额 80 2 2 0 2 4 1",
                                             "BZ 备注 80 2 1 0 0 -1 0"};
        QTest::newRow("MinXiDuiZangZbzdSet")
            << "MinXiDuiZangZbzdSet"
            << QStringList{"LSH LSH 80 2 1 3 0 -1 0",       "DJBH 单据编号 80 2 1 0 0 -1 0",
                           "DDH 订单号 80 2 1 0 0 -1 0",    "KHMC 客户名称 80 2 1 0 0 -1 0",
                           "JSR 经手人 80 2 1 0 0 -1 0",    "YX 有效 80 2 5 3 0 -1 0",
                           "YWRQ 业务日期 80 2 3 0 0 -1 0", "LRY 录入员 80 2 1 0 0 -1 0",
                           "YDY 已打印 80 2 5 0 0 -1 0",    "YRZ 已入账 80 2 5 0 0 -1 0",
                           "XH 序号 80 2 0 3 0 -1 0",       "SPMC 商品名称 80 2 1 0 0 -1 0",
                           "XHGG 型号规格 80 2 1 0 0 -1 0", "DW 单位 80 2 1 0 0 -1 0",
                           "DJ 单价 80 2 2 0 0 3 0",        "SL 数量 80 2 2 0 0 1 0",
                           "JE 金额 80 2 2 0 0 4 0",        "BZ 备注 80 2 1 0 0 -1 0"};
        const QString amount = "XSJE 销售金额 80 2 2 0 0 4 0";
        QTest::newRow("TuBiaoRqZbzdSet")
            << "TuBiaoRqZbzdSet" << QStringList{"RQ 日期 80 2 1 2 0 -1 0", amount};
        QTest::newRow("TuBiaoJsrZbzdSet")
            << "TuBiaoJsrZbzdSet" << QStringList{"JSR 经手人 80 2 1 2 0 -1 0", amount};
        QTest::newRow("TuBiaoKhZbzdSet")
            << "TuBiaoKhZbzdSet" << QStringList{"KHMC 客户名称 80 2 1 2 0 -1 0", amount};
        QTest::newRow("TuBiaoSpmcZbzdSet")
            << "TuBiaoSpmcZbzdSet" << QStringList{"SPMC 商品名称 80 2 1 2 0 -1 0", amount};
        QTest::newRow("TuBiaoSpZbzdSet")
            << "TuBiaoSpZbzdSet"
            << QStringList{"SPMC 商品名称 80 2 1 2 0 -1 0", "XHGG 型号规格 80 2 1 2 0 -1 0", amount};
        QTest::newRow("ZtLbzdSet") << "ZtLbzdSet"
                                   << QStringList{"ZTM 账套名 80 2 1 0 0 -1 0",
                                                  "ZTDIR 账套文件夹 80 2 1 0 0 -1 0",
                                                  "JLRQ 建立时间 80 2 4 0 0 -1 0", "BZ 备注 80 0 1 0 0 -1 0"};
        const QString xh = "xh 序号 30 2 0 0 0 -1 0";
        QTest::newRow("SpmcLbzdSet") << "SpmcLbzdSet" << QStringList{xh, "spmc 商品名称 260 0 1 0 0 -1 0"};
        QTest::newRow("XhggLbzdSet") << "XhggLbzdSet" << QStringList{xh, "xhgg 型号规格 260 0 1 0 0 -1 0"};
        QTest::newRow("KhmcLbzdSet") << "KhmcLbzdSet" << QStringList{xh, "khmc 客户名称 260 0 1 0 0 -1 0"};
        QTest::newRow("CydwLbzdSet") << "CydwLbzdSet" << QStringList{xh, "cydw 常用单位 260 0 1 0 0 -1 0"};
    }

    void fullSets()
    {
        QFETCH(QString, set);
        QFETCH(QStringList, rows);
        QCOMPARE(describeAll(run(set)), rows);
    }

    void decimalsFollowTheSettingsAtEachCall()
    {
        TCols_vt before = run("DanJuCbzdSet");
        XtszInfo.DanJiaXiaoSu = 0;
        XtszInfo.SuLiangXiaoSu = 2;
        XtszInfo.JinEXiaoSu = 1;
        TCols_vt after = run("DanJuCbzdSet");
        QCOMPARE(before.ColInfos[before.IndexOfDbZdm("DJ")].XSWS, 3); // an existing model keeps its value
        QCOMPARE(after.ColInfos[after.IndexOfDbZdm("DJ")].XSWS, 0);
        QCOMPARE(after.ColInfos[after.IndexOfDbZdm("SL")].XSWS, 2);
        QCOMPARE(after.ColInfos[after.IndexOfDbZdm("JE")].XSWS, 1);
        QCOMPARE(run("TuBiaoKhZbzdSet").ColInfos.last().XSWS, 1);
        QCOMPARE(run("DanJuZbzdSet").ColInfos[11].XSWS, 1);
    }

    void sortState_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("field"); // empty: sort state left alone
        for (const QString &name : sets().keys()) {
            const bool sorted =
                name == "DanJuZbzdSet" || name == "DuiZangZbzdSet" || name == "MinXiDuiZangZbzdSet";
            QTest::newRow(qPrintable(name)) << name << (sorted ? "DJBH" : name == "ZtLbzdSet" ? "ZTM" : "");
        }
    }

    void sortState()
    {
        QFETCH(QString, set);
        QFETCH(QString, field);
        TCols_vt m;
        m.ColInfos = {TColInfo_vt{}, TColInfo_vt{}, TColInfo_vt{}}; // replaced, not appended to
        m.SortFields = {"X", "Y"};
        m.SortValues = {"asc", "asc"};
        m.SortField = "X";
        m.SortValue = "asc";
        m.SortType = MuiltFieldSort;
        m.setSuoDinLieSu(2);
        sets().value(set)(m);
        QCOMPARE(m.ColCount(), run(set).ColCount());
        QCOMPARE(m.SuoDinLieSu(), 2);
        if (field.isEmpty()) {
            QCOMPARE(m.SortFields, (QStringList{"X", "Y"}));
            QCOMPARE(m.SortValues, (QStringList{"asc", "asc"}));
            QCOMPARE(m.SortField + m.SortValue, QStringLiteral("Xasc"));
            QCOMPARE(m.SortType, MuiltFieldSort);
        } else {
            QCOMPARE(m.SortFields, QStringList{field});
            QCOMPARE(m.SortValues, QStringList{"DESC"});
            QCOMPARE(m.SortField, field);
            QCOMPARE(m.SortValue, QStringLiteral("DESC"));
            QCOMPARE(m.SortType, SingleFieldSort);
        }
    }

    void settingsDefaults()
    {
        const TXtszInfo d;
        QCOMPARE(d.DanJiaXiaoSu, 2);
        QCOMPARE(d.SuLiangXiaoSu, 2);
        QCOMPARE(d.JinEXiaoSu, 2);
        QVERIFY(d.YxDk && d.ZiDonJiPinMin && d.ZiDonJiKeHu && d.ZiDonJiXinHao && d.ZiDonJiDanWei);
        QVERIFY(!d.GonSiMin.isEmpty());
    }

    void settingsFromFirstRow()
    {
        DataPacket p;
        const QStringList names{"DJXSW", "SLXSW", "JEXSW", "GSM",    "GSDZ",   "LXR",    "DH",    "CZ",
                                "YB",    "WZ",    "YJ",    "ZDJXSP", "ZDJXKH", "ZDJXXH", "ZDJXDW"};
        for (const QString &n : names)
            p.fields.append(
                DataField{n, n.startsWith("ZD") || n.endsWith("XSW") ? FieldType::Integer : FieldType::Text});
        p.rows.append(QVariantList{0, 4, QVariant::fromValue(Decimal(30000, 4)), QStringLiteral("南方贸易"),
                                   QStringLiteral("广州"), QStringLiteral("王"), "020-1", "020-2", "510000",
                                   "w.example", QVariant(), 1, 0, QVariant(), 2});
        p.rows.append(QVariantList{4, 4, 4, "second", "", "", "", "", "", "", "", 1, 1, 1, 1});

        TXtszInfo info;
        info.YxDk = false;
        ApplyXtszRow(info, p);
        QCOMPARE(info.DanJiaXiaoSu, 0);
        QCOMPARE(info.SuLiangXiaoSu, 4);
        QCOMPARE(info.JinEXiaoSu, 3);
        QCOMPARE(info.GonSiMin, QStringLiteral("南方贸易"));
        QCOMPARE(info.GonSiDiZhi, QStringLiteral("广州"));
        QCOMPARE(info.LianXiRen, QStringLiteral("王"));
        QCOMPARE(info.DianHua, QStringLiteral("020-1"));
        QCOMPARE(info.CuanZen, QStringLiteral("020-2"));
        QCOMPARE(info.YouBian, QStringLiteral("510000"));
        QCOMPARE(info.WangZan, QStringLiteral("w.example"));
        QCOMPARE(info.YouJian, QString()); // NULL text
        QCOMPARE(info.ZiDonJiPinMin, true);
        QCOMPARE(info.ZiDonJiKeHu, false);
        QCOMPARE(info.ZiDonJiXinHao, false); // NULL
        QCOMPARE(info.ZiDonJiDanWei, false); // only 1 switches on
        QCOMPARE(info.YxDk, false);          // kept per client, never from the table
    }

    void settingsWithoutRowOrColumns()
    {
        DataPacket empty;
        empty.fields.append(DataField{"djxsw", FieldType::Integer});
        TXtszInfo info;
        info.DanJiaXiaoSu = 4;
        ApplyXtszRow(info, empty);
        QCOMPARE(info.DanJiaXiaoSu, 4);

        DataPacket partial; // a column the packet lacks leaves its field; NULL decimals keep theirs
        partial.fields = {DataField{"slxsw", FieldType::Integer}, DataField{"Gsm", FieldType::Text}};
        partial.rows.append(QVariantList{QVariant(), "X"});
        TXtszInfo expected = info;
        expected.GonSiMin = "X";
        ApplyXtszRow(info, partial);
        QCOMPARE(info, expected);
    }
};

QTEST_GUILESS_MAIN(DefaultColInfosTest)
#include "DefaultColInfosTest.moc"
