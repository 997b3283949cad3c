#include "platform/dataset/Decimal.h"

#include <QTest>
#include <QVariant>

#include <cmath>
#include <limits>

// Readable QCOMPARE failures.
char *toString(const Decimal &d)
{
    return qstrdup(QStringLiteral("%1 (scale %2)").arg(d.toString()).arg(d.scale()).toUtf8().constData());
}

class DecimalTest : public QObject {
    Q_OBJECT

private slots:
    void fromStringToString_data();
    void fromStringToString();
    void refusesGarbage_data();
    void refusesGarbage();
    void roundsToFewerDecimals_data();
    void roundsToFewerDecimals();
    void rescaled();
    void sumsAreExact();
    void arithmetic();
    void fromDouble_data();
    void fromDouble();
    void comparesByValue();
    void variantComparesAndConverts();
};

static constexpr qint64 Max = std::numeric_limits<qint64>::max();
static constexpr qint64 Min = std::numeric_limits<qint64>::min();

void DecimalTest::fromStringToString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("resultScale");
    QTest::addColumn<QString>("formatted");

    QTest::newRow("12.3456 @4") << "12.3456" << 4 << qint64(123456) << 4 << "12.3456";
    QTest::newRow("-0.5 @1") << "-0.5" << 1 << qint64(-5) << 1 << "-0.5";
    QTest::newRow("-0.5 @4") << "-0.5" << 4 << qint64(-5000) << 4 << "-0.5000";
    QTest::newRow("1 @0") << "1" << 0 << qint64(1) << 0 << "1";
    QTest::newRow("1 @4") << "1" << 4 << qint64(10000) << 4 << "1.0000";
    QTest::newRow("0 @2") << "0" << 2 << qint64(0) << 2 << "0.00";
    QTest::newRow("-0 @2") << "-0" << 2 << qint64(0) << 2 << "0.00";
    QTest::newRow(".5 @2") << ".5" << 2 << qint64(50) << 2 << "0.50";
    QTest::newRow("5. @2") << "5." << 2 << qint64(500) << 2 << "5.00";
    QTest::newRow("+3 @1") << "+3" << 1 << qint64(30) << 1 << "3.0";
    QTest::newRow("blanks around") << " 7.25\t" << 2 << qint64(725) << 2 << "7.25";
    QTest::newRow("leading zeros") << "0007.10" << 2 << qint64(710) << 2 << "7.10";
    QTest::newRow("extra decimal rounds up") << "0.125" << 2 << qint64(13) << 2 << "0.13";
    QTest::newRow("extra decimal, negative") << "-0.125" << 2 << qint64(-13) << 2 << "-0.13";
    QTest::newRow("extra decimal rounds down") << "0.12499" << 2 << qint64(12) << 2 << "0.12";
    QTest::newRow("own scale") << "12.3456" << -1 << qint64(123456) << 4 << "12.3456";
    QTest::newRow("own scale, integer") << "-42" << -1 << qint64(-42) << 0 << "-42";
    QTest::newRow("qint64 max") << "9223372036854775807" << 0 << Max << 0 << "9223372036854775807";
    QTest::newRow("qint64 min") << "-9223372036854775808" << 0 << Min << 0 << "-9223372036854775808";
    QTest::newRow("qint64 min @4") << "-922337203685477.5808" << 4 << Min << 4 << "-922337203685477.5808";
    QTest::newRow("NUMERIC(18,4) max")
        << "99999999999999.9999" << 4 << qint64(999999999999999999) << 4 << "99999999999999.9999";
}

void DecimalTest::fromStringToString()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(qint64, units);
    QFETCH(int, resultScale);
    QFETCH(QString, formatted);
    bool ok = false;
    const Decimal d = Decimal::fromString(text, scale, &ok);
    QVERIFY(ok);
    QCOMPARE(d.units(), units);
    QCOMPARE(d.scale(), resultScale);
    QCOMPARE(d.toString(), formatted);
    // The formatted text reads back to the same number.
    QCOMPARE(Decimal::fromString(formatted, resultScale).units(), units);
}

void DecimalTest::refusesGarbage_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"",
                          " ",
                          "-",
                          "+",
                          ".",
                          "-.",
                          "1e3",
                          "1E-2",
                          "1,000",
                          "1 000",
                          "12.3.4",
                          "abc",
                          "12a",
                          "--1",
                          "+-1",
                          "0x10",
                          "NaN",
                          "inf",
                          "9223372036854775808",
                          "-9223372036854775809",
                          "922337203685477.5808",
                          "100000000000000000000000000000000000000000"})
        QTest::newRow(*t ? t : "(empty)") << QString::fromUtf8(t);
    QTest::newRow("arabic-indic digits") << QStringLiteral(u"\u0661\u0662");
    QTest::newRow("fullwidth digits") << QStringLiteral(u"\uff11\uff12");
}

void DecimalTest::refusesGarbage()
{
    QFETCH(QString, text);
    bool ok = true;
    const Decimal d = Decimal::fromString(text, 4, &ok);
    QVERIFY(!ok);
    QCOMPARE(d.units(), qint64(0));
}

void DecimalTest::roundsToFewerDecimals_data()
{
    QTest::addColumn<Decimal>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    const Decimal d(123456, 4);
    QTest::newRow("0") << d << 0 << "12";
    QTest::newRow("1") << d << 1 << "12.3";
    QTest::newRow("2 rounds half up") << d << 2 << "12.35";
    QTest::newRow("3") << d << 3 << "12.346";
    QTest::newRow("same") << d << 4 << "12.3456";
    QTest::newRow("more pads") << d << 6 << "12.345600";
    QTest::newRow("0.5 -> 1") << Decimal(5, 1) << 0 << "1";
    QTest::newRow("-0.5 -> -1") << Decimal(-5, 1) << 0 << "-1";
    QTest::newRow("-0.45 -> -0.5") << Decimal(-45, 2) << 1 << "-0.5";
    QTest::newRow("-0.04 -> 0.0, no minus") << Decimal(-4, 2) << 1 << "0.0";
    QTest::newRow("9.995 -> 10.00") << Decimal(9995, 3) << 2 << "10.00";
    QTest::newRow("max padded, no saturation") << Decimal(Max, 4) << 8 << "922337203685477.58070000";
    QTest::newRow("min rounded") << Decimal(Min, 4) << 0 << "-922337203685478";
}

void DecimalTest::roundsToFewerDecimals()
{
    QFETCH(Decimal, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(value.toString(decimals), text);
}

void DecimalTest::rescaled()
{
    QCOMPARE(Decimal(125, 2).rescaled(1).units(), qint64(13));
    QCOMPARE(Decimal(-125, 2).rescaled(1).units(), qint64(-13));
    const Decimal up = Decimal(123, 1).rescaled(4);
    QCOMPARE(up.units(), qint64(123000));
    QCOMPARE(up.scale(), 4);
    QCOMPARE(Decimal(Max, 0).rescaled(4).units(), Max); // saturates instead of wrapping
}

void DecimalTest::sumsAreExact()
{
    // Ten thousand times 0.0001 is 1 exactly; the double sum is not.
    Decimal sum(0, 4);
    double dsum = 0;
    const Decimal step = Decimal::fromString("0.0001", 4);
    for (int i = 0; i < 10000; ++i) {
        sum = sum + step;
        dsum += 0.0001;
    }
    QCOMPARE(sum.toString(), "1.0000");
    QVERIFY(dsum != 1.0);

    QCOMPARE((Decimal::fromString("12.3456", 4) + Decimal::fromString("0.0044", 4)).toString(), "12.3500");
    QCOMPARE((Decimal::fromString("0.1", 4) + Decimal::fromString("0.2", 4)).toString(), "0.3000");
    const Decimal mixed = Decimal(15, 1) + Decimal(25, 2);
    QCOMPARE(mixed.toString(), "1.75");
    QCOMPARE((Decimal(Max, 0) + Decimal(1, 0)).units(), Max);
    QCOMPARE((Decimal(Min, 0) + Decimal(-1, 0)).units(), Min);
}

void DecimalTest::arithmetic()
{
    QCOMPARE((Decimal(100, 2) - Decimal(1, 3)).toString(), "0.999");
    QCOMPARE((-Decimal(5, 1)).toString(), "-0.5");
    QCOMPARE((-Decimal(Min, 0)).units(), Max);
    // Unit price times quantity: exact, at the sum of scales.
    const Decimal amount = Decimal::fromString("12.34", 2) * Decimal::fromString("3.5", 1);
    QCOMPARE(amount.toString(), "43.190");
    QCOMPARE(amount.toString(2), "43.19");
    QCOMPARE((Decimal(15, 10) * Decimal(5, 10)).scale(), Decimal::MaxScale);
    QCOMPARE((Decimal(15, 10) * Decimal(5, 10)).units(), qint64(1)); // 7.5e-19 rounds to 1e-18
}

void DecimalTest::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("scale");
    QTest::addColumn<qint64>("units");

    QTest::newRow("12.3456") << 12.3456 << 4 << qint64(123456);
    QTest::newRow("1.005 rounds like its text") << 1.005 << 2 << qint64(101);
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 4 << qint64(3000);
    QTest::newRow("-0.5 @0") << -0.5 << 0 << qint64(-1);
    QTest::newRow("tiny") << 1e-20 << 4 << qint64(0);
    QTest::newRow("NaN") << std::nan("") << 2 << qint64(0);
    QTest::newRow("too large") << 1e30 << 2 << Max;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 2 << Min;
}

void DecimalTest::fromDouble()
{
    QFETCH(double, value);
    QFETCH(int, scale);
    QFETCH(qint64, units);
    const Decimal d = Decimal::fromDouble(value, scale);
    QCOMPARE(d.units(), units);
    QCOMPARE(d.scale(), scale);
}

void DecimalTest::comparesByValue()
{
    QCOMPARE(Decimal(15, 1), Decimal(1500, 3));
    QVERIFY(Decimal(15, 1) != Decimal(16, 1));
    QVERIFY(Decimal(149, 2) < Decimal(15, 1));
    QVERIFY(Decimal(-1, 0) < Decimal(0, 4));
    QVERIFY(Decimal(Max, 0) > Decimal(Max, 4));
    QVERIFY(Decimal(Min, 0) < Decimal(Min, 18));
    QCOMPARE(Decimal(123456, 4).toDouble(), 12.3456);
    QCOMPARE(Decimal(Max, 0).toDouble(), 9223372036854775807.0);
}

void DecimalTest::variantComparesAndConverts()
{
    const QVariant a = QVariant::fromValue(Decimal(15, 1));
    QCOMPARE(a, QVariant::fromValue(Decimal(150, 2)));
    QVERIFY(a != QVariant::fromValue(Decimal(16, 1)));
    QCOMPARE(QVariant::compare(a, QVariant::fromValue(Decimal(16, 1))), QPartialOrdering::Less);
    QCOMPARE(a.toString(), "1.5");
    QCOMPARE(a.toDouble(), 1.5);
    QVERIFY(QMetaType::fromName("Decimal").isValid());
}

QTEST_GUILESS_MAIN(DecimalTest)
#include "DecimalTest.moc"
