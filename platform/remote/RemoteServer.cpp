#include "platform/remote/RemoteServer.h"

#include "platform/remote/FrameCodec.h"
#include "platform/remote/FrameSocket.h"
#include "platform/remote/RemoteServerConnection.h"

#include <QLoggingCategory>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <functional>
#include <limits>

Q_LOGGING_CATEGORY(lcRemoteServer, "pellomar.remote.server")

namespace {

// Hands each accepted descriptor on instead of wrapping it in a socket of the
// listening thread; the connection thread builds its own socket.
class AcceptingServer : public QTcpServer {
public:
    explicit AcceptingServer(std::function<void(qintptr)> onAccept) : m_onAccept(std::move(onAccept)) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_onAccept(descriptor); }

private:
    std::function<void(qintptr)> m_onAccept;
};

} // namespace

RemoteServer::RemoteServer(QObject *parent) : QObject(parent), m_maxFrameSize(FrameCodec::DefaultMaxFrameSize)
{
}

RemoteServer::~RemoteServer()
{
    stop();
}

void RemoteServer::setPassword(const QString &password)
{
    const QMutexLocker locker(&m_settingsLock);
    m_password = password;
}

void RemoteServer::setMaxFrameSize(qint64 bytes)
{
    const QMutexLocker locker(&m_settingsLock);
    m_maxFrameSize = qBound<qint64>(16, bytes, std::numeric_limits<quint32>::max());
}

qint64 RemoteServer::maxFrameSize() const
{
    const QMutexLocker locker(&m_settingsLock);
    return m_maxFrameSize;
}

void RemoteServer::setHelloTimeout(int ms)
{
    const QMutexLocker locker(&m_settingsLock);
    m_helloTimeoutMs = ms;
}

void RemoteServer::registerMethod(const QString &name, Handler handler)
{
    m_dispatcher.registerMethod(name, std::move(handler));
}

bool RemoteServer::hasMethod(const QString &name) const
{
    return m_dispatcher.hasMethod(name);
}

QStringList RemoteServer::methodNames() const
{
    return m_dispatcher.methodNames();
}

bool RemoteServer::start(quint16 port, const QHostAddress &address)
{
    stop();
    m_stop = false;
    m_error.clear();

    QSemaphore ready;
    bool listening = false;
    quint16 bound = 0;
    QString error;
    m_listener = QThread::create([this, port, address, &ready, &listening, &bound, &error] {
        AcceptingServer server([this](qintptr descriptor) { accept(descriptor); });
        const bool ok = server.listen(address, port);
        // The variables shared with start() are gone once it has been released.
        listening = ok;
        bound = server.serverPort();
        error = server.errorString();
        ready.release();
        if (!ok)
            return;
        while (!m_stop.load()) {
            server.waitForNewConnection(FrameSocket::SliceMs);
            reapFinished();
        }
        server.close();
    });
    m_listener->setObjectName(QStringLiteral("remote-listener"));
    m_listener->start();
    ready.acquire();

    if (!listening) {
        m_listener->wait();
        delete m_listener;
        m_listener = nullptr;
        m_error = error;
        qCWarning(lcRemoteServer) << "cannot listen on port" << port << ":" << error;
        return false;
    }
    m_port = bound;
    qCInfo(lcRemoteServer) << "listening on port" << bound;
    return true;
}

void RemoteServer::stop()
{
    m_stop = true;
    if (m_listener) {
        m_listener->wait();
        delete m_listener;
        m_listener = nullptr;
        qCInfo(lcRemoteServer) << "stopped listening on port" << m_port;
    }
    std::vector<QThread *> connections;
    {
        const QMutexLocker locker(&m_connectionsLock);
        connections.swap(m_connections);
    }
    for (QThread *thread : connections) {
        thread->wait();
        delete thread;
    }
    m_port = 0;
}

bool RemoteServer::isRunning() const
{
    return m_listener != nullptr;
}

quint16 RemoteServer::port() const
{
    return m_port;
}

QString RemoteServer::errorString() const
{
    return m_error;
}

int RemoteServer::connectionCount() const
{
    return m_admittedCount.load();
}

void RemoteServer::accept(qintptr descriptor)
{
    RemoteServerConnection::Settings settings;
    {
        const QMutexLocker locker(&m_settingsLock);
        settings.password = m_password;
        settings.maxFrameSize = m_maxFrameSize;
        settings.helloTimeoutMs = m_helloTimeoutMs;
    }
    settings.writeTimeoutMs = DefaultWriteTimeoutMs;
    settings.keepAliveIdleMs = KeepAliveIdleMs;
    settings.keepAliveIntervalMs = KeepAliveIntervalMs;

    QThread *thread = QThread::create([this, descriptor, settings] {
        RemoteServerConnection connection(descriptor, settings, m_dispatcher, m_stop,
                                          [this](int delta) { admitted(delta); });
        connection.run();
    });
    thread->setObjectName(QStringLiteral("remote-connection"));
    {
        const QMutexLocker locker(&m_connectionsLock);
        m_connections.push_back(thread);
    }
    thread->start();
}

void RemoteServer::reapFinished()
{
    std::vector<QThread *> finished;
    {
        const QMutexLocker locker(&m_connectionsLock);
        const auto done = std::stable_partition(m_connections.begin(), m_connections.end(),
                                                [](QThread *t) { return !t->isFinished(); });
        finished.assign(done, m_connections.end());
        m_connections.erase(done, m_connections.end());
    }
    for (QThread *thread : finished) {
        thread->wait();
        delete thread;
    }
}

void RemoteServer::admitted(int delta)
{
    const int count = m_admittedCount.fetch_add(delta) + delta;
    emit connectionCountChanged(count);
}
