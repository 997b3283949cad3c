// Admission limits and the event-driven serving of the remote-method service: floods of
// bare connections, oversized hellos, silent peers, many idle connections, lanes.
#include "platform/remote/FrameCodec.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

const QString Password = QStringLiteral("limits-pass");
const QString Host = QStringLiteral("127.0.0.1");
constexpr int WaitMs = 20000;

int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

// Sets the soft descriptor limit for the test's lifetime and puts the old one back.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = soft;
        m_ok = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

// A second process that opens `count` bare TCP connections and holds them until killed.
// Its own descriptors do not count against the server's limit. Only system calls run
// in the child: the parent has threads.
class Flood {
public:
    Flood(quint16 port, int count)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            int opened = 0;
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                    ++opened;
            }
            const char done = opened == count ? 'y' : 'n';
            [[maybe_unused]] const ssize_t w = ::write(ready[1], &done, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char done = 0;
        m_connected = ::read(ready[0], &done, 1) == 1 && done == 'y';
        ::close(ready[0]);
    }
    ~Flood()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool connected() const { return m_pid > 0 && m_connected; }

private:
    pid_t m_pid = -1;
    bool m_connected = false;
};

bool echo(RemoteConnection &connection, qint32 value)
{
    RemoteValue out;
    bool result = false;
    QString error;
    return connection.call(QStringLiteral("echo"), value, out, result, error) && result &&
           out == RemoteValue(value);
}

QByteArray header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

// Waits until the server has closed the socket; false if it stays open.
bool closedByServer(QTcpSocket &socket, int withinMs)
{
    const QDeadlineTimer deadline(withinMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(50);
        socket.readAll();
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

} // namespace

class RemoteServerLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void floodIsRefusedBeyondTheCapAndServingGoesOn_data();
    void floodIsRefusedBeyondTheCapAndServingGoesOn();
    void oversizedHelloIsRefusedBeforeItsBody_data();
    void oversizedHelloIsRefusedBeforeItsBody();
    void silentPeerIsClosedAfterHelloTimeout();
    void idleConnectionsCostNoThreads();
    void pipelinedCallsAreAnsweredInOrder();
    void quickCallsDoNotWaitBehindBusyWorkers();
    void deferredCallIsAnsweredFromAnotherThread();

private:
    std::unique_ptr<RemoteServer> startServer(const RemoteServerLimits &limits);
    QSemaphore m_release;
};

std::unique_ptr<RemoteServer> RemoteServerLimitsTest::startServer(const RemoteServerLimits &limits)
{
    auto server = std::make_unique<RemoteServer>();
    server->setPassword(Password);
    server->setLimits(limits);
    server->registerMethod(QStringLiteral("echo"), [](const RemoteValue &in, RemoteValue &out) {
        out = in;
        return true;
    });
    server->registerMethod(
        QStringLiteral("ping"),
        [](const RemoteValue &, RemoteValue &out) {
            out = QStringLiteral("pong");
            return true;
        },
        RemoteServer::Lane::Inline);
    server->registerMethod(QStringLiteral("block"), [this](const RemoteValue &, RemoteValue &) {
        return m_release.tryAcquire(1, WaitMs);
    });
    if (!server->start(0, QHostAddress::LocalHost))
        qWarning() << "server did not start:" << server->errorString();
    return server;
}

void RemoteServerLimitsTest::floodIsRefusedBeyondTheCapAndServingGoesOn_data()
{
    QTest::addColumn<int>("maxConnections");
    QTest::addColumn<int>("flood");
    // The setting bounds the connections.
    QTest::newRow("cap 500, 600 bare connections") << 500 << 600;
    // A setting above the descriptor limit is bounded by the limit instead.
    QTest::newRow("cap above the descriptor limit, 1100 bare connections") << 100000 << 1100;
}

void RemoteServerLimitsTest::floodIsRefusedBeyondTheCapAndServingGoesOn()
{
    QFETCH(int, maxConnections);
    QFETCH(int, flood);
    const DescriptorLimit limit(1024);
    QVERIFY(limit.ok());

    RemoteServerLimits limits;
    limits.maxConnections = maxConnections;
    limits.helloTimeoutMs = 1500;
    auto server = startServer(limits);
    QVERIFY(server->isRunning());
    QVERIFY(server->effectiveMaxConnections() <= qMin(maxConnections, 1024));

    RemoteConnection loggedIn;
    QString error;
    QVERIFY2(loggedIn.open(Host, server->port(), Password, WaitMs, error), qPrintable(error));

    {
        const Flood bare(server->port(), flood);
        QVERIFY(bare.connected());
        QTRY_VERIFY_WITH_TIMEOUT(server->openCount() + server->refusedCount() >= flood + 1, WaitMs);
        QVERIFY(server->openCount() <= server->effectiveMaxConnections());
        QVERIFY(server->refusedCount() >= flood + 1 - server->effectiveMaxConnections());
        QVERIFY(server->isRunning());
        // The client that was in before the flood is still served.
        QVERIFY(echo(loggedIn, 7));

        // The bare connections never say hello and go when their time is up; then a new
        // client gets in again while the flood process still holds its sockets.
        QTRY_VERIFY_WITH_TIMEOUT(server->openCount() == 1, WaitMs);
        RemoteConnection newcomer;
        QVERIFY2(newcomer.open(Host, server->port(), Password, WaitMs, error), qPrintable(error));
        QVERIFY(echo(newcomer, 8));
    }
    QVERIFY(echo(loggedIn, 9));
}

void RemoteServerLimitsTest::oversizedHelloIsRefusedBeforeItsBody_data()
{
    QTest::addColumn<quint32>("announced");
    QTest::newRow("64 MiB") << quint32(64 * 1024 * 1024);
    QTest::newRow("one byte above the hello limit") << quint32(4097);
}

void RemoteServerLimitsTest::oversizedHelloIsRefusedBeforeItsBody()
{
    QFETCH(quint32, announced);
    auto server = startServer(RemoteServerLimits());
    QTcpSocket socket;
    socket.connectToHost(Host, server->port());
    QVERIFY(socket.waitForConnected(WaitMs));
    // Only the header and a few bytes go out: the server must not wait for the body.
    socket.write(header(announced) + QByteArray(16, 'x'));
    socket.waitForBytesWritten(WaitMs);
    QVERIFY(closedByServer(socket, 5000));
    QTRY_COMPARE_WITH_TIMEOUT(server->openCount(), 0, WaitMs);

    // A hello within the limit is served as before.
    RemoteConnection client;
    QString error;
    QVERIFY2(client.open(Host, server->port(), Password, WaitMs, error), qPrintable(error));
    QVERIFY(echo(client, 1));
}

void RemoteServerLimitsTest::silentPeerIsClosedAfterHelloTimeout()
{
    RemoteServerLimits limits;
    limits.helloTimeoutMs = 300;
    auto server = startServer(limits);
    QTcpSocket silent;
    silent.connectToHost(Host, server->port());
    QVERIFY(silent.waitForConnected(WaitMs));
    QElapsedTimer waited;
    waited.start();
    QVERIFY(closedByServer(silent, 5000));
    QVERIFY(waited.elapsed() >= 250);
    QCOMPARE(server->connectionCount(), 0);
}

void RemoteServerLimitsTest::idleConnectionsCostNoThreads()
{
    auto server = startServer(RemoteServerLimits());
    const int before = threadCount();
    std::vector<std::unique_ptr<RemoteConnection>> clients;
    for (int i = 0; i < 300; ++i) {
        auto client = std::make_unique<RemoteConnection>();
        QString error;
        QVERIFY2(client->open(Host, server->port(), Password, WaitMs, error), qPrintable(error));
        clients.push_back(std::move(client));
    }
    QCOMPARE(server->connectionCount(), 300);
    QVERIFY(echo(*clients.back(), 3));
    QVERIFY2(threadCount() <= before + 2,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(threadCount())));
    clients.clear();
    QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 0, WaitMs);
}

void RemoteServerLimitsTest::pipelinedCallsAreAnsweredInOrder()
{
    auto server = startServer(RemoteServerLimits());
    QTcpSocket socket;
    socket.connectToHost(Host, server->port());
    QVERIFY(socket.waitForConnected(WaitMs));
    // Hello and three calls in one write: one call at a time, answers in order.
    QByteArray bytes = FrameCodec::encode(QCborArray{QStringLiteral("hello"), 1, Password});
    for (int id = 1; id <= 3; ++id)
        bytes += FrameCodec::encode(QCborArray{id, QStringLiteral("echo"), id * 10, nullptr});
    socket.write(bytes);
    FrameCodec codec;
    QList<QCborValue> frames;
    const QDeadlineTimer deadline(WaitMs);
    while (frames.size() < 4 && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        codec.feed(socket.readAll());
        QCborValue item;
        while (codec.takeFrame(item) == FrameCodec::Status::Frame)
            frames.append(item);
    }
    QCOMPARE(frames.size(), 4);
    QCOMPARE(frames[0], QCborValue(QCborArray{QStringLiteral("hello"), 1}));
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(frames[id], QCborValue(QCborArray{id, true, id * 10}));
}

void RemoteServerLimitsTest::quickCallsDoNotWaitBehindBusyWorkers()
{
    RemoteServerLimits limits;
    limits.workerThreads = 1;
    auto server = startServer(limits);
    std::thread blocker([&] {
        RemoteConnection client;
        QString error;
        if (!client.open(Host, server->port(), Password, WaitMs, error))
            return;
        RemoteValue out;
        bool result = false;
        client.call(QStringLiteral("block"), RemoteValue(), out, result, error);
    });
    QThread::msleep(200); // the only worker is now held

    RemoteConnection client;
    QString error;
    QVERIFY2(client.open(Host, server->port(), Password, WaitMs, error), qPrintable(error));
    client.setCallTimeout(3000);
    RemoteValue out;
    bool result = false;
    QVERIFY2(client.call(QStringLiteral("ping"), RemoteValue(), out, result, error), qPrintable(error));
    QCOMPARE(out.toText(), QStringLiteral("pong"));
    m_release.release();
    blocker.join();
    // And the worker lane serves again.
    QVERIFY(echo(client, 5));
}

void RemoteServerLimitsTest::deferredCallIsAnsweredFromAnotherThread()
{
    auto server = startServer(RemoteServerLimits());
    std::vector<std::thread> answering;
    server->registerDeferredMethod(
        QStringLiteral("later"),
        [&answering](const RemoteValue &in, const RemoteValue &, RemoteServer::Reply reply) {
            answering.emplace_back([in, reply] {
                QThread::msleep(100);
                reply(true, in.toInt() + 1);
                reply(false, 0); // a second answer is ignored
            });
        });
    RemoteConnection client;
    QString error;
    QVERIFY2(client.open(Host, server->port(), Password, WaitMs, error), qPrintable(error));
    for (int i = 0; i < 3; ++i) {
        RemoteValue out;
        bool result = false;
        QVERIFY2(client.call(QStringLiteral("later"), qint32(i), out, result, error), qPrintable(error));
        QVERIFY(result);
        QCOMPARE(out.toInt(), i + 1);
    }
    QVERIFY(echo(client, 2));
    for (auto &t : answering)
        t.join();
}

QTEST_GUILESS_MAIN(RemoteServerLimitsTest)
#include "RemoteServerLimitsTest.moc"
