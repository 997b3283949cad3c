#include "shared/CommandInfo.h"

#include <QSet>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

// Readable QCOMPARE failures.
char *toString(const RemoteValue &v)
{
    QString text;
    QDebug(&text) << v;
    return qstrdup(text.toUtf8().constData());
}

char *toString(const TCommandInfo &c)
{
    QString text;
    QDebug(&text) << c.MessageID << c.Par1 << c.Par2 << c.NeiRon << c.CtrlFormHandle;
    return qstrdup(text.toUtf8().constData());
}

class CommandInfoTest : public QObject {
    Q_OBJECT

private slots:
    void packUnpackRoundTrip();
    void packedForm();
    void unpackOtherSizes_data();
    void unpackOtherSizes();
    void unpackNonArrayThrows_data();
    void unpackNonArrayThrows();
    void unpackCutsHandleTo32Bits();
    void queueOrderAndDelete();
    void toOlleIndexChecks();
    void concurrentAddAndTakeLosesNothing();
};

namespace {

TCommandInfo sample()
{
    TCommandInfo c;
    c.MessageID = CmdDocAdded;
    c.Par1 = "shdzb";
    c.Par2 = RemoteValue(qint32(-3));
    c.NeiRon = RemoteValue::array({"<DATAPACKET/>", RemoteValue::array({QByteArray("\0", 1)}, 2)}, 1);
    c.CtrlFormHandle = 0xFFFFFFF0u; // above 2^31
    return c;
}

} // namespace

void CommandInfoTest::packUnpackRoundTrip()
{
    const TCommandInfo c = sample();
    QCOMPARE(CmdInfoFromOle(CmdInfoToOle(c)), c);
    // And through the wire form.
    bool ok = false;
    const RemoteValue wire = RemoteValue::fromCborData(CmdInfoToOle(c).toCborData(), &ok);
    QVERIFY(ok);
    const TCommandInfo back = TCommandList::CmdInfoFromOle(wire);
    QCOMPARE(back, c);
    QCOMPARE(back.CtrlFormHandle, 0xFFFFFFF0u);
}

void CommandInfoTest::packedForm()
{
    const RemoteValue v = CmdInfoToOle(sample());
    QCOMPARE(v.lowBound(), 0);
    QCOMPARE(v.highBound(), 4);
    QCOMPARE(v.at(0), RemoteValue(qint32(1134)));
    QCOMPARE(v.at(4).kind(), RemoteValue::Kind::UInt32);
    QCOMPARE(v.at(4).toUInt(), 0xFFFFFFF0u);
}

void CommandInfoTest::unpackOtherSizes_data()
{
    QTest::addColumn<RemoteValue>("value");
    QTest::newRow("three elements") << RemoteValue::array({qint32(1134), "shdzb", RemoteValue()});
    QTest::newRow("six elements") << RemoteValue::array(QList<RemoteValue>(6, qint32(1134)));
    QTest::newRow("empty array") << RemoteValue::array({});
}

void CommandInfoTest::unpackOtherSizes()
{
    QFETCH(RemoteValue, value);
    QCOMPARE(CmdInfoFromOle(value), TCommandInfo());
    QCOMPARE(CmdInfoFromOle(value).MessageID, -1);
}

void CommandInfoTest::unpackNonArrayThrows_data()
{
    QTest::addColumn<RemoteValue>("value");
    QTest::newRow("text") << RemoteValue("1134");
    QTest::newRow("empty") << RemoteValue();
    QTest::newRow("integer") << RemoteValue(qint32(1134));
}

void CommandInfoTest::unpackNonArrayThrows()
{
    QFETCH(RemoteValue, value);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CmdInfoFromOle(value));
}

void CommandInfoTest::unpackCutsHandleTo32Bits()
{
    // Five elements from a non-zero lower bound still read in order; a handle sent as a
    // signed int32 (the bits of a large unsigned one) comes back unsigned.
    const RemoteValue v = RemoteValue::array({qint32(1140), "张三", "1111", RemoteValue(), qint32(-2)}, 1);
    const TCommandInfo c = CmdInfoFromOle(v);
    QCOMPARE(c.MessageID, CmdRightsChanged);
    QCOMPARE(c.Par1.toText(), "张三");
    QCOMPARE(c.Par2.toText(), "1111");
    QVERIFY(c.NeiRon.isEmpty());
    QCOMPARE(c.CtrlFormHandle, 0xFFFFFFFEu);
}

void CommandInfoTest::queueOrderAndDelete()
{
    TCommandList list;
    list.DelFirstCommand(); // empty: nothing happens
    QCOMPARE(list.GetCmdCount(), 0);
    TCommandInfo taken;
    QVERIFY(!list.TakeFirst(taken));
    QVERIFY(!list.PeekFirst(taken));

    list.AddCommand(CmdOperatorAdded, "李四", RemoteValue(), RemoteValue());
    list.AddCommand(sample());
    QCOMPARE(list.CmdCount(), 2);
    QVERIFY(list.PeekFirst(taken));
    QCOMPARE(taken.MessageID, CmdOperatorAdded);
    QCOMPARE(taken.CtrlFormHandle, 0u);
    QCOMPARE(list.GetCmdCount(), 2);
    QCOMPARE(CmdInfoFromOle(list.ToOlle(1)), sample());

    list.DelFirstCommand();
    QCOMPARE(list.GetCmdCount(), 1);
    QVERIFY(list.TakeFirst(taken));
    QCOMPARE(taken, sample());
    QCOMPARE(list.GetCmdCount(), 0);
}

void CommandInfoTest::toOlleIndexChecks()
{
    TCommandList list;
    list.AddCommand(sample());
    QCOMPARE(list.ToOlle(0), CmdInfoToOle(sample()));
    for (int inx : {1, 2, -1}) {
        try {
            list.ToOlle(inx);
            QFAIL("no exception");
        } catch (const std::out_of_range &e) {
            if (inx >= 1)
                QCOMPARE(QString::fromLatin1(e.what()), "Inx Is Biger than Count");
        }
    }
    TCommandList empty;
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, empty.ToOlle(0));
}

void CommandInfoTest::concurrentAddAndTakeLosesNothing()
{
    constexpr int Producers = 4;
    constexpr int Consumers = 3;
    constexpr int PerProducer = 5000;
    constexpr int Total = Producers * PerProducer;

    TCommandList list;
    std::atomic<int> takenCount{0};
    std::vector<std::vector<qint32>> takenBy(Consumers);
    std::vector<std::thread> threads;
    for (int p = 0; p < Producers; ++p) {
        threads.emplace_back([&list, p] {
            for (int i = 0; i < PerProducer; ++i) {
                TCommandInfo c;
                c.MessageID = p * PerProducer + i;
                c.CtrlFormHandle = quint32(p);
                list.AddCommand(c);
            }
        });
    }
    for (int k = 0; k < Consumers; ++k) {
        threads.emplace_back([&, k] {
            TCommandInfo c;
            while (takenCount.load() < Total) {
                if (list.TakeFirst(c)) {
                    takenBy[k].push_back(c.MessageID);
                    ++takenCount;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();

    QSet<qint32> seen;
    for (const auto &ids : takenBy) {
        // One producer's commands reach a consumer in the order they were added.
        QHash<int, qint32> lastOfProducer;
        for (qint32 id : ids) {
            QVERIFY2(!seen.contains(id), "a command was taken twice");
            seen.insert(id);
            const int producer = id / PerProducer;
            QVERIFY(!lastOfProducer.contains(producer) || lastOfProducer[producer] < id);
            lastOfProducer[producer] = id;
        }
    }
    QCOMPARE(seen.size(), Total);
    QCOMPARE(list.GetCmdCount(), 0);
}

QTEST_GUILESS_MAIN(CommandInfoTest)
#include "CommandInfoTest.moc"
