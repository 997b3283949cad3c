#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Decimal.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace {

Decimal dec(const char *text, int scale = 4)
{
    return Decimal::fromString(QString::fromLatin1(text), scale);
}

QVariant decv(const char *text, int scale = 4)
{
    return QVariant::fromValue(dec(text, scale));
}

// A chart-like result: key, name, amount (NUMERIC(18,4)).
DataPacket salesPacket()
{
    DataPacket p;
    p.fields = {{"LSH", FieldType::Text, 20, 0},
                {"KHMC", FieldType::Text, 50, 0},
                {"XSJE", FieldType::Decimal, 0, 4}};
    p.rows = {
        {"L1", "王", decv("12.5")}, {"L2", "A", decv("0")}, {"L3", "B", decv("-3.25")},
        {"L4", "A", QVariant()},    {"L5", "C", decv("1")},
    };
    return p;
}

QStringList keys(const DataSetModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.value(r, "lsh").toString();
    return out;
}

} // namespace

class DataSetModelTest : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void checkStateForLogicalColumns_data();
    void checkStateForLogicalColumns();
    void fieldLookupIgnoresAsciiCaseAndAlignmentIsSettable();
    void appendCopiesFieldsByName();
    void overwriteAndDeleteByKey();
    void filter_data();
    void filter();
    void malformedFilterKeepsThePreviousOne();
    void rowOperationsRespectTheFilter();
};

void DataSetModelTest::formats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("expected");

    const int D = int(FieldType::Decimal);
    QTest::newRow("decimal 2") << D << decv("12.3456") << 2 << ""
                               << "12.35";
    QTest::newRow("decimal 0 rounds half away") << D << decv("-2.5") << 0 << ""
                                                << "-3";
    QTest::newRow("decimal pads") << D << decv("7", 0) << 3 << ""
                                  << "7.000";
    QTest::newRow("decimal as stored") << D << decv("12.34") << -1 << ""
                                       << "12.3400";
    QTest::newRow("integer with decimals") << int(FieldType::Integer) << QVariant(5) << 2 << ""
                                           << "5.00";
    QTest::newRow("integer plain") << int(FieldType::Integer) << QVariant(42) << -1 << ""
                                   << "42";
    QTest::newRow("double 2") << int(FieldType::Double) << QVariant(1.5) << 2 << ""
                              << "1.50";
    QTest::newRow("null") << D << QVariant() << 2 << ""
                          << "";
    QTest::newRow("date default") << int(FieldType::Date) << QVariant(QDate(2011, 3, 8)) << -1 << ""
                                  << "2011-03-08";
    QTest::newRow("date with time format")
        << int(FieldType::Date) << QVariant(QDate(2011, 3, 8)) << -1 << "yyyy-MM-dd hh:mm:ss"
        << "2011-03-08 00:00:00";
    QTest::newRow("timestamp default")
        << int(FieldType::Timestamp) << QVariant(QDateTime(QDate(2011, 3, 18), QTime(9, 5, 7, 250))) << -1
        << ""
        << "2011-03-18 09:05:07";
    QTest::newRow("timestamp as date")
        << int(FieldType::Timestamp) << QVariant(QDateTime(QDate(2011, 3, 18), QTime(23, 59, 59))) << -1
        << "yyyy-MM-dd"
        << "2011-03-18";
    QTest::newRow("text untouched") << int(FieldType::Text) << QVariant("0012.5") << 2 << "yyyy"
                                    << "0012.5";
}

void DataSetModelTest::formats()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QFETCH(QString, dateFormat);
    QFETCH(QString, expected);

    DataPacket p;
    p.fields = {{"V", FieldType(type), 0, 4}};
    p.rows = {{value}};
    DataSetModel m;
    m.setPacket(p);
    m.setDecimals("v", decimals);
    if (!dateFormat.isEmpty())
        m.setDateTimeFormat("V", dateFormat);
    QCOMPARE(m.data(m.index(0, 0)).toString(), expected);
    QCOMPARE(m.data(m.index(0, 0), DataSetModel::RawValueRole), value);

    // Formats belong to the field name and survive the next load.
    m.setPacket(p);
    QCOMPARE(m.displayText(0, 0), expected);
}

void DataSetModelTest::checkStateForLogicalColumns_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("checked");
    QTest::newRow("int 1") << QVariant(1) << true;
    QTest::newRow("int 0") << QVariant(0) << false;
    QTest::newRow("int 2") << QVariant(2) << false;
    QTest::newRow("null") << QVariant() << false;
    QTest::newRow("decimal 1.0000") << decv("1") << true;
    QTest::newRow("text 1") << QVariant("1") << true;
    QTest::newRow("text yes") << QVariant("yes") << false;
}

void DataSetModelTest::checkStateForLogicalColumns()
{
    QFETCH(QVariant, value);
    QFETCH(bool, checked);
    DataPacket p;
    p.fields = {{"YDY", FieldType::Integer, 0, 0}, {"N", FieldType::Integer, 0, 0}};
    p.rows = {{value, value}};
    DataSetModel m;
    m.setPacket(p);
    m.setCheckBox("ydy", true);

    QCOMPARE(m.data(m.index(0, 0), Qt::CheckStateRole).toInt(), int(checked ? Qt::Checked : Qt::Unchecked));
    QVERIFY(m.data(m.index(0, 0), Qt::DisplayRole).toString().isEmpty());
    // An ordinary column has no check state.
    QVERIFY(!m.data(m.index(0, 1), Qt::CheckStateRole).isValid());

    // Boolean fields are check boxes by their type.
    DataPacket b;
    b.fields = {{"F", FieldType::Boolean, 0, 0}};
    b.rows = {{QVariant(true)}, {QVariant(false)}};
    m.setPacket(b);
    QCOMPARE(m.data(m.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m.data(m.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void DataSetModelTest::fieldLookupIgnoresAsciiCaseAndAlignmentIsSettable()
{
    DataSetModel m;
    m.setPacket(salesPacket());
    QCOMPARE(m.fieldIndex("xsje"), 2);
    QCOMPARE(m.fieldIndex("XsJe"), 2);
    QCOMPARE(m.fieldIndex("xsj"), -1);
    QCOMPARE(m.value(0, "Khmc").toString(), QString("王"));
    QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QString("XSJE"));

    QVERIFY(!m.data(m.index(0, 1), Qt::TextAlignmentRole).isValid());
    m.setAlignment("khmc", Qt::AlignRight);
    QCOMPARE(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void DataSetModelTest::appendCopiesFieldsByName()
{
    DataSetModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setPacket(salesPacket());
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);

    // The refresh query returns the columns in another order, in other case, one missing and one extra.
    DataPacket add;
    add.fields = {{"xsje", FieldType::Decimal, 0, 4},
                  {"EXTRA", FieldType::Text, 5, 0},
                  {"lsh", FieldType::Text, 20, 0}};
    add.rows = {{decv("9.99"), "x", "L9"}, {decv("1"), "y", "L10"}};
    QCOMPARE(m.appendRows(add), 2);

    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 5);
    QCOMPARE(inserted.at(0).at(2).toInt(), 6);
    QCOMPARE(m.rowCount(), 7);
    QCOMPARE(m.columnCount(), 3);
    QCOMPARE(m.value(5, "LSH").toString(), QString("L9"));
    QCOMPARE(m.value(5, "XSJE").value<Decimal>(), dec("9.99"));
    QVERIFY(!m.value(5, "KHMC").isValid()); // NULL, not empty text

    QCOMPARE(m.appendRows(DataPacket()), 0);
    QCOMPARE(m.rowCount(), 7);
}

void DataSetModelTest::overwriteAndDeleteByKey()
{
    DataSetModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setPacket(salesPacket());
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    DataPacket upd;
    upd.fields = {{"XSJE", FieldType::Decimal, 0, 4}, {"LSH", FieldType::Text, 20, 0}};
    upd.rows = {{decv("100"), "L3"}};
    QVERIFY(m.overwriteRow("lsh", "L3", upd));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
    QCOMPARE(m.value(2, "xsje").value<Decimal>(), dec("100"));
    QCOMPARE(m.value(2, "khmc").toString(), QString("B")); // absent from the packet: kept
    QCOMPARE(m.rowCount(), 5);

    QVERIFY(!m.overwriteRow("lsh", "nope", upd));
    QVERIFY(!m.overwriteRow("nofield", "L3", upd));
    QVERIFY(!m.overwriteRow("lsh", "L3", upd, 1)); // no such source row

    // Keys compare by value: a number key finds a decimal 1.0000.
    QCOMPARE(m.findRow("xsje", 1), 4);
    QCOMPARE(m.findRow("LSH", "L4"), 3);

    QCOMPARE(m.deleteRows("LSH", "L2"), 1);
    QCOMPARE(keys(m), QStringList({"L1", "L3", "L4", "L5"}));
    QCOMPARE(m.deleteRows("LSH", "L2"), 0);
    QCOMPARE(m.findRow("lsh", "L5"), 3);
    QCOMPARE(m.deleteRows("KHMC", "A"), 1);
    QCOMPARE(keys(m), QStringList({"L1", "L3", "L5"}));
}

void DataSetModelTest::filter_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("not zero") << "xsje <> 0" << QStringList{"L1", "L3", "L5"};
    QTest::newRow("upper case field, decimal literal") << "XSJE > 0.5" << QStringList{"L1", "L5"};
    QTest::newRow("no blanks") << "xsje<=0" << QStringList{"L2", "L3"};
    QTest::newRow("ge") << "xsje >= 1.0000" << QStringList{"L1", "L5"};
    QTest::newRow("lt negative") << "xsje < -3" << QStringList{"L3"};
    QTest::newRow("equal zero") << "xsje = 0" << QStringList{"L2"};
    QTest::newRow("quoted text") << "khmc = 'A'" << QStringList{"L2", "L4"};
    QTest::newRow("double quotes, chinese") << "KHMC <> \"王\"" << QStringList{"L2", "L3", "L4", "L5"};
    QTest::newRow("missing field hides nothing") << "abc = 1" << QStringList{"L1", "L2", "L3", "L4", "L5"};
    QTest::newRow("empty clears") << "  " << QStringList{"L1", "L2", "L3", "L4", "L5"};
}

void DataSetModelTest::filter()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, shown);
    DataSetModel m;
    m.setPacket(salesPacket());
    QString error;
    QVERIFY2(m.setFilter(expression, &error), qPrintable(error));
    QCOMPARE(keys(m), shown);

    m.setFiltered(false);
    QCOMPARE(m.rowCount(), 5);
    m.setFiltered(true);
    QCOMPARE(keys(m), shown);
    // A new result is filtered the same way.
    m.setPacket(salesPacket());
    QCOMPARE(keys(m), shown);
    QCOMPARE(m.visiblePacket().rowCount(), shown.size());
}

void DataSetModelTest::malformedFilterKeepsThePreviousOne()
{
    DataSetModel m;
    m.setPacket(salesPacket());
    QVERIFY(m.setFilter("xsje <> 0"));
    const QStringList malformed = {"xsje", "xsje ~ 1", "xsje = abc", "= 1", "xsje = 1e3", "xsje = '1"};
    for (const QString &bad : malformed) {
        QString error;
        QVERIFY2(!m.setFilter(bad, &error), qPrintable(bad));
        QVERIFY(!error.isEmpty());
        QCOMPARE(m.filter(), QString("xsje <> 0"));
        QCOMPARE(keys(m), QStringList({"L1", "L3", "L5"}));
    }
}

void DataSetModelTest::rowOperationsRespectTheFilter()
{
    DataSetModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setPacket(salesPacket());
    QVERIFY(m.setFilter("xsje <> 0"));

    DataPacket add;
    add.fields = {{"LSH", FieldType::Text, 20, 0}, {"XSJE", FieldType::Decimal, 0, 4}};
    add.rows = {{"L6", decv("0")}, {"L7", decv("2")}};
    QCOMPARE(m.appendRows(add), 2);
    QCOMPARE(keys(m), QStringList({"L1", "L3", "L5", "L7"}));

    // A shown row that drops to zero leaves the view; a hidden one that rises comes back in place.
    DataPacket upd;
    upd.fields = {{"LSH", FieldType::Text, 20, 0}, {"XSJE", FieldType::Decimal, 0, 4}};
    upd.rows = {{"L3", decv("0")}, {"L2", decv("5")}};
    QVERIFY(m.overwriteRow("LSH", "L3", upd, 0));
    QCOMPARE(keys(m), QStringList({"L1", "L5", "L7"}));
    QVERIFY(m.overwriteRow("LSH", "L2", upd, 1));
    QCOMPARE(keys(m), QStringList({"L1", "L2", "L5", "L7"}));

    // Deleting a hidden row keeps the shown ones right.
    QCOMPARE(m.deleteRows("LSH", "L4"), 1);
    QCOMPARE(keys(m), QStringList({"L1", "L2", "L5", "L7"}));
    QCOMPARE(m.deleteRows("LSH", "L1"), 1);
    QCOMPARE(keys(m), QStringList({"L2", "L5", "L7"}));
    m.setFiltered(false);
    QCOMPARE(keys(m), QStringList({"L2", "L3", "L5", "L6", "L7"}));
}

QTEST_GUILESS_MAIN(DataSetModelTest)
#include "DataSetModelTest.moc"
