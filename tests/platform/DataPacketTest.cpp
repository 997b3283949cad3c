#include "platform/dataset/DataPacket.h"
#include "platform/dataset/Decimal.h"

#include <QDateTime>
#include <QTest>
#include <QXmlStreamReader>

#include <limits>

namespace {

enum class Form { Xml, Binary };

DataPacket roundTrip(const DataPacket &packet, Form form, bool *ok, QString *error)
{
    if (form == Form::Xml)
        return DataPacket::fromXml(packet.toXml(), ok, error);
    return DataPacket::fromBinary(packet.toBinary(), ok, error);
}

QVariant dec(const char *text, int scale)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromUtf8(text), scale));
}

// One column of every type; rows with ordinary values, extremes and NULLs.
DataPacket everyType()
{
    DataPacket p;
    p.fields = {
        {"ID", FieldType::Integer, 0, 0},   {"BIG", FieldType::BigInt, 0, 0},
        {"JE", FieldType::Decimal, 0, 4},   {"DJ", FieldType::Double, 0, 0},
        {"MC", FieldType::Text, 40, 0},     {"RQ", FieldType::Date, 0, 0},
        {"SJ", FieldType::Time, 0, 0},      {"SK", FieldType::Timestamp, 0, 0},
        {"TP", FieldType::Blob, 0, 0},      {"BZ", FieldType::TextBlob, 0, 0},
        {"FLAG", FieldType::Boolean, 0, 0},
    };
    p.rows.append({42, qlonglong(9007199254740993LL), dec("12.3456", 4), 0.1,
                   QStringLiteral("送货单 <a & b> \"q\" 'x'\nline2\r\ttab"), QDate(2024, 2, 29),
                   QTime(23, 59, 58, 123), QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 1)),
                   QByteArray("\x00\x01\x00\xff", 4), QStringLiteral("备注\n第二行 & <x> ]]>"), true});
    p.rows.append({std::numeric_limits<int>::min(), std::numeric_limits<qlonglong>::min(), dec("-0.5", 4),
                   -1.5e-300, QString(""), QDate(1, 1, 1), QTime(0, 0),
                   QDateTime(QDate(2100, 1, 1), QTime(12, 0)), QByteArray(""), QString(""), false});
    p.rows.append(QVariantList(p.fields.size()));
    p.rows.append({std::numeric_limits<int>::max(), std::numeric_limits<qlonglong>::max(),
                   dec("99999999999999.9999", 4), std::numeric_limits<double>::infinity(),
                   QStringLiteral("a\x01z\x1f\uFFFE"), QDate(9999, 12, 31), QTime(0, 0, 0, 999),
                   QDateTime(QDate(1970, 1, 1), QTime(0, 0)), QByteArray(1000, '\0'), QStringLiteral("\x0b"),
                   true});
    return p;
}

DataPacket awkwardNames()
{
    DataPacket p;
    const QStringList names = {"DJBH", "COUNT", "单据编号", "MY FIELD", "RDB$X", "1ST", "xmlns", "XML_A",
                               "_enc", "f3",    "ID",       "ID",       "",      "a:b", "f9"};
    for (const QString &n : names)
        p.fields.append({n, FieldType::Text, 10, 0});
    QVariantList row;
    for (qsizetype i = 0; i < names.size(); ++i)
        row.append(QStringLiteral("v%1").arg(i));
    p.rows.append(row);
    return p;
}

// Same values and the same QVariant types cell by cell (QVariant's == converts between numbers).
QString firstDifference(const DataPacket &a, const DataPacket &b)
{
    if (a.fields != b.fields)
        return QStringLiteral("fields differ");
    if (a.rows.size() != b.rows.size())
        return QStringLiteral("row count %1 vs %2").arg(a.rows.size()).arg(b.rows.size());
    for (qsizetype r = 0; r < a.rows.size(); ++r) {
        for (qsizetype c = 0; c < a.fields.size(); ++c) {
            const QVariant &x = a.rows[r].value(c);
            const QVariant &y = b.rows[r].value(c);
            if (x.isValid() != y.isValid() || x.metaType() != y.metaType() || x != y)
                return QStringLiteral("row %1 field %2: %3 vs %4")
                    .arg(r)
                    .arg(a.fields[c].name, x.toString(), y.toString());
        }
    }
    return a == b ? QString() : QStringLiteral("operator== disagrees");
}

// Attributes of the first element with the given name.
QXmlStreamAttributes firstElement(const QString &xml, const QString &name, int skip = 0)
{
    QXmlStreamReader r(xml);
    while (r.readNext() != QXmlStreamReader::Invalid && !r.atEnd())
        if (r.isStartElement() && r.name() == name && skip-- == 0)
            return r.attributes();
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Form)

class DataPacketTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void nullAndEmptyTextStayApart_data();
    void nullAndEmptyTextStayApart();
    void xmlTextOfEachType_data();
    void xmlTextOfEachType();
    void decimalArrivesExactly();
    void valuesAreWrittenAsTheirFieldType();
    void awkwardNamesStayValidXml();
    void malformedXmlRefused_data();
    void malformedXmlRefused();
    void malformedBinaryRefused_data();
    void malformedBinaryRefused();
    void truncatedInputNeverCrashes();
    void lookupIgnoresAsciiCase();
    void controlCharacterNamesSurviveXml();
};

void DataPacketTest::roundTrip_data()
{
    QTest::addColumn<DataPacket>("packet");
    QTest::addColumn<Form>("form");
    DataPacket emptyResult = everyType();
    emptyResult.rows.clear();
    const QList<std::pair<const char *, DataPacket>> packets = {
        {"every type", everyType()},
        {"empty result keeps columns", emptyResult},
        {"no columns", DataPacket()},
        {"awkward names", awkwardNames()},
    };
    for (const auto &[name, packet] : packets) {
        QTest::addRow("%s, xml", name) << packet << Form::Xml;
        QTest::addRow("%s, binary", name) << packet << Form::Binary;
    }
}

void DataPacketTest::roundTrip()
{
    QFETCH(DataPacket, packet);
    QFETCH(Form, form);
    bool ok = false;
    QString error = QStringLiteral("unset");
    const DataPacket back = ::roundTrip(packet, form, &ok, &error);
    QVERIFY2(ok, qPrintable(error));
    QVERIFY(error.isEmpty());
    const QString difference = firstDifference(packet, back);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(back.fieldCount(), packet.fieldCount());
}

void DataPacketTest::nullAndEmptyTextStayApart_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("xml") << Form::Xml;
    QTest::newRow("binary") << Form::Binary;
}

void DataPacketTest::nullAndEmptyTextStayApart()
{
    QFETCH(Form, form);
    DataPacket p;
    p.fields = {
        {"MC", FieldType::Text, 20, 0}, {"BZ", FieldType::TextBlob, 0, 0}, {"TP", FieldType::Blob, 0, 0}};
    p.rows = {{QString(""), QString(), QByteArray()}, {QVariant(), QVariant(), QVariant()}};
    bool ok = false;
    const DataPacket back = ::roundTrip(p, form, &ok, nullptr);
    QVERIFY(ok);
    for (int c = 0; c < 3; ++c) {
        QVERIFY(!back.isNull(0, p.fields[c].name));
        QVERIFY(back.isNull(1, p.fields[c].name));
    }
    QCOMPARE(back.value(0, "MC").toString(), QString(""));
    if (form == Form::Xml) {
        QVERIFY(firstElement(p.toXml(), "ROW", 0).hasAttribute(QLatin1String("MC")));
        QVERIFY(!firstElement(p.toXml(), "ROW", 1).hasAttribute(QLatin1String("MC")));
    }
}

void DataPacketTest::xmlTextOfEachType_data()
{
    QTest::addColumn<DataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("fieldtype");
    QTest::addColumn<QString>("subtype");
    QTest::addColumn<QString>("text");

    QTest::newRow("Integer") << DataField{"X", FieldType::Integer} << QVariant(-7) << "i4"
                             << ""
                             << "-7";
    QTest::newRow("BigInt") << DataField{"X", FieldType::BigInt} << QVariant(qlonglong(1) << 40) << "i8"
                            << ""
                            << "1099511627776";
    QTest::newRow("Decimal") << DataField{"X", FieldType::Decimal, 0, 4} << dec("12.34", 2) << "fixed"
                             << ""
                             << "12.3400";
    QTest::newRow("Double") << DataField{"X", FieldType::Double} << QVariant(0.1) << "r8"
                            << ""
                            << "0.1";
    QTest::newRow("Text") << DataField{"X", FieldType::Text, 8} << QVariant("a&<b>") << "string"
                          << ""
                          << "a&<b>";
    QTest::newRow("Date") << DataField{"X", FieldType::Date} << QVariant(QDate(2024, 3, 5)) << "date"
                          << ""
                          << "2024-03-05";
    QTest::newRow("Time") << DataField{"X", FieldType::Time} << QVariant(QTime(8, 5, 3, 7)) << "time"
                          << ""
                          << "08:05:03.007";
    QTest::newRow("Timestamp") << DataField{"X", FieldType::Timestamp}
                               << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 5, 3, 7))) << "dateTime"
                               << ""
                               << "2024-03-05T08:05:03.007";
    QTest::newRow("Blob") << DataField{"X", FieldType::Blob} << QVariant(QByteArray("\x00\xff", 2))
                          << "bin.hex"
                          << "Binary"
                          << "AP8=";
    QTest::newRow("TextBlob") << DataField{"X", FieldType::TextBlob} << QVariant("长文本") << "bin.hex"
                              << "Text"
                              << "长文本";
    QTest::newRow("Boolean true") << DataField{"X", FieldType::Boolean} << QVariant(true) << "boolean"
                                  << ""
                                  << "TRUE";
    QTest::newRow("Boolean false") << DataField{"X", FieldType::Boolean} << QVariant(false) << "boolean"
                                   << ""
                                   << "FALSE";
}

void DataPacketTest::xmlTextOfEachType()
{
    QFETCH(DataField, field);
    QFETCH(QVariant, value);
    QFETCH(QString, fieldtype);
    QFETCH(QString, subtype);
    QFETCH(QString, text);
    DataPacket p;
    p.fields = {field};
    p.rows = {{value}};
    const QString xml = p.toXml();
    QCOMPARE(firstElement(xml, "DATAPACKET").value(QLatin1String("Version")), QLatin1String("2.0"));
    const QXmlStreamAttributes f = firstElement(xml, "FIELD");
    QCOMPARE(f.value(QLatin1String("attrname")), QLatin1String("X"));
    QCOMPARE(f.value(QLatin1String("fieldtype")).toString(), fieldtype);
    QCOMPARE(f.value(QLatin1String("SUBTYPE")).toString(), subtype);
    QCOMPARE(f.hasAttribute(QLatin1String("WIDTH")), field.type == FieldType::Text);
    QCOMPARE(f.value(QLatin1String("DECIMALS")).toString(),
             field.type == FieldType::Decimal ? QString::number(field.scale) : QString());
    QCOMPARE(firstElement(xml, "ROW").value(QLatin1String("X")).toString(), text);
}

void DataPacketTest::decimalArrivesExactly()
{
    DataPacket p;
    p.fields = {{"JE", FieldType::Decimal, 0, 4}};
    p.rows = {{dec("12.3456", 4)}};
    bool ok = false;
    const DataPacket back = DataPacket::fromXml(p.toXml(), &ok);
    QVERIFY(ok);
    const QVariant v = back.value(0, "je");
    QCOMPARE(v.metaType(), QMetaType::fromType<Decimal>());
    QCOMPARE(v.value<Decimal>().units(), qint64(123456));
    QCOMPARE(v.value<Decimal>().scale(), 4);
    QCOMPARE(v.toString(), "12.3456");
    const Decimal fromBinary = DataPacket::fromBinary(p.toBinary()).value(0, "JE").value<Decimal>();
    QCOMPARE(fromBinary.units(), qint64(123456));
}

void DataPacketTest::valuesAreWrittenAsTheirFieldType()
{
    // Producers may hand in neighbouring QVariant types; the packet carries the field's type.
    DataPacket p;
    p.fields = {{"I", FieldType::Integer},
                {"JE", FieldType::Decimal, 0, 2},
                {"JE2", FieldType::Decimal, 0, 2},
                {"T", FieldType::Text, 5},
                {"D", FieldType::Date}};
    p.rows = {{qlonglong(5), QString("1.5"), 2.25, 17, QDate()}};
    bool ok = false;
    const DataPacket back = DataPacket::fromXml(p.toXml(), &ok);
    QVERIFY(ok);
    QCOMPARE(back.value(0, "I").metaType(), QMetaType::fromType<int>());
    QCOMPARE(back.value(0, "JE").toString(), "1.50");
    QCOMPARE(back.value(0, "JE2").toString(), "2.25");
    QCOMPARE(back.value(0, "T").toString(), "17");
    QVERIFY(back.isNull(0, "D")); // an invalid date is no value
    QCOMPARE(DataPacket::fromBinary(p.toBinary()), back);
}

void DataPacketTest::awkwardNamesStayValidXml()
{
    const DataPacket p = awkwardNames();
    const QString xml = p.toXml();
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    const QXmlStreamAttributes row = firstElement(xml, "ROW");
    // Usable names are used as they are, CJK included.
    QCOMPARE(row.value(QStringLiteral("DJBH")), QLatin1String("v0"));
    QCOMPARE(row.value(QStringLiteral("单据编号")), QLatin1String("v2"));
    // The first "ID" keeps its name; the second cannot, and neither can the others.
    QCOMPARE(row.value(QStringLiteral("ID")), QLatin1String("v10"));
    QCOMPARE(row.value(QStringLiteral("f11")), QLatin1String("v11"));
    QCOMPARE(row.value(QStringLiteral("f8")), QLatin1String("v8")); // "_enc" is ours
    // A real column named "f3" keeps its name; column 3 ("MY FIELD") moves aside.
    QCOMPARE(row.value(QStringLiteral("f3")), QLatin1String("v9"));
    QCOMPARE(row.value(QStringLiteral("f3_")), QLatin1String("v3"));
    QCOMPARE(firstElement(xml, "FIELD", 3).value(QLatin1String("attrname")), QLatin1String("MY FIELD"));
    QCOMPARE(firstElement(xml, "FIELD", 3).value(QLatin1String("rowattr")), QLatin1String("f3_"));
    QVERIFY(!firstElement(xml, "FIELD", 0).hasAttribute(QLatin1String("rowattr")));
}

void DataPacketTest::malformedXmlRefused_data()
{
    QTest::addColumn<QString>("xml");
    const QString head =
        QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"I\" fieldtype=\"i4\"/><FIELD attrname=\"D\" fieldtype=\"date\"/>"
                       "<FIELD attrname=\"B\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/><FIELD "
                       "attrname=\"L\" fieldtype=\"boolean\"/>"
                       "<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"5\"/>"
                       "</FIELDS></METADATA><ROWDATA>");
    const QString tail = QStringLiteral("</ROWDATA></DATAPACKET>");
    QTest::newRow("empty") << "";
    QTest::newRow("not xml") << "送货单";
    QTest::newRow("unclosed") << "<DATAPACKET";
    QTest::newRow("truncated") << head;
    QTest::newRow("mismatched tags") << head + "</ROW></DATAPACKET>";
    QTest::newRow("two roots") << head + tail + "<DATAPACKET/>";
    QTest::newRow("other root") << "<PACKET/>";
    QTest::newRow("no metadata") << "<DATAPACKET><ROWDATA/></DATAPACKET>";
    QTest::newRow("rowdata first") << "<DATAPACKET><ROWDATA/><METADATA/></DATAPACKET>";
    QTest::newRow("field without type") << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\"/>"
                                           "</FIELDS></METADATA></DATAPACKET>";
    QTest::newRow("unknown type") << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i9\"/>"
                                     "</FIELDS></METADATA></DATAPACKET>";
    QTest::newRow("decimals out of range")
        << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" "
           "fieldtype=\"fixed\" DECIMALS=\"99\"/></FIELDS></METADATA></DATAPACKET>";
    QTest::newRow("width not a number")
        << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" "
           "fieldtype=\"string\" WIDTH=\"x\"/></FIELDS></METADATA></DATAPACKET>";
    QTest::newRow("duplicate attribute name")
        << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
           "<FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>";
    QTest::newRow("integer text") << head + "<ROW I=\"abc\"/>" + tail;
    QTest::newRow("integer overflow") << head + "<ROW I=\"2147483648\"/>" + tail;
    QTest::newRow("bad date") << head + "<ROW D=\"2024-13-01\"/>" + tail;
    QTest::newRow("bad base64") << head + "<ROW B=\"@@@\"/>" + tail;
    QTest::newRow("bad boolean") << head + "<ROW L=\"yes\"/>" + tail;
    const QString real =
        QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"F\" fieldtype=\"r8\"/></FIELDS></METADATA><ROWDATA>");
    QTest::newRow("nan") << real + "<ROW F=\"nan\"/>" + tail;
    QTest::newRow("bad encoded text") << head + "<ROW T=\"QQ\" _enc=\"T\"/>" + tail;
    QTest::newRow("undefined entity") << head + "<ROW T=\"&nbsp;\"/>" + tail;
    QTest::newRow("entity bomb")
        << "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>" + head +
               "<ROW T=\"&b;\"/>" + tail;
}

void DataPacketTest::malformedXmlRefused()
{
    QFETCH(QString, xml);
    bool ok = true;
    QString error;
    const DataPacket p = DataPacket::fromXml(xml, &ok, &error);
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(p.fieldCount(), 0);
    QCOMPARE(p.rowCount(), 0);
}

void DataPacketTest::malformedBinaryRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    DataPacket small;
    small.fields = {{"I", FieldType::Integer}};
    small.rows = {{1}};
    const QByteArray good = small.toBinary();
    const auto cbor = [](const QCborValue &v) { return v.toCbor(); };
    const auto packet = [&](const QCborValue &fields, const QCborValue &rows, qint64 version = 1) {
        return cbor(QCborMap{{"version", version}, {"fields", fields}, {"rows", rows}});
    };
    const QCborArray intField{QCborArray{"I", "integer", 0, 0}};
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not cbor") << QByteArray("\xff\xff\xff", 3);
    QTest::newRow("truncated") << good.left(good.size() - 1);
    QTest::newRow("trailing byte") << good + '\0';
    QTest::newRow("not a map") << cbor(QCborArray{1, 2});
    QTest::newRow("other version") << packet(intField, QCborArray{}, 2);
    QTest::newRow("no rows") << cbor(QCborMap{{"version", 1}, {"fields", intField}});
    QTest::newRow("unknown type") << packet(QCborArray{QCborArray{"I", "int128", 0, 0}}, QCborArray{});
    QTest::newRow("scale 19") << packet(QCborArray{QCborArray{"I", "decimal", 0, 19}}, QCborArray{});
    QTest::newRow("short field") << packet(QCborArray{QCborArray{"I", "integer"}}, QCborArray{});
    QTest::newRow("short row") << packet(intField, QCborArray{QCborArray{}});
    QTest::newRow("long row") << packet(intField, QCborArray{QCborArray{1, 2}});
    QTest::newRow("text in integer") << packet(intField, QCborArray{QCborArray{"1"}});
    QTest::newRow("integer beyond int") << packet(intField, QCborArray{QCborArray{qint64(1) << 40}});
    QTest::newRow("bad date") << packet(QCborArray{QCborArray{"D", "date", 0, 0}},
                                        QCborArray{QCborArray{"2024-02-30"}});
    // A CBOR negative integer far below -2^63 (major type 1, argument 2^64 - 16) reads
    // as a double: no integer field may take it, and reading it must not convert it first.
    const QByteArray placeholder = cbor(QCborValue(qint64(0x1234567)));
    const QByteArray below = QByteArray::fromHex("3bfffffffffffffff0");
    const QCborArray doubleField{QCborArray{"F", "double", 0, 0}};
    QTest::newRow("nan") << packet(doubleField, QCborArray{QCborArray{qQNaN()}});
    for (const char *type : {"integer", "bigint", "decimal"}) {
        QByteArray data = packet(QCborArray{QCborArray{"I", type, 0, 2}}, QCborArray{QCborArray{0x1234567}});
        QVERIFY(data.contains(placeholder));
        data.replace(placeholder, below);
        QTest::newRow(qPrintable(QStringLiteral("below -2^63 in %1").arg(QLatin1String(type)))) << data;
    }
}

void DataPacketTest::malformedBinaryRefused()
{
    QFETCH(QByteArray, data);
    bool ok = true;
    QString error;
    const DataPacket p = DataPacket::fromBinary(data, &ok, &error);
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(p.fieldCount(), 0);
}

void DataPacketTest::truncatedInputNeverCrashes()
{
    // Every prefix of a real packet either is refused or reads back as the whole packet.
    const DataPacket p = everyType();
    const QString xml = p.toXml();
    for (qsizetype n = 0; n < xml.size(); n += 3) {
        bool ok = true;
        const DataPacket back = DataPacket::fromXml(xml.left(n), &ok);
        QVERIFY(!ok || back == p);
    }
    const QByteArray binary = p.toBinary();
    for (qsizetype n = 0; n < binary.size(); ++n) {
        bool ok = true;
        DataPacket::fromBinary(binary.left(n), &ok);
        QVERIFY(!ok);
    }
}

void DataPacketTest::controlCharacterNamesSurviveXml()
{
    // The XML form keeps a column name XML cannot carry, as the binary form does.
    DataPacket p;
    p.fields = {{QStringLiteral("A\x01B"), FieldType::Text, 10},
                {QStringLiteral("行\n名"), FieldType::Integer}};
    p.rows = {{QStringLiteral("x"), 1}};
    bool ok = false;
    QString error;
    const DataPacket back = DataPacket::fromXml(p.toXml(), &ok, &error);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(back.fields.at(0).name, QStringLiteral("A\x01B"));
    QCOMPARE(back.fields.at(1).name, QStringLiteral("行\n名"));
    QCOMPARE(back.rows, p.rows);
    QCOMPARE(DataPacket::fromBinary(p.toBinary()).fields.at(0).name, QStringLiteral("A\x01B"));
}

void DataPacketTest::lookupIgnoresAsciiCase()
{
    const DataPacket p = everyType();
    QCOMPARE(p.indexOf("flag"), 10);
    QCOMPARE(p.value(0, "mc").toString(), p.rows[0][4].toString());
    QVERIFY(!p.value(99, "mc").isValid());
    QVERIFY(!p.value(0, "NOPE").isValid());
}

QTEST_GUILESS_MAIN(DataPacketTest)
#include "DataPacketTest.moc"
