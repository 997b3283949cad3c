// The statistics' statements, date presets and result shaping, without a server.

#include "client/statistics/TonJiTiaoJian.h"
#include "platform/dataset/Decimal.h"
#include "shared/DefaultColInfos.h"

#include <QTest>

class TonJiTiaoJianTest : public QObject {
    Q_OBJECT

private slots:
    void presets_data();
    void presets();
    void monthChartLabels();
    void whereClauses();
    void statements();
    void zeroRowsAndPeriodOrder();
};

void TonJiTiaoJianTest::presets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const int doc = int(TTuBiaoRiQi::DanJu), day = int(TTuBiaoRiQi::AnRi), name = int(TTuBiaoRiQi::AnMinCen),
              month = int(TTuBiaoRiQi::AnYue), year = int(TTuBiaoRiQi::AnNian);
    // 2011-4-13 is a Wednesday.
    QTest::newRow("前1月 on 15 March")
        << doc << "前1月" << QDate(2011, 3, 15) << QDate(2011, 2, 1) << QDate(2011, 2, 28);
    QTest::newRow("前1月 on 31 March, leap year")
        << doc << "前1月" << QDate(2012, 3, 31) << QDate(2012, 2, 1) << QDate(2012, 2, 29);
    QTest::newRow("前1周 on a Wednesday")
        << doc << "前1周" << QDate(2011, 4, 13) << QDate(2011, 4, 3) << QDate(2011, 4, 9);
    QTest::newRow("本周 on a Sunday")
        << doc << "本周" << QDate(2011, 4, 10) << QDate(2011, 4, 10) << QDate(2011, 4, 10);
    QTest::newRow("今年 documents ends today")
        << doc << "今年" << QDate(2011, 5, 15) << QDate(2011, 1, 1) << QDate(2011, 5, 15);
    QTest::newRow("前2年") << doc << "前2年" << QDate(2011, 5, 15) << QDate(2009, 1, 1)
                           << QDate(2009, 12, 31);
    QTest::newRow("近5天 on 10 April")
        << day << "近5天" << QDate(2011, 4, 10) << QDate(2011, 4, 6) << QDate(2011, 4, 10);
    QTest::newRow("近30天 over a month end")
        << day << "近30天" << QDate(2011, 3, 5) << QDate(2011, 2, 4) << QDate(2011, 3, 5);
    QTest::newRow("前3月 day chart") << day << "前3月" << QDate(2011, 1, 20) << QDate(2010, 10, 1)
                                     << QDate(2010, 10, 31);
    QTest::newRow("昨天 by name") << name << "昨天" << QDate(2011, 3, 1) << QDate(2011, 2, 28)
                                  << QDate(2011, 2, 28);
    QTest::newRow("近6个月 on 15 May 2011")
        << month << "近6个月" << QDate(2011, 5, 15) << QDate(2010, 12, 1) << QDate(2011, 5, 31);
    QTest::newRow("近3个月 on 31 May")
        << month << "近3个月" << QDate(2011, 5, 31) << QDate(2011, 3, 1) << QDate(2011, 5, 31);
    QTest::newRow("今年 month chart ends 31 Dec")
        << month << "今年" << QDate(2011, 5, 15) << QDate(2011, 1, 1) << QDate(2011, 12, 31);
    QTest::newRow("近6年") << month << "近6年" << QDate(2011, 5, 15) << QDate(2005, 6, 1)
                           << QDate(2011, 5, 31);
    QTest::newRow("近3年 leap year after 28 Feb")
        << year << "近3年" << QDate(2012, 3, 1) << QDate(2010, 1, 1) << QDate(2012, 12, 31);
    QTest::newRow("近3年 on 29 Feb") << year << "近3年" << QDate(2012, 2, 29) << QDate(2010, 1, 1)
                                     << QDate(2012, 12, 31);
    QTest::newRow("近10年") << year << "近10年" << QDate(2011, 7, 1) << QDate(2002, 1, 1)
                            << QDate(2011, 12, 31);
}

void TonJiTiaoJianTest::presets()
{
    QFETCH(int, kind);
    QFETCH(QString, preset);
    QFETCH(QDate, today);
    QVERIFY(TonJiRiQiDuanItems(TTuBiaoRiQi(kind)).contains(preset));
    const TRiQiDuan range = TonJiRiQiDuan(TTuBiaoRiQi(kind), preset, today);
    QTEST(range.first, "start");
    QTEST(range.second, "end");
}

void TonJiTiaoJianTest::monthChartLabels()
{
    DataPacket p;
    p.fields = {{QStringLiteral("RQ"), FieldType::Text, 20, 0},
                {QStringLiteral("XSJE"), FieldType::Decimal, 0, 4}};
    const TRiQiDuan range = TonJiRiQiDuan(TTuBiaoRiQi::AnYue, QStringLiteral("近6个月"), QDate(2011, 5, 15));
    AddZeroRows(TTuBiaoFenZu::AnYue, p, range.first, range.second);
    QStringList labels;
    for (const QVariantList &row : p.rows)
        labels << row.at(0).toString();
    QCOMPARE(labels,
             (QStringList{"2010年12月", "2011年1月", "2011年2月", "2011年3月", "2011年4月", "2011年5月"}));
    QCOMPARE(p.rows.at(0).at(1).value<Decimal>(), Decimal(0, 4));

    DataPacket years = p;
    years.rows.clear();
    AddZeroRows(TTuBiaoFenZu::AnNian, years, QDate(2009, 1, 1), QDate(2011, 12, 31));
    QCOMPARE(years.rowCount(), 3);
    QCOMPARE(years.rows.at(2).at(0).toString(), QStringLiteral("2011年"));
}

void TonJiTiaoJianTest::whereClauses()
{
    TTonJiTiaoJian c;
    c.QiRi = QDate(2011, 4, 1);
    c.ZhiRi = QDate(2011, 4, 15);
    QCOMPARE(TonJiSqlTiaoJian(c),
             QStringLiteral(" where yx = 1 and ywrq >= '2011-4-1' and ywrq <='2011-4-15'"));
    QCOMPARE(TonJiCheck(c), QString());

    c.KeHu = true;
    c.KeHuGx = QStringLiteral("包含");
    c.KeHuMin = QStringLiteral("张");
    c.ZuangTai = true;
    c.ZuangTaiText = QStringLiteral("未入账");
    c.JinSouRen = true;
    c.JinSouRenMin = QStringLiteral("O'Neil");
    c.Xhgg = true; // an empty model passes and compares with ''
    c.XhggGx = QStringLiteral("不等于");
    c.SpMc = true;
    c.SpMcGx = QStringLiteral("不包含");
    c.SpMcMin = QStringLiteral("螺丝");
    QCOMPARE(TonJiSqlTiaoJian(c),
             QStringLiteral(
                 " where yx = 1 and ywrq >= '2011-4-1' and ywrq <='2011-4-15' and yrz = 0"
                 " and khmc  like '%张%' and jsr ='O''Neil' and spmc  not like '%螺丝%' and xhgg <>''"));
    QCOMPARE(TonJiCheck(c), QString());

    const struct {
        const char *name;
        std::function<void(TTonJiTiaoJian &)> change;
        QString refusal;
    } refusals[] = {
        {"start after end",
         [](TTonJiTiaoJian &t) { t.QiRi = QDate(2011, 4, 10), t.ZhiRi = QDate(2011, 4, 9); },
         QStringLiteral("统计时间段中止日应该大于等于起日！")},
        {"customer empty", [](TTonJiTiaoJian &t) { t.KeHuMin.clear(); },
         QStringLiteral("选择了按客户名称统计，则客户名称不能为空！")},
        {"handler empty", [](TTonJiTiaoJian &t) { t.JinSouRenMin.clear(); },
         QStringLiteral("选择了按经手人统计，则经手人不能为空！")},
        {"product empty", [](TTonJiTiaoJian &t) { t.SpMcMin.clear(); },
         QStringLiteral("选择了按商品名称统计，则商品名称不能为空！")},
        {"equal dates pass", [](TTonJiTiaoJian &t) { t.QiRi = t.ZhiRi; }, QString()},
    };
    for (const auto &r : refusals) {
        TTonJiTiaoJian t = c;
        r.change(t);
        QVERIFY2(TonJiCheck(t) == r.refusal, r.name);
    }
    QCOMPARE(TiaoJianOrBuXian(false, QStringLiteral("x")), QStringLiteral("不限"));
}

void TonJiTiaoJianTest::statements()
{
    TTonJiTiaoJian c;
    c.QiRi = QDate(2011, 4, 1);
    c.ZhiRi = QDate(2011, 4, 15);
    const QString where = TonJiSqlTiaoJian(c);

    TCols_vt byNote;
    DuiZangZbzdSet(byNote);
    QCOMPARE(DuiZangSql(byNote, QStringLiteral("shdzb"), where),
             QStringLiteral(
                 "select LSH,DJBH,DDH,KHMC,JSR,YWRQ,LRSJ,LRY,YDY,YX,YRZ,DJJE,BZ from shdzb where yx = 1 "
                 "and ywrq >= '2011-4-1' and ywrq <='2011-4-15' order by DJBH DESC"));
    byNote.SortType = MuiltFieldSort;
    byNote.SortFields = {QStringLiteral("DJBH"), QStringLiteral("KHMC")};
    byNote.SortValues = {QStringLiteral("desc"), QStringLiteral("asc")};
    QVERIFY(DuiZangSql(byNote, QStringLiteral("shdzb"), where)
                .endsWith(QStringLiteral(" order by DJBH desc,KHMC asc")));
    byNote.SortFields.clear();
    byNote.SortValues.clear();
    QVERIFY(DuiZangSql(byNote, QStringLiteral("shdzb"), where).endsWith(QStringLiteral("<='2011-4-15'")));

    TCols_vt day;
    TuBiaoRqZbzdSet(day);
    QCOMPARE(TuBiaoSql(TTuBiaoFenZu::AnRi, day, QStringLiteral("shdMxSt"), where),
             QStringLiteral(
                 "select RQ,XSJE from (select ywrq rq, sum(je) xsje from shdMxSt where yx = 1 and ywrq >= "
                 "'2011-4-1' and ywrq <='2011-4-15' group by ywrq) order by rq"));
    TCols_vt product;
    TuBiaoSpZbzdSet(product);
    QVERIFY(TuBiaoSql(TTuBiaoFenZu::AnSangPin, product, QStringLiteral("shdMxSt"), where)
                .endsWith(QStringLiteral(" group by spmc, xhgg) order by xsje asc, spmc asc, xhgg asc")));
    QVERIFY(TuBiaoSql(TTuBiaoFenZu::AnYue, day, QStringLiteral("shdMxSt"), where)
                .contains(QStringLiteral(
                    "group by extract(Year from ywrq) || '年' || extract(month from ywrq) || '月')")));
}

void TonJiTiaoJianTest::zeroRowsAndPeriodOrder()
{
    // Day: sales on 8 April only over 6-10 April gives five rows, four of them 0, by date.
    DataPacket days;
    days.fields = {{QStringLiteral("RQ"), FieldType::Date, 0, 0},
                   {QStringLiteral("XSJE"), FieldType::Decimal, 0, 4}};
    days.rows = {{QDate(2011, 4, 8), QVariant::fromValue(Decimal(123450, 4))}};
    AddZeroRows(TTuBiaoFenZu::AnRi, days, QDate(2011, 4, 6), QDate(2011, 4, 10));
    SortByPeriod(TTuBiaoFenZu::AnRi, days);
    QCOMPARE(days.rowCount(), 5);
    QCOMPARE(days.rows.at(2).at(0).toDate(), QDate(2011, 4, 8));
    QCOMPARE(days.rows.at(0).at(0).toDate(), QDate(2011, 4, 6));
    QCOMPARE(days.rows.at(4).at(1).value<Decimal>(), Decimal(0, 4));

    // Month labels come in calendar order, not text order.
    DataPacket months;
    months.fields = {{QStringLiteral("RQ"), FieldType::Text, 20, 0},
                     {QStringLiteral("XSJE"), FieldType::Decimal, 0, 4}};
    months.rows = {{QStringLiteral("2011年10月"), QVariant::fromValue(Decimal(1, 4))},
                   {QStringLiteral("2011年9月"), QVariant::fromValue(Decimal(2, 4))}};
    AddZeroRows(TTuBiaoFenZu::AnYue, months, QDate(2011, 8, 1), QDate(2011, 11, 30));
    SortByPeriod(TTuBiaoFenZu::AnYue, months);
    QStringList labels;
    for (const QVariantList &row : months.rows)
        labels << row.at(0).toString();
    QCOMPARE(labels, (QStringList{"2011年8月", "2011年9月", "2011年10月", "2011年11月"}));

    // By name: every listed name once, ignoring case; product and model adds none.
    DataPacket names;
    names.fields = {{QStringLiteral("JSR"), FieldType::Text, 10, 0},
                    {QStringLiteral("XSJE"), FieldType::Decimal, 0, 4}};
    names.rows = {{QStringLiteral("Tom"), QVariant::fromValue(Decimal(5, 4))}};
    AddZeroRows(TTuBiaoFenZu::AnJinSouRen, names, {}, {},
                {QStringLiteral("tom"), QStringLiteral("甲"), QStringLiteral("乙")});
    QCOMPARE(names.rowCount(), 3);
    QCOMPARE(names.rows.at(1).at(0).toString(), QStringLiteral("甲"));
    DataPacket models = names;
    models.fields[0].name = QStringLiteral("SPMC");
    AddZeroRows(TTuBiaoFenZu::AnSangPin, models, {}, {}, {QStringLiteral("x")});
    QCOMPARE(models.rowCount(), 3);
}

QTEST_GUILESS_MAIN(TonJiTiaoJianTest)
#include "TonJiTiaoJianTest.moc"
