// Amounts of the entry grid: exact decimal arithmetic against hand-computed values.

#include "client/documents/DanJuJinE.h"
#include "client/documents/DanJuXinXiBase.h"

#include <QTest>

class DanJuJinETest : public QObject {
    Q_OBJECT

private slots:
    void lineAmount_data();
    void lineAmount();
    void total();
    void saveFailureText_data();
    void saveFailureText();
};

void DanJuJinETest::lineAmount_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("priceDecimals");
    QTest::addColumn<int>("quantityDecimals");
    QTest::addColumn<int>("amountDecimals");
    QTest::addColumn<QString>("priceCell");
    QTest::addColumn<QString>("quantityCell");
    QTest::addColumn<QString>("amountCell");

    // The amount comes from the rounded price: 3 x 3.46, not 3 x 3.456.
    QTest::newRow("3.456 x 2") << "3.456"
                               << "2" << 2 << 2 << 2 << "3.46"
                               << "2.00"
                               << "6.92";
    QTest::newRow("3.456 x 3") << "3.456"
                               << "3" << 2 << 2 << 2 << "3.46"
                               << "3.00"
                               << "10.38";
    QTest::newRow("0.005 rounds up") << "0.005"
                                     << "1" << 2 << 2 << 2 << "0.01"
                                     << "1.00"
                                     << "0.01";
    QTest::newRow("0.004 rounds down") << "0.004"
                                       << "7" << 2 << 2 << 2 << "0.00"
                                       << "7.00"
                                       << "0.00";
    QTest::newRow("amount 0.005 rounds up") << "0.05"
                                            << "0.1" << 2 << 2 << 2 << "0.05"
                                            << "0.10"
                                            << "0.01";
    QTest::newRow("3 price decimals") << "1.2345"
                                      << "3" << 3 << 2 << 2 << "1.235"
                                      << "3.00"
                                      << "3.71";
    QTest::newRow("3 price decimals, 3 amount") << "1.2345"
                                                << "3" << 3 << 2 << 3 << "1.235"
                                                << "3.00"
                                                << "3.705";
    QTest::newRow("0.1 x 3 is exact") << "0.1"
                                      << "3" << 2 << 2 << 2 << "0.10"
                                      << "3.00"
                                      << "0.30";
    QTest::newRow("quantity decimals") << "2.5"
                                       << "1.333" << 2 << 2 << 2 << "2.50"
                                       << "1.33"
                                       << "3.33";
    QTest::newRow("not a number is 0") << "abc"
                                       << "2" << 2 << 2 << 2 << "0.00"
                                       << "2.00"
                                       << "0.00";
    QTest::newRow("empty quantity") << "9.99"
                                    << "" << 2 << 2 << 2 << "9.99"
                                    << "0.00"
                                    << "0.00";
    QTest::newRow("blanks around") << " 12.5 "
                                   << " 4 " << 2 << 0 << 2 << "12.50"
                                   << "4"
                                   << "50.00";
    QTest::newRow("large") << "99999999.99"
                           << "1000" << 2 << 2 << 2 << "99999999.99"
                           << "1000.00"
                           << "99999999990.00";
    QTest::newRow("0 decimals") << "2.5"
                                << "3" << 0 << 0 << 0 << "3"
                                << "3"
                                << "9";
}

void DanJuJinETest::lineAmount()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(int, priceDecimals);
    QFETCH(int, quantityDecimals);
    QFETCH(int, amountDecimals);
    const QString p = DanJuJinE::NumberText(price, priceDecimals);
    const QString q = DanJuJinE::NumberText(quantity, quantityDecimals);
    QTEST(p, "priceCell");
    QTEST(q, "quantityCell");
    QTEST(DanJuJinE::AmountText(p, q, amountDecimals), "amountCell");
}

void DanJuJinETest::total()
{
    // Ten times 0.10 is exactly 1.00; blanks and words count 0.
    QStringList cells(10, QStringLiteral("0.10"));
    cells << QString() << QStringLiteral("x");
    QCOMPARE(DanJuJinE::TotalText(cells, 2), QStringLiteral("1.00"));
    QCOMPARE(DanJuJinE::TotalText({QStringLiteral("10.38"), QStringLiteral("6.92")}, 2),
             QStringLiteral("17.30"));
    QCOMPARE(DanJuJinE::TotalText({}, 2), QStringLiteral("0.00"));
    QCOMPARE(DanJuJinE::TotalText({QStringLiteral("1.005"), QStringLiteral("1.005")}, 2),
             QStringLiteral("2.01"));
}

void DanJuJinETest::saveFailureText_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("shown");
    QTest::newRow("handler") << "violation of FOREIGN KEY constraint \"FK_X\" on table \"YGZL\""
                             << "经手人不存在！";
    QTest::newRow("customer, any case")
        << "violation of foreign key constraint on table wldw"
        << "往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！";
    QTest::newRow("other foreign key")
        << "violation of FOREIGN KEY constraint \"FK_SHDCB_SHDZB\""
        << "保存到数据库失败！violation of FOREIGN KEY constraint \"FK_SHDCB_SHDZB\"";
    QTest::newRow("unique") << "violation of PRIMARY or UNIQUE KEY constraint \"UNQ_SHDZB_DJBH\""
                            << "单据编号重复！";
    QTest::newRow("other") << "lock conflict"
                           << "保存到数据库失败！lock conflict";
}

void DanJuJinETest::saveFailureText()
{
    QFETCH(QString, server);
    QTEST(TFrmDanJuXinXiBase::SaveFailureText(server), "shown");
}

QTEST_MAIN(DanJuJinETest)
#include "DanJuJinETest.moc"
