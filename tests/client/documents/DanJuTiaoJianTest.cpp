// Statement texts of the document list and of batch settlement: conditions,
// date presets, paging and the settlement statements.

#include "client/documents/DanJuTiaoJian.h"
#include "shared/DefaultColInfos.h"

#include <QTest>

namespace {

TColInfo_vt Column(const QString &field, TSuJuLeiXin_vt type)
{
    TColInfo_vt c;
    c.DbZdm = field;
    c.CxXsm = field;
    c.Sjlx = type;
    return c;
}

const QDate March18 = QDate(2011, 3, 18);

} // namespace

Q_DECLARE_METATYPE(TColInfo_vt)
Q_DECLARE_METATYPE(TDuoTiaoJian)

class DanJuTiaoJianTest : public QObject {
    Q_OBJECT

private slots:
    void quickCondition_data();
    void quickCondition();
    void combinedCondition_data();
    void combinedCondition();
    void listPresets_data();
    void listPresets();
    void settlementPresets_data();
    void settlementPresets();
    void paging();
    void pageSizeInput_data();
    void pageSizeInput();
    void settlementStatements();
};

void DanJuTiaoJianTest::quickCondition_data()
{
    QTest::addColumn<TColInfo_vt>("col");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("包含 王") << Column("KHMC", sjlxWb) << "包含"
                             << "王"
                             << " where  KHMC like '%王%'"
                             << "";
    QTest::newRow("不包含") << Column("KHMC", sjlxWb) << "不包含"
                            << "王"
                            << " where  KHMC not like '%王%'"
                            << "";
    QTest::newRow("等于 with a quote") << Column("KHMC", sjlxWb) << "等于"
                                       << "O'Neil"
                                       << " where  KHMC = 'O''Neil'"
                                       << "";
    QTest::newRow("不等于") << Column("JSR", sjlxWb) << "不等于"
                            << "张"
                            << " where  JSR <> '张'"
                            << "";
    QTest::newRow("decimal") << Column("DJJE", sjlxXs) << ">"
                             << " 12.5 "
                             << " where  DJJE > 12.5"
                             << "";
    QTest::newRow("decimal with letters") << Column("DJJE", sjlxXs) << "="
                                          << "12abc"
                                          << ""
                                          << "请输入正确的“数字”";
    QTest::newRow("decimal exponent") << Column("DJJE", sjlxXs) << "="
                                      << "1e3"
                                      << ""
                                      << "请输入正确的“数字”";
    QTest::newRow("integer empty") << Column("XH", sjlxZs) << "="
                                   << ""
                                   << ""
                                   << "请输入正确的“数字”";
    QTest::newRow("date") << Column("YWRQ", sjlxRq) << "<"
                          << ""
                          << " where  YWRQ < '2011-03-05'"
                          << "";
    QTest::newRow("date and time") << Column("LRSJ", sjlxRqsj) << "="
                                   << ""
                                   << " where  LRSJ = '2011-03-05 08:09:10'"
                                   << "";
    QTest::newRow("logical true") << Column("YX", sjlxLj) << "=真"
                                  << ""
                                  << " where YX = 1"
                                  << "";
    QTest::newRow("logical false") << Column("YX", sjlxLj) << "=假"
                                   << ""
                                   << " where YX = 0"
                                   << "";
}

void DanJuTiaoJianTest::quickCondition()
{
    QFETCH(TColInfo_vt, col);
    QFETCH(QString, relation);
    QFETCH(QString, text);
    QFETCH(QString, where);
    QFETCH(QString, refusal);
    QString said;
    const QDateTime when(QDate(2011, 3, 5), QTime(8, 9, 10));
    QCOMPARE(QuickCondition(col, relation, text, when, &said), where);
    QCOMPARE(said, refusal);
}

void DanJuTiaoJianTest::combinedCondition_data()
{
    QTest::addColumn<TDuoTiaoJian>("c");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("bad");

    TDuoTiaoJian validThisMonth;
    validThisMonth.YouXiao = true;
    validThisMonth.RiQi = true;
    const TRiQiDuan month = DanJuRiQiDuan(QStringLiteral("本月"), March18);
    validThisMonth.RiQiQ = month.first;
    validThisMonth.RiQiZ = month.second;
    QTest::newRow("有效状态 + 本月") << validThisMonth
                                     << " where  (yx =1) and  (ywrq between '2011-3-1' and '2011-3-18')"
                                     << false;

    TDuoTiaoJian all;
    all.DaYin = all.YouXiao = all.RuZang = all.KeHu = all.JinSouRen = all.LuRuYuan = true;
    all.YiDaYin = false;
    all.YiZuoFei = true;
    all.YiRuZang = true;
    all.KeHuMin = QStringLiteral("王's");
    all.JinSouRenTj = QStringLiteral("等于");
    all.JinSouRenMin = QStringLiteral("张三");
    all.LuRuYuanTj = QStringLiteral("不包含");
    all.LuRuYuanMin = QStringLiteral("李");
    QTest::newRow("every box in order")
        << all
        << " where  (ydy = 0) and  (yx =0) and  (yrz =1) and (khmc  like '%王''s%') and (jsr  = '张三') and "
           "(lry  not like '%李%')"
        << false;

    TDuoTiaoJian odd;
    odd.KeHu = true;
    odd.KeHuTj = QStringLiteral("大于");
    odd.KeHuMin = QStringLiteral("x");
    QTest::newRow("unknown relation") << odd << " where (khmc )" << true;
    QTest::newRow("nothing ticked") << TDuoTiaoJian() << "" << false;
}

void DanJuTiaoJianTest::combinedCondition()
{
    QFETCH(TDuoTiaoJian, c);
    QFETCH(QString, where);
    QFETCH(bool, bad);
    bool said = false;
    QCOMPARE(CombinedCondition(c, &said), where);
    QCOMPARE(said, bad);
}

void DanJuTiaoJianTest::listPresets_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const QDate wed = QDate(2011, 3, 16);
    QTest::newRow("前1月 on 31 March")
        << "前1月" << QDate(2011, 3, 31) << QDate(2011, 2, 1) << QDate(2011, 2, 28);
    QTest::newRow("本周 on a Wednesday") << "本周" << wed << QDate(2011, 3, 13) << wed;
    QTest::newRow("本周 on a Sunday")
        << "本周" << QDate(2011, 3, 13) << QDate(2011, 3, 13) << QDate(2011, 3, 13);
    QTest::newRow("前1周") << "前1周" << wed << QDate(2011, 3, 6) << QDate(2011, 3, 12);
    QTest::newRow("前3周") << "前3周" << wed << QDate(2011, 2, 20) << QDate(2011, 2, 26);
    QTest::newRow("今天") << "今天" << wed << wed << wed;
    QTest::newRow("前天") << "前天" << QDate(2011, 3, 1) << QDate(2011, 2, 27) << QDate(2011, 2, 27);
    QTest::newRow("本月") << "本月" << March18 << QDate(2011, 3, 1) << March18;
    QTest::newRow("前3月 across a year")
        << "前3月" << QDate(2011, 1, 31) << QDate(2010, 10, 1) << QDate(2010, 10, 31);
    QTest::newRow("今年") << "今年" << March18 << QDate(2011, 1, 1) << March18;
    QTest::newRow("前2年") << "前2年" << QDate(2012, 2, 29) << QDate(2010, 1, 1) << QDate(2010, 12, 31);
}

void DanJuTiaoJianTest::listPresets()
{
    QFETCH(QString, preset);
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QVERIFY(DanJuRiQiDuanItems().contains(preset));
    QCOMPARE(DanJuRiQiDuan(preset, today), TRiQiDuan(start, end));
}

void DanJuTiaoJianTest::settlementPresets_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("上月") << "上月" << QDate(2011, 2, 1) << QDate(2011, 2, 28);
    QTest::newRow("上周") << "上周" << QDate(2011, 3, 6) << QDate(2011, 3, 12);
    QTest::newRow("去年") << "去年" << QDate(2010, 1, 1) << QDate(2010, 12, 31);
    QTest::newRow("昨天") << "昨天" << QDate(2011, 3, 17) << QDate(2011, 3, 17);
}

void DanJuTiaoJianTest::settlementPresets()
{
    QFETCH(QString, preset);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QCOMPARE(JieZangRiQiDuan(preset, March18), TRiQiDuan(start, end));
}

void DanJuTiaoJianTest::paging()
{
    TCols_vt cols;
    DanJuZbzdSet(cols);
    QCOMPARE(PagesCount(101, 50), 3);
    QCOMPARE(PagesCount(100, 50), 2);
    QCOMPARE(PagesCount(0, 50), 0);
    const QString page3 = PageSql(cols, QStringLiteral("shdzb"), QString(), 3, 50);
    QVERIFY2(page3.endsWith(QStringLiteral(" from shdzb  order by DJBH DESC rows 101 to 150")),
             qPrintable(page3));
    QVERIFY(page3.startsWith(cols.GetSql()));
    QCOMPARE(CountSql(QStringLiteral("shdzb"), QStringLiteral(" where  KHMC like '%王%'")),
             QStringLiteral("select count(*) as jls from shdzb  where  KHMC like '%王%'"));

    cols.SortType = MuiltFieldSort;
    cols.SortFields = {QStringLiteral("KHMC"), QStringLiteral("YWRQ")};
    cols.SortValues = {QStringLiteral("asc"), QStringLiteral("desc")};
    QCOMPARE(SortList(cols), QStringLiteral("KHMC asc,YWRQ desc"));
}

void DanJuTiaoJianTest::pageSizeInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("text") << "abc" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("decimal") << "2.5" << 0;
    QTest::newRow("30") << " 30 " << 30;
}

void DanJuTiaoJianTest::pageSizeInput()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(ParsePageSize(text), size);
}

void DanJuTiaoJianTest::settlementStatements()
{
    QCOMPARE(JieZangByNumbers(QStringLiteral("No.001 No.0'2")),
             QStringLiteral("update shdzb set yrz = 1 where yx = 1 and djbh in('No.001','No.0''2')"));
    // Two blanks in a row give an empty number that matches nothing.
    QCOMPARE(JieZangByNumbers(QStringLiteral("A  B")),
             QStringLiteral("update shdzb set yrz = 1 where yx = 1 and djbh in('A','','B')"));
    QCOMPARE(
        JieZangByConditions(std::nullopt, std::nullopt, JieZangRiQiDuan(QStringLiteral("上月"), March18)),
        QStringLiteral(
            "update shdzb set yrz = 1 where yx = 1 and ywrq >= '2011-2-1' and ywrq <= '2011-2-28'"));
    QCOMPARE(JieZangByConditions(QStringLiteral("王'记"), QStringLiteral("张三"), std::nullopt),
             QStringLiteral("update shdzb set yrz = 1 where yx = 1 and khmc = '王''记' and jsr = '张三'"));
}

QTEST_GUILESS_MAIN(DanJuTiaoJianTest)
#include "DanJuTiaoJianTest.moc"
