#include "platform/dataset/Decimal.h"
#include "shared/Money.h"
#include "shared/Text.h"

#include <QTest>

#include <limits>

class MoneyTextTest : public QObject {
    Q_OBJECT
private slots:
    void moneyToUpper_data();
    void moneyToUpper();
    void digitToUpper_data();
    void digitToUpper();
    void formatDouble_data();
    void formatDouble();
    void formatDecimal_data();
    void formatDecimal();
};

void MoneyTextTest::moneyToUpper_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    // Amounts printed on delivery notes.
    QTest::newRow("1") << 1.0 << "壹元整";
    QTest::newRow("10.5") << 10.5 << "壹拾元零伍角整";
    QTest::newRow("105") << 105.0 << "壹佰零伍元整";
    QTest::newRow("100500") << 100500.0 << "壹拾万零伍佰元整";
    QTest::newRow("1000000") << 1000000.0 << "壹佰万元整";
    QTest::newRow("1010000") << 1010000.0 << "壹佰零壹万元整";
    QTest::newRow("110000000") << 110000000.0 << "壹亿壹仟万元整";
    QTest::newRow("12345.67") << 12345.67 << "壹万贰仟叁佰肆拾伍元陆角柒分整";
    QTest::newRow("20000.02") << 20000.02 << "贰万元零贰分整";
    QTest::newRow("0.5") << 0.5 << "伍角整";
    QTest::newRow("0.125 ties to even") << 0.125 << "壹角贰分整";
    QTest::newRow("units follow rounded digits") << 19.999999999999996 << "贰拾元整";
    QTest::newRow("-5") << -5.0 << "负伍元整";

    // Nothing left after rounding to cents.
    QTest::newRow("0") << 0.0 << "零元整";
    QTest::newRow("0.004") << 0.004 << "零元整";
    QTest::newRow("half a cent to even 0") << 0.005 << "零元整";
    QTest::newRow("-0.004 has no sign") << -0.004 << "零元整";
    QTest::newRow("2.5 cents to even 2") << 0.025 << "贰分整";

    // Zeros between units.
    QTest::newRow("100010") << 100010.0 << "壹拾万零壹拾元整";
    QTest::newRow("10000000") << 10000000.0 << "壹仟万元整";
    QTest::newRow("100000000") << 100000000.0 << "壹亿元整";
    QTest::newRow("1000000000") << 1000000000.0 << "壹拾亿元整";
    QTest::newRow("1100000000") << 1100000000.0 << "壹拾壹亿元整";
    QTest::newRow("0.07") << 0.07 << "柒分整";
    QTest::newRow("-10.5") << -10.5 << "负壹拾元零伍角整";

    // From 100亿 the units go on as 佰亿 and 仟亿; from 1万亿 there is no text.
    QTest::newRow("100亿") << 1e10 << "壹佰亿元整";
    QTest::newRow("123亿...") << 12345678901.23 << "壹佰贰拾叁亿肆仟伍佰陆拾柒万捌仟玖佰零壹元贰角叁分整";
    QTest::newRow("1010亿") << 101000000000.0 << "壹仟零壹拾亿元整";
    QTest::newRow("9999亿...") << 999999999999.99
                               << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整";
    QTest::newRow("1万亿") << 1e12 << "";
    QTest::newRow("-1万亿") << -1e12 << "";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "";
}

void MoneyTextTest::moneyToUpper()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(MoneyToUpper(amount), text);
}

void MoneyTextTest::digitToUpper_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<QString>("text");
    const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    for (int i = 0; i <= 9; ++i)
        QTest::addRow("%d", i) << i << QString(digits.at(i));
    QTest::newRow("-3 ignores the sign") << -3 << "叁";
    QTest::newRow("-9") << -9 << "玖";
    QTest::newRow("10") << 10 << "";
    QTest::newRow("-10") << -10 << "";
}

void MoneyTextTest::digitToUpper()
{
    QFETCH(int, digit);
    QFETCH(QString, text);
    QCOMPARE(DigitToUpper(digit), text);
}

void MoneyTextTest::formatDouble_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("pads") << 4 << 12.34 << "12.3400";
    QTest::newRow("no point for 0") << 0 << 12.0 << "12";
    QTest::newRow("half away from zero") << 0 << 2.5 << "3";
    QTest::newRow("negative half") << 0 << -2.5 << "-3";
    QTest::newRow("2.675 as typed") << 2 << 2.675 << "2.68";
    QTest::newRow("1.005 as typed") << 2 << 1.005 << "1.01";
    QTest::newRow("carry") << 2 << 999.995 << "1000.00";
    QTest::newRow("zero") << 2 << 0.0 << "0.00";
    QTest::newRow("negative to zero") << 2 << -0.001 << "0.00";
    QTest::newRow("below one") << 3 << 0.0625 << "0.063";
    QTest::newRow("product noise") << 2 << 0.1 * 3 << "0.30";
    QTest::newRow("no separators") << 2 << 1234567.891 << "1234567.89";
    QTest::newRow("large") << 1 << 1e20 << "100000000000000000000.0";
    QTest::newRow("tiny") << 2 << 1e-20 << "0.00";
    QTest::newRow("negative decimals as 0") << -1 << 3.7 << "4";
}

void MoneyTextTest::formatDouble()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatDecimal(decimals, value), text);
}

void MoneyTextTest::formatDecimal_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("text");

    QTest::newRow("rounds") << 2 << qint64(123456) << 4 << "12.35";
    QTest::newRow("negative half") << 2 << qint64(-125) << 3 << "-0.13";
    QTest::newRow("pads") << 4 << qint64(5) << 0 << "5.0000";
    QTest::newRow("negative to zero") << 0 << qint64(-4) << 1 << "0";
    QTest::newRow("same scale") << 4 << qint64(-123400) << 4 << "-12.3400";
    QTest::newRow("carry") << 1 << qint64(99995) << 4 << "10.0";
    QTest::newRow("smallest int64") << 2 << std::numeric_limits<qint64>::min() << 4 << "-922337203685477.58";
}

void MoneyTextTest::formatDecimal()
{
    QFETCH(int, decimals);
    QFETCH(qint64, units);
    QFETCH(int, scale);
    QFETCH(QString, text);
    QCOMPARE(FormatDecimal(decimals, Decimal(units, scale)), text);
}

QTEST_APPLESS_MAIN(MoneyTextTest)
#include "MoneyTextTest.moc"
