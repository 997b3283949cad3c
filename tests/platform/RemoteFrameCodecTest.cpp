#include "platform/remote/FrameCodec.h"

#include <QCborArray>
#include <QTest>
#include <QtEndian>

using Status = FrameCodec::Status;

class RemoteFrameCodecTest : public QObject {
    Q_OBJECT

private slots:
    void headerIsBigEndianLength();
    void framesSurviveAnySplit();
    void severalFramesInOneChunk();
    void limitIsCheckedOnTheHeader_data();
    void limitIsCheckedOnTheHeader();
    void refusesWhatIsNotOneCborItem_data();
    void refusesWhatIsNotOneCborItem();
    void deepNestingIsRefusedNotFatal();
};

namespace {

QCborValue sampleCall()
{
    return QCborArray{7, QStringLiteral("smDlYz"), QStringLiteral("账套一"),
                      QCborArray{QString(), QByteArray("\x00\xff", 2), nullptr}};
}

QByteArray frameOf(const QByteArray &payload)
{
    return FrameCodec::encodePayload(payload);
}

} // namespace

void RemoteFrameCodecTest::headerIsBigEndianLength()
{
    const QByteArray payload(0x0102, 'x');
    const QByteArray frame = frameOf(payload);
    QCOMPARE(frame.left(4), QByteArray("\x00\x00\x01\x02", 4));
    QCOMPARE(frame.mid(4), payload);
}

void RemoteFrameCodecTest::framesSurviveAnySplit()
{
    // Sockets deliver arbitrary pieces: every split point must give the same item.
    const QByteArray frame = FrameCodec::encode(sampleCall());
    for (int cut = 0; cut <= frame.size(); ++cut) {
        FrameCodec codec;
        QCborValue item;
        codec.feed(frame.left(cut));
        if (cut < frame.size())
            QCOMPARE(codec.takeFrame(item), Status::NeedMore);
        codec.feed(frame.mid(cut));
        QCOMPARE(codec.takeFrame(item), Status::Frame);
        QCOMPARE(item, sampleCall());
        QCOMPARE(codec.bufferedBytes(), 0);
    }
}

void RemoteFrameCodecTest::severalFramesInOneChunk()
{
    FrameCodec codec;
    const QByteArray second = FrameCodec::encode(QCborArray{QStringLiteral("hello"), 1});
    codec.feed(FrameCodec::encode(sampleCall()) + second + second.left(3));

    QCborValue item;
    QCOMPARE(codec.takeFrame(item), Status::Frame);
    QCOMPARE(item, sampleCall());
    QCOMPARE(codec.takeFrame(item), Status::Frame);
    QCOMPARE(item, QCborValue(QCborArray{QStringLiteral("hello"), 1}));
    QCOMPARE(codec.takeFrame(item), Status::NeedMore);
    codec.feed(second.mid(3));
    QCOMPARE(codec.takeFrame(item), Status::Frame);
}

void RemoteFrameCodecTest::limitIsCheckedOnTheHeader_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<bool>("refused");
    QTest::newRow("at the limit") << qint64(100) << quint32(100) << false;
    QTest::newRow("one above") << qint64(100) << quint32(101) << true;
    QTest::newRow("default limit + 1")
        << FrameCodec::DefaultMaxFrameSize << quint32(FrameCodec::DefaultMaxFrameSize + 1) << true;
    QTest::newRow("largest header") << FrameCodec::DefaultMaxFrameSize << quint32(0xffffffffu) << true;
}

void RemoteFrameCodecTest::limitIsCheckedOnTheHeader()
{
    QFETCH(qint64, limit);
    QFETCH(quint32, length);
    QFETCH(bool, refused);

    // Only the header is fed: an oversize frame is refused before its body arrives.
    FrameCodec codec(limit);
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    codec.feed(header);
    QCborValue item;
    QCOMPARE(codec.takeFrame(item), refused ? Status::TooLarge : Status::NeedMore);
}

void RemoteFrameCodecTest::refusesWhatIsNotOneCborItem_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("stray break") << QByteArray("\xff\xff\xff", 3);
    QTest::newRow("reserved code") << QByteArray("\x1c", 1);
    QTest::newRow("truncated array") << QByteArray("\x82\x01", 2);
    QTest::newRow("truncated text") << QByteArray("\x65"
                                                  "ab",
                                                  3);
    QTest::newRow("two items") << QByteArray("\x01\x02", 2);
    QTest::newRow("text not utf-8") << QByteArray("\x62\xc3\x28", 3);
}

void RemoteFrameCodecTest::refusesWhatIsNotOneCborItem()
{
    QFETCH(QByteArray, payload);
    FrameCodec codec;
    codec.feed(frameOf(payload));
    QCborValue item;
    QCOMPARE(codec.takeFrame(item), Status::BadCbor);
}

void RemoteFrameCodecTest::deepNestingIsRefusedNotFatal()
{
    // A hostile peer must not be able to exhaust the stack of a connection thread.
    const QByteArray payload = QByteArray(200000, '\x81') + QByteArray(1, '\x00');
    FrameCodec codec;
    codec.feed(frameOf(payload));
    QCborValue item;
    QCOMPARE(codec.takeFrame(item), Status::BadCbor);
}

QTEST_GUILESS_MAIN(RemoteFrameCodecTest)
#include "RemoteFrameCodecTest.moc"
