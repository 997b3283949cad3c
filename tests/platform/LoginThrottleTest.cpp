// Slowing down password guessing: the rule on its own with a hand-moved clock, and
// the connection password through the real transport.

#include "platform/remote/LoginThrottle.h"
#include "platform/remote/FrameCodec.h"
#include "platform/remote/RemoteServer.h"

#include <QCborArray>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

namespace {

const QString Password = QStringLiteral("test-pass-1");

// One hello from `from`; true when admitted. `ms` gets the time until the answer or close.
bool hello(const QString &from, quint16 port, const QString &password, qint64 &ms)
{
    QTcpSocket s;
    if (!s.bind(QHostAddress(from)))
        return false;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    s.write(FrameCodec::encode(QCborArray{QStringLiteral("hello"), 1, password}));
    s.waitForBytesWritten(5000);
    FrameCodec codec;
    QCborValue item;
    while (s.state() == QAbstractSocket::ConnectedState || s.bytesAvailable() > 0) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(10000))
            break;
        codec.feed(s.readAll());
        if (codec.takeFrame(item) == FrameCodec::Status::Frame)
            break;
    }
    ms = timer.elapsed();
    return item == QCborValue(QCborArray{QStringLiteral("hello"), 1});
}

} // namespace

class LoginThrottleTest : public QObject {
    Q_OBJECT

private slots:
    void delaysGrowThenLockOut();
    void successClearsAndOldFailuresAreForgotten();
    void manyAddressesStayBounded();
    void connectionPasswordThroughTheTransport();
};

void LoginThrottleTest::delaysGrowThenLockOut()
{
    qint64 t = 0;
    LoginThrottle::Policy p;
    p.freeFailures = 3;
    p.firstDelayMs = 100;
    p.maxDelayMs = 500;
    p.lockoutFailures = 8;
    p.lockoutMs = 60000;
    LoginThrottle throttle(p, [&t] { return t; });

    QList<int> delays;
    bool lockedNow = false;
    for (int i = 1; i <= 8; ++i) {
        delays.append(throttle.recordFailure("10.0.0.1", &lockedNow));
        QCOMPARE(lockedNow, i == 8); // reported once, when it starts
    }
    QCOMPARE(delays, (QList<int>{0, 0, 0, 100, 200, 400, 500, 500}));
    QVERIFY(throttle.isLockedOut("10.0.0.1"));
    QVERIFY(!throttle.isLockedOut("10.0.0.2"));
    // Locked out: even the right secret is refused, at once.
    QVERIFY(!throttle.admit("10.0.0.1", true));
    t += 60001;
    QVERIFY(!throttle.isLockedOut("10.0.0.1"));
    // After the lock-out the next failure is not free again.
    QVERIFY(throttle.recordFailure("10.0.0.1", &lockedNow) > 0);
    QVERIFY(!lockedNow);
}

void LoginThrottleTest::successClearsAndOldFailuresAreForgotten()
{
    qint64 t = 0;
    LoginThrottle::Policy p;
    p.freeFailures = 1;
    p.forgetMs = 1000;
    LoginThrottle throttle(p, [&t] { return t; });
    throttle.recordFailure("a");
    QVERIFY(throttle.recordFailure("a") > 0);
    QVERIFY(throttle.admit("a", true));
    QCOMPARE(throttle.failures("a"), 0);
    throttle.recordFailure("b");
    t += 1001;
    QCOMPARE(throttle.recordFailure("b"), 0); // the first one was forgotten
}

void LoginThrottleTest::manyAddressesStayBounded()
{
    qint64 t = 0;
    LoginThrottle::Policy p;
    p.maxPeers = 100;
    LoginThrottle throttle(p, [&t] { return t; });
    for (int i = 0; i < 1000; ++i, ++t)
        throttle.recordFailure(QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256));
    int kept = 0;
    for (int i = 0; i < 1000; ++i)
        kept += throttle.failures(QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256)) > 0;
    QVERIFY(kept <= 101);
    QCOMPARE(throttle.failures("10.1.3.231"), 1); // the newest stay
}

void LoginThrottleTest::connectionPasswordThroughTheTransport()
{
    LoginThrottle::Policy p;
    p.freeFailures = 15;
    p.firstDelayMs = 200;
    p.maxDelayMs = 1500;
    p.lockoutFailures = 1000;
    LoginThrottle::connections().setPolicy(p);

    RemoteServer server;
    server.setPassword(Password);
    QVERIFY(server.start(0, QHostAddress::LocalHost));

    qint64 ms = 0;
    for (int i = 1; i <= 19; ++i)
        QVERIFY(!hello("127.0.0.1", server.port(), QStringLiteral("guess%1").arg(i), ms));
    QCOMPARE(LoginThrottle::connections().failures("127.0.0.1"), 19);
    QVERIFY(!hello("127.0.0.1", server.port(), QStringLiteral("guess20"), ms));
    QVERIFY2(ms >= 1450, qPrintable(QString::number(ms)));

    // Another address logs in without waiting; so does the right password from the
    // guessing address itself, which clears its record.
    QVERIFY(hello("127.0.0.2", server.port(), Password, ms));
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    QVERIFY(hello("127.0.0.1", server.port(), Password, ms));
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    QCOMPARE(LoginThrottle::connections().failures("127.0.0.1"), 0);
    server.stop();
}

QTEST_GUILESS_MAIN(LoginThrottleTest)
#include "LoginThrottleTest.moc"
