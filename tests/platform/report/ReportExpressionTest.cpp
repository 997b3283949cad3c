#include "tests/platform/report/ReportTestData.h"

#include "platform/report/ReportExpression.h"
#include "shared/Money.h"

#include <QtTest>

using namespace ReportTestData;

class ReportExpressionTest : public QObject {
    Q_OBJECT

private:
    // Renders one text object with the note datasets and returns what it prints.
    static QString render(const QString &text, const QString &format, int lines = 1000,
                          RenderedDocument *out = nullptr)
    {
        ReportDataSources data;
        fillDeliveryNote(data, lines, 10, "0.1000");
        ReportTemplate t;
        ReportBand band;
        band.type = ReportBandType::ReportTitle;
        band.name = QStringLiteral("标题");
        band.height = 200;
        ReportObject o;
        o.name = QStringLiteral("文本1");
        o.geometry = QRect(0, 0, 1900, 100);
        o.text = text;
        o.format = format;
        band.objects.append(o);
        t.bands.append(band);
        ReportLayouter layouter(t, data);
        layouter.setNow(QDateTime(QDate(2024, 6, 1), QTime(8, 30, 5)));
        const RenderedDocument doc = layouter.run();
        if (out)
            *out = doc;
        const QStringList texts = pageTexts(doc.pages.value(0));
        return texts.value(0);
    }

private slots:
    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const QString &text, const QString &format, const QString &expected) {
            QTest::newRow(name) << text << format << expected;
        };
        // fields by name and alias, any case
        row("field name", "[主表.DJBH]", "", "SH20240305001");
        row("field name lower case", "[主表.djbh]", "", "SH20240305001");
        row("alias", "单号：[主表.单据编号]", "", "单号：SH20240305001");
        row("dataset any case, alias key upper", "[系统设置.GSM]", "", "佩洛玛商贸");
        row("settings alias", "[系统设置.公司名称]", "", "佩洛玛商贸");
        row("quoted field", "[主表.\"客户名称\"]", "", "华南五金贸易有限公司");
        row("bracketed field inside", "[SUM([从表.金额])]", "0.00", "100.00");
        row("blank rows alias", "[空行.序号]", "", "");
        // formats
        row("decimal plain", "[主表.单据金额]", "", "1234.56");
        row("decimal grouped", "[主表.单据金额]", "#,##0.00", "1,234.56");
        row("decimal 0.00", "[主表.单据金额]", "0.00", "1234.56");
        row("decimal rounded", "[主表.单据金额]", "0.0", "1234.6");
        row("integer with decimals", "[从表.序号]", "0.00", "1.00");
        row("prefix and suffix", "[主表.单据金额]", "¥#,##0.00元", "¥1,234.56元");
        row("percent", "[0.125]", "0.0%", "12.5%");
        row("date iso", "[主表.业务日期]", "yyyy-MM-dd", "2024-03-05");
        row("date chinese", "[主表.业务日期]", "yyyy年M月d日", "2024年3月5日");
        row("date older codes", "[主表.业务日期]", "yyyy-mm-dd", "2024-03-05");
        row("date default", "[主表.业务日期]", "", "2024-03-05");
        // arithmetic, comparison, text, choice
        row("precedence", "[1 + 2 * 3]", "", "7");
        row("parentheses", "[(1 + 2) * 3]", "", "9");
        row("division exact", "[10 / 4]", "", "2.5");
        row("div mod", "[7 div 2]-[7 mod 2]", "", "3-1");
        row("decimal product", "[从表.单价 * 从表.数量 * 3]", "", "0.3");
        row("decimal exact sum", "[0.1 + 0.2 = 0.3]", "", "是");
        row("negative", "[-主表.单据金额]", "#,##0.00", "-1,234.56");
        row("concat plus", "[主表.经手人 + '经手']", "", "张三经手");
        row("concat ampersand", "['第' & 3 & '行']", "", "第3行");
        row("if then else", "[if 主表.单据金额 > 1000 then '大额' else '小额']", "", "大额");
        row("iif", "[IIF(1 = 2, 'x', 'y')]", "", "y");
        row("and or not", "[(1 < 2) and not (2 < 1) or false]", "", "是");
        row("text comparison", "[主表.经手人 <> '李四']", "", "是");
        row("date arithmetic", "[主表.业务日期 + 30]", "yyyy-MM-dd", "2024-04-04");
        row("literal bracket", "[[注] [1+1]", "", "[注] 2");
        // aggregates over the band's dataset (1000 lines of 0.10)
        row("sum exact", "[SUM(从表.金额)]", "#,##0.00", "100.00");
        row("sum plain", "[SUM(从表.金额)]", "", "100");
        row("count rows", "[COUNT(从表)]", "", "1000");
        row("count values", "[COUNT(从表.商品名称)]", "", "1000");
        row("avg", "[AVG(从表.金额)]", "0.00", "0.10");
        row("min max", "[MIN(从表.序号)]..[MAX(从表.序号)]", "", "1..1000");
        row("sum of product", "[SUM(从表.单价 * 从表.数量)]", "0.00", "100.00");
        // functions of the host
        row("digit 7", "[f单个整数转中文数(7)]", "", "柒");
        row("digit -3", "[f单个整数转中文数(-3)]", "", "叁");
        row("money 0", "[f数字转大写金额(0)]", "", "零元整");
        row("money field, any case", "[F数字转大写金额(主表.单据金额)]", "", MoneyToUpper(1234.56));
        row("money of sum", "[f数字转大写金额(SUM(从表.金额))]", "", "壹佰元整");
        row("line count", "[f细项记录数()]", "", "1000");
        row("minimum lines", "[f最少打印行()]", "", "10");
        row("unknown function", "[没有这个函数(1, 2)]", "", "0");
        // built-ins
        row("round", "[ROUND(2.345, 2)]", "", "2.35");
        row("substr", "[SUBSTR(主表.单据编号, 3, 8)]", "", "20240305");
        row("format function", "[FORMAT(主表.单据金额, '#,##0.0')]", "", "1,234.6");
        // system values
        row("page of total", "第[PAGE]页/共[TOTALPAGES]页", "", "第1页/共1页");
        row("date", "[DATE]", "yyyy年M月d日", "2024年6月1日");
        row("time", "[TIME]", "hh:mm", "08:30");
        row("date time older codes", "[NOW]", "yyyy-mm-dd hh:nn", "2024-06-01 08:30");
        row("minutes after hours", "[NOW]", "yyyy/m/d h:mm", "2024/6/1 8:30");
        // errors stay visible in the object
        row("unknown field", "[主表.不存在]", "", "#错误：未知的字段“主表.不存在”");
        row("unknown dataset", "[别的表.DJBH]", "", "#错误：未知的数据集“别的表”");
        row("syntax error", "合计[1 +]", "", "#错误：表达式不完整");
        row("unclosed bracket", "合计[主表.DJBH", "", "#错误：“[”没有对应的“]”");
        row("stray character", "[1 ? 2]", "", "#错误：无法识别的字符“?”");
        row("division by zero", "[1 / 0]", "", "#错误：除数为零");
        row("text arithmetic", "[主表.经手人 * 2]", "", "#错误：不能对“张三”和“2”做算术运算");
        row("bare name", "[单据编号]", "", "#错误：未知的名称“单据编号”");
    }

    void values()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(render(text, format), expected);
    }

    void errorsNameObjectAndPosition()
    {
        RenderedDocument doc;
        render(QStringLiteral("合计：[SUM(从表.金额) +]"), {}, 3, &doc);
        QCOMPARE(doc.diagnostics.size(), 1);
        QCOMPARE(doc.diagnostics.first().band, QStringLiteral("标题"));
        QCOMPARE(doc.diagnostics.first().object, QStringLiteral("文本1"));
        // Position of the missing operand: the closing bracket's index.
        QCOMPARE(doc.diagnostics.first().position, 16);

        const ReportText parsed = ReportText::parse(QStringLiteral("a[1 + (2]"));
        QCOMPARE(parsed.error(), QStringLiteral("表达式不完整，缺少“)”"));
        QCOMPARE(parsed.errorPosition(), 8);
    }

    void hostileInputGivesErrorTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("deep nesting") << "[" + QString(300, QLatin1Char('(')) + "1]"
                                      << "#错误：表达式嵌套太深";
        QTest::newRow("long sign chain") << "[" + QString(100000, QLatin1Char('-')) + "1]"
                                         << "#错误：表达式嵌套太深";
        QTest::newRow("long not chain") << "[" + QString("not ").repeated(50000) + "1]"
                                        << "#错误：表达式嵌套太深";
        QTest::newRow("long sum") << "[1" + QString("+1").repeated(100000) + "]"
                                  << "#错误：表达式太长";
        QTest::newRow("huge integer") << "[99999999999999999999999]"
                                      << "#错误：数字太大：99999999999999999999999";
        QTest::newRow("too many decimals") << "[1.0000000000000000000001]"
                                           << "#错误：数字太长：1.0000000000000000000001";
        QTest::newRow("open string") << "['abc]"
                                     << "#错误：“[”没有对应的“]”";
        QTest::newRow("open string inside") << "[1 + 'abc]"
                                            << "#错误：“[”没有对应的“]”";
        QTest::newRow("open string before end") << "[IIF(1, \"x, 2)]"
                                                << "#错误：“[”没有对应的“]”";
        QTest::newRow("field name missing") << "[主表.]"
                                            << "#错误：“主表.”之后缺少字段名";
        QTest::newRow("aggregate without argument") << "[SUM()]"
                                                    << "#错误：SUM 需要一个参数";
        QTest::newRow("count of unknown dataset") << "[COUNT(不存在)]"
                                                  << "#错误：未知的数据集“不存在”";
        QTest::newRow("integer overflow") << "[9223372036854775807 * 9223372036854775807]"
                                          << "#错误：数值超出范围";
        QTest::newRow("integer underflow") << "[-9223372036854775807 - 2]"
                                           << "#错误：数值超出范围";
        QTest::newRow("empty brackets") << "[]"
                                        << "#错误：表达式不完整";
        QTest::newRow("only literal brackets") << "[[[["
                                               << "[[";
        QTest::newRow("nested brackets unclosed") << "[[[1]"
                                                  << "[1";
    }

    void hostileInputGivesErrorTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(render(text, {}, 2), expected);
    }
};

QTEST_MAIN(ReportExpressionTest)
#include "ReportExpressionTest.moc"
