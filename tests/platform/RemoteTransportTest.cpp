#include "platform/remote/FrameCodec.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "shared/ServerMethodsClient.h"

#include <QCborArray>
#include <QCborMap>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QWaitCondition>
#include <QtEndian>

#include <memory>
#include <stdexcept>

namespace {

const QString Password = QStringLiteral("test-pass-1");
const QString Host = QStringLiteral("127.0.0.1");
// Generous bounds so that a fault fails the test instead of hanging it; never asserted.
constexpr int WaitMs = 20000;

// Two handlers meet here; each waits until the other has arrived. If handlers were
// run one after another, the first would give up and report false.
class Barrier {
public:
    bool arriveAndWait()
    {
        QMutexLocker locker(&m_lock);
        ++m_arrived;
        m_cond.wakeAll();
        const QDeadlineTimer deadline(WaitMs);
        while (m_arrived < 2) {
            if (!m_cond.wait(&m_lock, deadline))
                return false;
        }
        return true;
    }

private:
    QMutex m_lock;
    QWaitCondition m_cond;
    int m_arrived = 0;
};

// A client that speaks the wire format by hand, to send what the real client never would.
class RawClient {
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(Host, port);
        return m_socket.waitForConnected(WaitMs);
    }

    void sendBytes(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(WaitMs)) {
        }
    }

    void send(const QCborValue &item) { sendBytes(FrameCodec::encode(item)); }

    bool hello(const QString &password)
    {
        send(QCborArray{QStringLiteral("hello"), 1, password});
        return readFrame() == QCborValue(QCborArray{QStringLiteral("hello"), 1});
    }

    QCborValue readFrame()
    {
        FrameCodec codec;
        QCborValue item;
        for (;;) {
            codec.feed(m_pending);
            m_pending.clear();
            if (codec.takeFrame(item) == FrameCodec::Status::Frame) {
                m_pending = m_socket.read(codec.bufferedBytes()); // nothing else is expected
                return item;
            }
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(WaitMs))
                return QCborValue(QCborValue::Invalid);
            m_pending = m_socket.readAll();
        }
    }

    // Everything the server sends until it closes; closed is false if it never did.
    QByteArray readUntilClosed(bool &closed)
    {
        QByteArray received = m_pending;
        const QDeadlineTimer deadline(WaitMs);
        while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            m_socket.waitForReadyRead(100);
            received += m_socket.readAll();
        }
        received += m_socket.readAll();
        closed = m_socket.state() != QAbstractSocket::ConnectedState;
        return received;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_pending;
};

QByteArray header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

QCborValue callFrame(qint64 id, const QString &method, const RemoteValue &varIn, const RemoteValue &varOut)
{
    return QCborArray{id, method, varIn.toCbor(), varOut.toCbor()};
}

} // namespace

class RemoteTransportTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedHelloClosesWithoutAnswer_data();
    void refusedHelloClosesWithoutAnswer();
    void rightPasswordIsAdmitted();
    void openReportsUnreachablePort();

    void echoRoundTripThroughProxy();
    void largeValuesRoundTrip();
    void proxySendsEveryMethodUnderItsName();
    void varOutComesBackWithFalseResult();

    void unknownMethodAnswersErrorAndKeepsServing();
    void malformedCallAnswersErrorAndKeepsServing_data();
    void malformedCallAnswersErrorAndKeepsServing();
    void throwingHandlerAnswersErrorAndOthersGoOn();
    void badFrameClosesOnlyThatConnection_data();
    void badFrameClosesOnlyThatConnection();
    void frameAtTheLimitIsServed();

    void clientsAreServedConcurrently();
    void callTimeoutGivesUpAndCloses();
    void callsFailFastAfterServerClosed();
    void stopWithClientsConnectedAndRestart();

private:
    std::unique_ptr<RemoteServer> startServer(qint64 maxFrameSize = 0);
    std::unique_ptr<RemoteConnection> connectClient();

    std::unique_ptr<RemoteServer> m_server;
    Barrier *m_barrier = nullptr;
    QSemaphore *m_release = nullptr;
    QStringList m_seenMethods;
    QMutex m_seenLock;
    RemoteValue m_seenVarIn;
    RemoteValue m_seenVarOut;
};

std::unique_ptr<RemoteServer> RemoteTransportTest::startServer(qint64 maxFrameSize)
{
    auto server = std::make_unique<RemoteServer>();
    server->setPassword(Password);
    if (maxFrameSize > 0)
        server->setMaxFrameSize(maxFrameSize);
    server->registerMethod(QStringLiteral("EchoString"), [](const RemoteValue &in, RemoteValue &out) {
        out = in.toText();
        return true;
    });
    server->registerMethod(QStringLiteral("ReverseString"), [](const RemoteValue &in, RemoteValue &out) {
        QString text = in.toText();
        std::reverse(text.begin(), text.end());
        out = text;
        return true;
    });
    server->registerMethod(QStringLiteral("echo"), [](const RemoteValue &in, RemoteValue &out) {
        out = in;
        return true;
    });
    server->registerMethod(QStringLiteral("smDlYz"), [this](const RemoteValue &in, RemoteValue &out) {
        const QMutexLocker locker(&m_seenLock);
        m_seenVarIn = in;
        m_seenVarOut = out;
        out.set(1, QStringLiteral("用户密码错误！"));
        return false;
    });
    server->registerMethod(QStringLiteral("boom"), [](const RemoteValue &, RemoteValue &) -> bool {
        throw std::runtime_error("处理出错 boom");
    });
    server->registerMethod(QStringLiteral("block"), [this](const RemoteValue &, RemoteValue &) {
        return m_release->tryAcquire(1, WaitMs);
    });
    if (!server->start(0))
        qWarning() << "server did not start:" << server->errorString();
    return server;
}

std::unique_ptr<RemoteConnection> RemoteTransportTest::connectClient()
{
    auto connection = std::make_unique<RemoteConnection>();
    QString error;
    if (!connection->open(Host, m_server->port(), Password, WaitMs, error))
        qWarning() << "client did not connect:" << error;
    return connection;
}

void RemoteTransportTest::init()
{
    m_barrier = new Barrier;
    m_release = new QSemaphore;
    m_seenMethods.clear();
    m_server = startServer();
    QVERIFY(m_server->isRunning());
    QVERIFY(m_server->port() != 0);
}

void RemoteTransportTest::cleanup()
{
    m_release->release(100);
    m_server.reset();
    delete m_barrier;
    delete m_release;
}

void RemoteTransportTest::refusedHelloClosesWithoutAnswer_data()
{
    QTest::addColumn<QCborValue>("hello");
    QTest::newRow("wrong password") << QCborValue(
        QCborArray{QStringLiteral("hello"), 1, QStringLiteral("73925846")});
    QTest::newRow("missing password") << QCborValue(QCborArray{QStringLiteral("hello"), 1});
    QTest::newRow("empty password") << QCborValue(QCborArray{QStringLiteral("hello"), 1, QString()});
    QTest::newRow("password as bytes")
        << QCborValue(QCborArray{QStringLiteral("hello"), 1, Password.toUtf8()});
    QTest::newRow("password prefix") << QCborValue(QCborArray{QStringLiteral("hello"), 1, Password.left(4)});
    QTest::newRow("other version") << QCborValue(QCborArray{QStringLiteral("hello"), 2, Password});
    QTest::newRow("call first") << callFrame(1, QStringLiteral("EchoString"), "x", RemoteValue());
    QTest::newRow("not an array") << QCborValue(QStringLiteral("hello"));
}

void RemoteTransportTest::refusedHelloClosesWithoutAnswer()
{
    QFETCH(QCborValue, hello);
    RawClient raw;
    QVERIFY(raw.connectTo(m_server->port()));
    raw.send(hello);
    bool closed = false;
    QCOMPARE(raw.readUntilClosed(closed), QByteArray());
    QVERIFY(closed);
    QCOMPARE(m_server->connectionCount(), 0);

    // It was the refusal that closed it: the service goes on admitting others.
    auto next = connectClient();
    QVERIFY(next->isOpen());
    QCOMPARE(m_server->connectionCount(), 1);
}

void RemoteTransportTest::rightPasswordIsAdmitted()
{
    RawClient raw;
    QVERIFY(raw.connectTo(m_server->port()));
    QVERIFY(raw.hello(Password));
    raw.send(callFrame(5, QStringLiteral("EchoString"), "好", RemoteValue()));
    QCOMPARE(raw.readFrame(), QCborValue(QCborArray{5, true, QStringLiteral("好")}));

    RemoteConnection refused;
    QString error;
    QVERIFY(!refused.open(Host, m_server->port(), QStringLiteral("wrong"), WaitMs, error));
    QCOMPARE(error, QStringLiteral("连接被服务器拒绝"));
    QVERIFY(!refused.isOpen());

    RemoteConnection admitted;
    QVERIFY2(admitted.open(Host, m_server->port(), Password, WaitMs, error), qPrintable(error));
    QVERIFY(admitted.isOpen());
    QCOMPARE(m_server->connectionCount(), 2);
}

void RemoteTransportTest::openReportsUnreachablePort()
{
    quint16 unused = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        unused = probe.serverPort();
    }
    RemoteConnection connection;
    QString error;
    QVERIFY(!connection.open(Host, unused, Password, WaitMs, error));
    QVERIFY(!error.isEmpty());
    QVERIFY(error != QStringLiteral("连接被服务器拒绝"));
    QVERIFY(!connection.isOpen());

    // A failed open leaves a connection that refuses calls instead of crashing.
    RemoteValue out;
    bool result = true;
    QVERIFY(!connection.call(QStringLiteral("EchoString"), "x", out, result, error));
    QVERIFY(!result);
    QVERIFY(!error.isEmpty());
}

void RemoteTransportTest::echoRoundTripThroughProxy()
{
    auto connection = connectClient();
    TServerMethods1Client proxy(connection.get());
    QCOMPARE(proxy.EchoString(QStringLiteral("送货单 abc")).value(), QStringLiteral("送货单 abc"));
    QCOMPARE(proxy.ReverseString(QStringLiteral("送货单")).value(), QStringLiteral("单货送"));
    QCOMPARE(proxy.EchoString(QString()).value(), QString());
}

void RemoteTransportTest::largeValuesRoundTrip()
{
    // Several megabytes cross in many TCP segments both ways.
    auto connection = connectClient();
    QByteArray blob(5 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < blob.size(); ++i)
        blob[i] = char(i * 7 + i / 251);
    const RemoteValue value =
        RemoteValue::array({blob, QString(300000, QChar(0x9001)), quint32(0xffffffffu)}, 1);
    RemoteValue out;
    bool result = false;
    QString error;
    QVERIFY2(connection->call(QStringLiteral("echo"), value, out, result, error), qPrintable(error));
    QVERIFY(result);
    QVERIFY(out == value);
}

void RemoteTransportTest::proxySendsEveryMethodUnderItsName()
{
    for (const QString &name : Wire::MethodNames()) {
        m_server->registerMethod(name, [this, name](const RemoteValue &in, RemoteValue &out) {
            const QMutexLocker locker(&m_seenLock);
            m_seenMethods << name;
            out = in.isEmpty() ? RemoteValue(name) : in;
            return true;
        });
    }
    auto connection = connectClient();
    TServerMethods1Client proxy(connection.get());
    RemoteValue out;
    QCOMPARE(proxy.EchoString(QStringLiteral("a")).value(), QStringLiteral("a"));
    QCOMPARE(proxy.ReverseString(QStringLiteral("b")).value(), QStringLiteral("b"));
    QVERIFY(proxy.Raw(Wire::Method::smGetZtLst, RemoteValue(), out));
    QCOMPARE(out.toText(), QStringLiteral("smGetZtLst")); // sent without VarIn
    for (int m = int(Wire::Method::smGetCmd); m < Wire::MethodCount; ++m) {
        const RemoteValue in = RemoteValue::array({qint32(m_seenMethods.size())});
        QVERIFY(proxy.Raw(Wire::Method(m), in, out));
        QVERIFY(out == in);
    }
    QCOMPARE(m_seenMethods, Wire::MethodNames());
}

void RemoteTransportTest::varOutComesBackWithFalseResult()
{
    auto connection = connectClient();
    TServerMethods1Client proxy(connection.get());
    const RemoteValue user = RemoteValue::array({"张三", "d41d8cd98f00b204e9800998ecf8427e", ""});
    RemoteValue varOut = RemoteValue::array({"", "", user});
    QVERIFY(!proxy.Raw(Wire::Method::smDlYz, RemoteValue("zt1"), varOut));
    const QMutexLocker locker(&m_seenLock);
    // VarOut went to the server as an in-out value and came back as the server left it.
    QVERIFY(m_seenVarIn == RemoteValue("zt1"));
    QVERIFY(m_seenVarOut == RemoteValue::array({"", "", user}));
    QVERIFY(varOut == RemoteValue::array({"", "用户密码错误！", user}));
}

void RemoteTransportTest::unknownMethodAnswersErrorAndKeepsServing()
{
    auto connection = connectClient();
    RemoteValue out = "unchanged";
    bool result = true;
    QString error;
    QVERIFY(!connection->call(QStringLiteral("smNoSuch"), RemoteValue(), out, result, error));
    QVERIFY(!result);
    QVERIFY2(error.contains(QStringLiteral("smNoSuch")), qPrintable(error));
    QVERIFY(out == RemoteValue("unchanged"));
    QVERIFY(connection->isOpen());

    TServerMethods1Client proxy(connection.get());
    QCOMPARE(proxy.EchoString(QStringLiteral("still")).value(), QStringLiteral("still"));
    m_server->registerMethod(QStringLiteral("smExit"), {}); // an empty handler counts as unknown
    const auto unknown = proxy.Call<Wire::Method::smExit>({"id"});
    QVERIFY(!unknown.ok());
    QCOMPARE(unknown.failure().kind, Failure::Kind::Transport);
    QVERIFY2(unknown.error().contains(QStringLiteral("smExit")), qPrintable(unknown.error()));
    QCOMPARE(proxy.EchoString(QStringLiteral("again")).value(), QStringLiteral("again"));
}

void RemoteTransportTest::malformedCallAnswersErrorAndKeepsServing_data()
{
    QTest::addColumn<QCborValue>("call");
    QTest::addColumn<QCborValue>("answerId");
    QTest::newRow("not an array") << QCborValue(42) << QCborValue(nullptr);
    QTest::newRow("empty array") << QCborValue(QCborArray{}) << QCborValue(nullptr);
    QTest::newRow("three elements") << QCborValue(QCborArray{3, QStringLiteral("echo"), 1}) << QCborValue(3);
    QTest::newRow("five elements") << QCborValue(QCborArray{4, QStringLiteral("echo"), 1, 2, 3})
                                   << QCborValue(4);
    QTest::newRow("text call id") << QCborValue(QCborArray{QStringLiteral("x"), QStringLiteral("echo"), 1, 2})
                                  << QCborValue(QStringLiteral("x"));
    QTest::newRow("name not text") << QCborValue(QCborArray{6, 17, 1, 2}) << QCborValue(6);
    QTest::newRow("VarIn a map") << QCborValue(
                                        QCborArray{7, QStringLiteral("echo"), QCborMap{{1, 2}}, nullptr})
                                 << QCborValue(7);
    QTest::newRow("VarOut a float") << QCborValue(QCborArray{8, QStringLiteral("echo"), 1, 2.5})
                                    << QCborValue(8);
    QTest::newRow("VarIn beyond int32")
        << QCborValue(QCborArray{9, QStringLiteral("echo"), qint64(1) << 40, nullptr}) << QCborValue(9);
}

void RemoteTransportTest::malformedCallAnswersErrorAndKeepsServing()
{
    QFETCH(QCborValue, call);
    QFETCH(QCborValue, answerId);
    RawClient raw;
    QVERIFY(raw.connectTo(m_server->port()));
    QVERIFY(raw.hello(Password));
    raw.send(call);
    const QCborArray answer = raw.readFrame().toArray();
    QCOMPARE(answer.size(), 3);
    QCOMPARE(answer.at(0), answerId);
    QCOMPARE(answer.at(1), QCborValue(QStringLiteral("error")));
    QVERIFY(!answer.at(2).toString().isEmpty());

    raw.send(callFrame(10, QStringLiteral("echo"), qint32(1), RemoteValue()));
    QCOMPARE(raw.readFrame(), QCborValue(QCborArray{10, true, 1}));
}

void RemoteTransportTest::throwingHandlerAnswersErrorAndOthersGoOn()
{
    auto first = connectClient();
    auto second = connectClient();
    RemoteValue out;
    bool result = true;
    QString error;
    QVERIFY(!first->call(QStringLiteral("boom"), RemoteValue(), out, result, error));
    QVERIFY2(error.contains(QStringLiteral("处理出错 boom")), qPrintable(error));

    TServerMethods1Client firstProxy(first.get());
    TServerMethods1Client secondProxy(second.get());
    QCOMPARE(firstProxy.EchoString(QStringLiteral("1")).value(), QStringLiteral("1"));
    QCOMPARE(secondProxy.EchoString(QStringLiteral("2")).value(), QStringLiteral("2"));
}

void RemoteTransportTest::badFrameClosesOnlyThatConnection_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not CBOR") << qint64(0) << FrameCodec::encodePayload(QByteArray("\xff\xfe\xfd", 3));
    QTest::newRow("empty frame") << qint64(0) << header(0);
    QTest::newRow("truncated item") << qint64(0) << FrameCodec::encodePayload(QByteArray("\x84\x01", 2));
    QTest::newRow("trailing bytes") << qint64(0)
                                    << FrameCodec::encodePayload(callFrame(1, "echo", 1, {}).toCbor() +
                                                                 QByteArray(1, '\0'));
    QTest::newRow("above set limit, header only") << qint64(4096) << header(4097);
    QTest::newRow("above set limit, with body")
        << qint64(4096) << FrameCodec::encode(callFrame(1, "echo", QByteArray(5000, 'x'), {}));
    QTest::newRow("above default limit") << qint64(0) << header(quint32(FrameCodec::DefaultMaxFrameSize + 1));
    QTest::newRow("largest header") << qint64(0) << header(0xffffffffu);
}

void RemoteTransportTest::badFrameClosesOnlyThatConnection()
{
    QFETCH(qint64, limit);
    QFETCH(QByteArray, bytes);
    if (limit > 0) {
        m_server.reset();
        m_server = startServer(limit);
    }
    auto bystander = connectClient();
    TServerMethods1Client proxy(bystander.get());
    QCOMPARE(proxy.EchoString(QStringLiteral("before")).value(), QStringLiteral("before"));

    RawClient raw;
    QVERIFY(raw.connectTo(m_server->port()));
    QVERIFY(raw.hello(Password));
    raw.sendBytes(bytes);
    bool closed = false;
    QCOMPARE(raw.readUntilClosed(closed), QByteArray());
    QVERIFY(closed);

    QCOMPARE(proxy.EchoString(QStringLiteral("after")).value(), QStringLiteral("after"));
    auto newcomer = connectClient();
    QVERIFY(newcomer->isOpen());
}

void RemoteTransportTest::frameAtTheLimitIsServed()
{
    constexpr qint64 limit = 4096;
    m_server.reset();
    m_server = startServer(limit);

    // Pad the text until the call's CBOR is exactly at the limit.
    QByteArray text(limit - 40, 'a');
    qint64 size = callFrame(1, "echo", text, {}).toCbor().size();
    text.append(QByteArray(limit - size, 'a'));
    const QCborValue call = callFrame(1, "echo", text, {});
    QCOMPARE(call.toCbor().size(), limit);

    RawClient raw;
    QVERIFY(raw.connectTo(m_server->port()));
    QVERIFY(raw.hello(Password));
    raw.send(call);
    QCOMPARE(raw.readFrame(), QCborValue(QCborArray{1, true, QByteArray(text)}));

    // An answer above the limit is replaced by an error answer; the connection stays.
    auto connection = connectClient();
    RemoteValue out;
    bool result = false;
    QString error;
    const RemoteValue big = RemoteValue::array({QByteArray(limit / 2, 'b'), QByteArray(limit / 2, 'c')});
    m_server->registerMethod(QStringLiteral("grow"), [big](const RemoteValue &, RemoteValue &o) {
        o = RemoteValue::array({big, big});
        return true;
    });
    QVERIFY(!connection->call(QStringLiteral("grow"), RemoteValue(), out, result, error));
    QVERIFY(!error.isEmpty());
    QVERIFY(connection->call(QStringLiteral("echo"), qint32(3), out, result, error));
    QVERIFY(out == RemoteValue(qint32(3)));
}

void RemoteTransportTest::clientsAreServedConcurrently()
{
    QThread *handlerThreads[2] = {};
    m_server->registerMethod(QStringLiteral("meet"),
                             [this, &handlerThreads](const RemoteValue &in, RemoteValue &out) {
                                 {
                                     const QMutexLocker locker(&m_seenLock);
                                     handlerThreads[in.toInt() & 1] = QThread::currentThread();
                                 }
                                 out = m_barrier->arriveAndWait();
                                 return true;
                             });

    bool met[2] = {false, false};
    QString errors[2];
    QList<QThread *> clients;
    for (int i = 0; i < 2; ++i) {
        clients << QThread::create([this, i, &met, &errors] {
            RemoteConnection connection;
            if (!connection.open(Host, m_server->port(), Password, WaitMs, errors[i]))
                return;
            RemoteValue out;
            bool result = false;
            if (connection.call(QStringLiteral("meet"), qint32(i), out, result, errors[i]))
                met[i] = result && out.toBool();
        });
        clients.last()->start();
    }
    for (QThread *client : clients) {
        QVERIFY(client->wait(2 * WaitMs));
        delete client;
    }
    QVERIFY2(met[0] && met[1], qPrintable(errors[0] + errors[1]));
    const QMutexLocker locker(&m_seenLock);
    QVERIFY(handlerThreads[0] != handlerThreads[1]);
    QVERIFY(handlerThreads[0] != QThread::currentThread());
}

void RemoteTransportTest::callTimeoutGivesUpAndCloses()
{
    auto connection = connectClient();
    QCOMPARE(connection->callTimeout(), RemoteConnection::DefaultCallTimeoutMs);
    connection->setCallTimeout(200);
    RemoteValue out;
    bool result = true;
    QString error;
    QVERIFY(!connection->call(QStringLiteral("block"), RemoteValue(), out, result, error));
    QCOMPARE(error, QStringLiteral("等待服务器应答超时"));
    QVERIFY(!connection->isOpen());
    // A late answer must never be taken for the next call's: the connection is gone.
    QVERIFY(!connection->call(QStringLiteral("echo"), qint32(1), out, result, error));
    m_release->release();

    QVERIFY(connection->open(Host, m_server->port(), Password, WaitMs, error));
    QVERIFY(connection->call(QStringLiteral("echo"), qint32(2), out, result, error));
    QVERIFY(out == RemoteValue(qint32(2)));
}

void RemoteTransportTest::callsFailFastAfterServerClosed()
{
    auto connection = connectClient();
    connection->setCallTimeout(3 * WaitMs); // a timeout would show in the error text
    TServerMethods1Client proxy(connection.get());
    QCOMPARE(proxy.EchoString(QStringLiteral("x")).value(), QStringLiteral("x"));

    m_server->stop();
    RemoteValue out;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        QVERIFY(!proxy.Raw(Wire::Method::smGetZtLst, RemoteValue(), out, &error));
        QVERIFY2(error.contains(QStringLiteral("连接已断开")), qPrintable(error));
    }
    QVERIFY(!connection->isOpen());
}

void RemoteTransportTest::stopWithClientsConnectedAndRestart()
{
    int reported = -1;
    connect(m_server.get(), &RemoteServer::connectionCountChanged, this,
            [&reported](int n) { reported = n; });
    auto idle = connectClient();
    auto other = connectClient();
    QCOMPARE(m_server->connectionCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(reported, 2, WaitMs); // delivered on this thread

    m_server->stop();
    QVERIFY(!m_server->isRunning());
    QCOMPARE(m_server->connectionCount(), 0);
    m_server->stop(); // twice is harmless
    QTRY_COMPARE_WITH_TIMEOUT(reported, 0, WaitMs);

    RemoteValue out;
    bool result = false;
    QString error;
    QVERIFY(!idle->call(QStringLiteral("echo"), qint32(1), out, result, error));
    QVERIFY(!error.isEmpty());

    QVERIFY(m_server->start(0));
    auto fresh = connectClient();
    QVERIFY(fresh->call(QStringLiteral("echo"), qint32(4), out, result, error));
    QVERIFY(out == RemoteValue(qint32(4)));
    fresh.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 0, WaitMs);
}

QTEST_GUILESS_MAIN(RemoteTransportTest)
#include "RemoteTransportTest.moc"
