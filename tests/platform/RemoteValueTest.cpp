#include "platform/remote/RemoteValue.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QTest>

#include <limits>

using Kind = RemoteValue::Kind;

// Readable QCOMPARE failures.
char *toString(const RemoteValue &v)
{
    QString text;
    QDebug(&text) << v;
    return qstrdup(text.toUtf8().constData());
}

class RemoteValueTest : public QObject {
    Q_OBJECT

private slots:
    void cborRoundTrip_data();
    void cborRoundTrip();
    void wireForm();
    void refusesForeignCbor_data();
    void refusesForeignCbor();
    void refusesBadBytes_data();
    void refusesBadBytes();
    void conversions_data();
    void conversions();
    void absoluteIndexes();
    void setGrowsBothWays();
    void equality();
};

namespace {

RemoteValue nested()
{
    const RemoteValue inner = RemoteValue::array({RemoteValue(quint32(7)), "内"}, 3);
    return RemoteValue::array({RemoteValue::array({}), RemoteValue::array({inner, RemoteValue()}), inner});
}

} // namespace

void RemoteValueTest::cborRoundTrip_data()
{
    QTest::addColumn<RemoteValue>("value");
    QTest::newRow("empty") << RemoteValue();
    QTest::newRow("int32 0") << RemoteValue(qint32(0));
    QTest::newRow("int32 -1") << RemoteValue(qint32(-1));
    QTest::newRow("int32 min") << RemoteValue(std::numeric_limits<qint32>::min());
    QTest::newRow("int32 max") << RemoteValue(std::numeric_limits<qint32>::max());
    QTest::newRow("uint32 0") << RemoteValue(quint32(0));
    QTest::newRow("uint32 2^31") << RemoteValue(quint32(0x80000000u));
    QTest::newRow("uint32 max") << RemoteValue(std::numeric_limits<quint32>::max());
    QTest::newRow("true") << RemoteValue(true);
    QTest::newRow("false") << RemoteValue(false);
    QTest::newRow("empty text") << RemoteValue(QString());
    QTest::newRow("chinese text") << RemoteValue("送货单 <&>\"\n");
    QTest::newRow("bytes with zeros") << RemoteValue(QByteArray("\x00\x01\xff\x00", 4));
    QTest::newRow("empty bytes") << RemoteValue(QByteArray());
    QTest::newRow("empty array") << RemoteValue::array({});
    QTest::newRow("mixed array") << RemoteValue::array(
        {qint32(1), quint32(2), true, "x", QByteArray("y"), RemoteValue()});
    QTest::newRow("low bound 1") << RemoteValue::array({"a", "b"}, 1);
    QTest::newRow("negative low bound") << RemoteValue::array({qint32(5)}, -3);
    QTest::newRow("empty array, low bound 5") << RemoteValue::array({}, 5);
    QTest::newRow("nested") << nested();
}

void RemoteValueTest::cborRoundTrip()
{
    QFETCH(RemoteValue, value);
    bool ok = false;
    const RemoteValue back = RemoteValue::fromCborData(value.toCborData(), &ok);
    QVERIFY(ok);
    QCOMPARE(back.kind(), value.kind());
    QCOMPARE(back, value);
    QCOMPARE(back.lowBound(), value.lowBound());
    QCOMPARE(back.highBound(), value.highBound());
}

void RemoteValueTest::wireForm()
{
    // The other end decodes plain CBOR: int32 untagged, empty as null, plain arrays at bound 0.
    QCOMPARE(RemoteValue().toCbor(), QCborValue(nullptr));
    QCOMPARE(RemoteValue(qint32(-7)).toCbor(), QCborValue(-7));
    QCOMPARE(RemoteValue(quint32(7)).toCbor(), QCborValue(RemoteValue::UInt32Tag, 7));
    QCOMPARE(RemoteValue::array({"a"}).toCbor(), QCborValue(QCborArray{"a"}));
    QCOMPARE(RemoteValue::array({"a"}, 2).toCbor(),
             QCborValue(RemoteValue::BoundedArrayTag, QCborArray{2, QCborArray{"a"}}));
}

void RemoteValueTest::refusesForeignCbor_data()
{
    QTest::addColumn<QCborValue>("cbor");
    const qint64 big = qint64(std::numeric_limits<qint32>::max()) + 1;
    const qint64 small = qint64(std::numeric_limits<qint32>::min()) - 1;
    QTest::newRow("double") << QCborValue(1.5);
    QTest::newRow("map") << QCborValue(QCborMap{{"a", 1}});
    QTest::newRow("undefined") << QCborValue();
    QTest::newRow("simple type") << QCborValue(QCborSimpleType(99));
    QTest::newRow("untagged 2^31") << QCborValue(big);
    QTest::newRow("untagged below int32") << QCborValue(small);
    QTest::newRow("uint32 tag, negative") << QCborValue(RemoteValue::UInt32Tag, -1);
    QTest::newRow("uint32 tag, 2^32") << QCborValue(RemoteValue::UInt32Tag, qint64(1) << 32);
    QTest::newRow("uint32 tag, text") << QCborValue(RemoteValue::UInt32Tag, "1");
    QTest::newRow("unknown tag") << QCborValue(QCborTag(40099), 1);
    QTest::newRow("date-time") << QCborValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC));
    QTest::newRow("bounded, not a pair") << QCborValue(RemoteValue::BoundedArrayTag, QCborArray{1});
    QTest::newRow("bounded, no array") << QCborValue(RemoteValue::BoundedArrayTag, QCborArray{1, 2});
    QTest::newRow("bounded, text bound")
        << QCborValue(RemoteValue::BoundedArrayTag, QCborArray{"1", QCborArray{}});
    QTest::newRow("bounded, bound beyond int32")
        << QCborValue(RemoteValue::BoundedArrayTag, QCborArray{big, QCborArray{}});
    QTest::newRow("bounded, high bound beyond int32")
        << QCborValue(RemoteValue::BoundedArrayTag, QCborArray{big - 1, QCborArray{1, 2}});
    QTest::newRow("bounded, bad element")
        << QCborValue(RemoteValue::BoundedArrayTag, QCborArray{1, QCborArray{1.5}});
    QTest::newRow("float deep inside") << QCborValue(QCborArray{1, QCborArray{"a", QCborArray{0.5}}});
}

void RemoteValueTest::refusesForeignCbor()
{
    QFETCH(QCborValue, cbor);
    bool ok = true;
    const RemoteValue v = RemoteValue::fromCbor(cbor, &ok);
    QVERIFY(!ok);
    QVERIFY(v.isEmpty());
    // ok is optional; refusing without it must not crash either.
    QVERIFY(RemoteValue::fromCbor(cbor).isEmpty());
}

void RemoteValueTest::refusesBadBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = RemoteValue::array({"abc", qint32(1)}).toCborData();
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("truncated") << good.left(good.size() - 1);
    QTest::newRow("trailing byte") << good + '\x01';
    QTest::newRow("reserved initial byte") << QByteArray("\xfc", 1);
    QTest::newRow("invalid utf-8 text") << QByteArray("\x62\xff\xfe", 3);
}

void RemoteValueTest::refusesBadBytes()
{
    QFETCH(QByteArray, data);
    bool ok = true;
    RemoteValue::fromCborData(data, &ok);
    QVERIFY(!ok);
}

void RemoteValueTest::conversions_data()
{
    QTest::addColumn<RemoteValue>("value");
    QTest::addColumn<qint64>("int64");
    QTest::addColumn<qint32>("int32");
    QTest::addColumn<quint32>("uint32");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << RemoteValue() << qint64(0) << 0 << 0u << false << "" << QByteArray();
    QTest::newRow("int32 -5") << RemoteValue(qint32(-5)) << qint64(-5) << -5 << 4294967291u << true << "-5"
                              << QByteArray();
    QTest::newRow("uint32 above 2^31") << RemoteValue(quint32(3000000000u)) << qint64(3000000000)
                                       << -1294967296 << 3000000000u << true << "3000000000" << QByteArray();
    QTest::newRow("true") << RemoteValue(true) << qint64(1) << 1 << 1u << true << "true" << QByteArray();
    QTest::newRow("false") << RemoteValue(false) << qint64(0) << 0 << 0u << false << "false" << QByteArray();
    QTest::newRow("numeric text") << RemoteValue(" 42 ") << qint64(42) << 42 << 42u << true << " 42 "
                                  << QByteArray(" 42 ");
    QTest::newRow("TRUE text") << RemoteValue("TRUE") << qint64(1) << 1 << 1u << true << "TRUE"
                               << QByteArray("TRUE");
    QTest::newRow("word text") << RemoteValue("送货") << qint64(0) << 0 << 0u << false << "送货"
                               << QByteArray("送货");
    QTest::newRow("bytes") << RemoteValue(QByteArray("ab")) << qint64(0) << 0 << 0u << false << "ab"
                           << QByteArray("ab");
    QTest::newRow("array") << RemoteValue::array({qint32(1)}) << qint64(0) << 0 << 0u << false << ""
                           << QByteArray();
}

void RemoteValueTest::conversions()
{
    QFETCH(RemoteValue, value);
    QFETCH(qint64, int64);
    QFETCH(qint32, int32);
    QFETCH(quint32, uint32);
    QFETCH(bool, boolean);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(value.toInt64(), int64);
    QCOMPARE(value.toInt(), int32);
    QCOMPARE(value.toUInt(), uint32);
    QCOMPARE(value.toBool(), boolean);
    QCOMPARE(value.toText(), text);
    QCOMPARE(value.toBytes(), bytes);
}

void RemoteValueTest::absoluteIndexes()
{
    const RemoteValue a = RemoteValue::array({"a", "b", "c"}, 1);
    QCOMPARE(a.lowBound(), 1);
    QCOMPARE(a.highBound(), 3);
    QCOMPARE(a.count(), 3);
    QVERIFY(a.at(0).isEmpty());
    QCOMPARE(a.at(1).toText(), "a");
    QCOMPARE(a.at(3).toText(), "c");
    QVERIFY(a.at(4).isEmpty());
    QVERIFY(RemoteValue("x").at(0).isEmpty());
    QCOMPARE(RemoteValue::array({}).highBound(), -1);
}

void RemoteValueTest::setGrowsBothWays()
{
    RemoteValue a = RemoteValue::array({"b"}, 1);
    a.set(3, "d");
    QCOMPARE(a, RemoteValue::array({"b", RemoteValue(), "d"}, 1));
    a.set(-1, "z");
    QCOMPARE(a, RemoteValue::array({"z", RemoteValue(), "b", RemoteValue(), "d"}, -1));
    a.set(1, qint32(2));
    QCOMPARE(a.at(1), RemoteValue(qint32(2)));

    RemoteValue scalar("text");
    scalar.set(1, true);
    QCOMPARE(scalar, RemoteValue::array({RemoteValue(), true}));
}

void RemoteValueTest::equality()
{
    QVERIFY(RemoteValue(qint32(1)) != RemoteValue(quint32(1)));
    QVERIFY(RemoteValue(qint32(1)) != RemoteValue(true));
    QVERIFY(RemoteValue("1") != RemoteValue(QByteArray("1")));
    QVERIFY(RemoteValue::array({"a"}) != RemoteValue::array({"a"}, 1));
    QVERIFY(RemoteValue::array({}) != RemoteValue::array({}, 1));
    QVERIFY(RemoteValue::array({"a"}) != RemoteValue::array({"a", RemoteValue()}));
    RemoteValue changed = nested();
    QCOMPARE(changed, nested());
    RemoteValue inner = changed.at(1);
    inner.set(1, RemoteValue(qint32(0)));
    changed.set(1, inner);
    QVERIFY(changed != nested());
    QVERIFY(RemoteValue() != RemoteValue(QString()));
}

QTEST_GUILESS_MAIN(RemoteValueTest)
#include "RemoteValueTest.moc"
