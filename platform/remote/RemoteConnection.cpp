#include "platform/remote/RemoteConnection.h"

#include "platform/remote/FrameSocket.h"
#include "platform/remote/NetErrorText.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

QString closedText(const QTcpSocket &socket)
{
    const QString reason = socket.errorString();
    return reason.isEmpty() ? QStringLiteral("与服务器的连接已断开")
                            : QStringLiteral("与服务器的连接已断开：%1").arg(reason);
}

QString transportText(FrameSocket::Result r, const QTcpSocket &socket)
{
    switch (r) {
    case FrameSocket::Result::Timeout:
        return QStringLiteral("等待服务器应答超时");
    case FrameSocket::Result::TooLarge:
        return QStringLiteral("数据超过传输上限");
    case FrameSocket::Result::BadCbor:
        return QStringLiteral("服务器应答格式错误");
    case FrameSocket::Result::Ok:
    case FrameSocket::Result::Closed:
    case FrameSocket::Result::Stopped:
        break;
    }
    return closedText(socket);
}

} // namespace

RemoteConnection::RemoteConnection() : m_maxFrameSize(FrameCodec::DefaultMaxFrameSize)
{
}

RemoteConnection::~RemoteConnection()
{
    close();
}

RemoteConnection::RemoteConnection(RemoteConnection &&other) noexcept : m_maxFrameSize(other.m_maxFrameSize)
{
    *this = std::move(other);
}

RemoteConnection &RemoteConnection::operator=(RemoteConnection &&other) noexcept
{
    if (this == &other)
        return *this;
    close();
    // The frame reader refers to the socket object, which moves along unchanged.
    m_socket = std::move(other.m_socket);
    m_io = std::move(other.m_io);
    m_host = std::move(other.m_host);
    m_errorDetail = std::move(other.m_errorDetail);
    m_port = other.m_port;
    m_nextCallId = other.m_nextCallId;
    m_callTimeoutMs = other.m_callTimeoutMs;
    m_maxFrameSize = other.m_maxFrameSize;
    return *this;
}

void RemoteConnection::moveToThread(QThread *thread)
{
    if (m_socket && m_socket->thread() == QThread::currentThread())
        m_socket->moveToThread(thread);
}

bool RemoteConnection::fail(const QString &error, const QString &detail, QString &errorOut)
{
    errorOut = error;
    m_errorDetail = detail;
    close();
    return false;
}

bool RemoteConnection::waitForConnected(const QDeadlineTimer &deadline, const std::atomic_bool *stop,
                                        QString &error)
{
    const auto failed = [this, &error] {
        error = NetErrorText::ForSocketError(m_socket->error());
        m_errorDetail = m_socket->errorString();
        return false;
    };
    if (!stop) {
        if (!m_socket->waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            return failed();
        return true;
    }
    // The socket's own wait cannot be cut short: follow its signals in a local loop
    // that looks at the stop flag every slice.
    QEventLoop loop;
    QTimer slice;
    slice.setInterval(FrameSocket::SliceMs);
    QObject::connect(&slice, &QTimer::timeout, &loop, [&] {
        if (stop->load() || deadline.hasExpired())
            loop.quit();
    });
    QObject::connect(m_socket.get(), &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(m_socket.get(), &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    slice.start();
    if (m_socket->state() != QAbstractSocket::ConnectedState &&
        m_socket->state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    QObject::disconnect(m_socket.get(), nullptr, &loop, nullptr);
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return true;
    if (stop->load()) {
        error = QStringLiteral("已取消连接");
        m_errorDetail = error;
        return false;
    }
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        error = NetErrorText::ForSocketError(QAbstractSocket::SocketTimeoutError);
        m_errorDetail = QStringLiteral("no connection within the time limit");
        return false;
    }
    return failed();
}

bool RemoteConnection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RemoteConnection::close()
{
    m_io.reset();
    if (!m_socket)
        return;
    QThread *owner = m_socket->thread();
    if (owner != QThread::currentThread() && owner && owner->isRunning()) {
        // Its socket notifiers belong to the opening thread; let that thread free it.
        m_socket.release()->deleteLater();
        return;
    }
    m_socket->abort();
    m_socket.reset();
}

void RemoteConnection::drop()
{
    if (m_socket && m_socket->thread() == QThread::currentThread())
        m_socket->abort();
}

bool RemoteConnection::open(const QString &host, quint16 port, const QString &password, int timeoutMs,
                            QString &error, const std::atomic_bool *stop)
{
    close();
    m_host = host;
    m_port = port;
    m_errorDetail.clear();
    const QDeadlineTimer deadline(timeoutMs < 0 ? DefaultOpenTimeoutMs : timeoutMs);

    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(host, port);
    QString reason;
    if (!waitForConnected(deadline, stop, reason))
        return fail(reason, m_errorDetail, error);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A server that vanished without closing is found by keep-alive, not only by timeout.
    enableKeepAlive(m_socket->socketDescriptor(), FrameSocket::KeepAliveIdleMs,
                    FrameSocket::KeepAliveIntervalMs);
    m_io = std::make_unique<FrameSocket>(*m_socket, m_maxFrameSize);

    FrameSocket::Result r =
        m_io->write(QCborArray{QStringLiteral("hello"), 1, password}, int(deadline.remainingTime()), stop);
    QCborValue answer;
    if (r == FrameSocket::Result::Ok)
        r = m_io->read(answer, int(deadline.remainingTime()), stop);
    switch (r) {
    case FrameSocket::Result::Ok:
        break;
    case FrameSocket::Result::Closed:
        return fail(QStringLiteral("连接被服务器拒绝"), m_socket->errorString(), error);
    case FrameSocket::Result::Stopped:
        return fail(QStringLiteral("已取消连接"), QStringLiteral("cancelled"), error);
    case FrameSocket::Result::Timeout:
        return fail(QStringLiteral("服务器没有应答（可能不是本系统的服务端）"),
                    QStringLiteral("no hello answer within the time limit"), error);
    case FrameSocket::Result::TooLarge:
    case FrameSocket::Result::BadCbor:
        return fail(QStringLiteral("服务器应答格式错误"), transportText(r, *m_socket), error);
    }
    const QCborArray hello = answer.toArray();
    if (!answer.isArray() || hello.size() != 2 || hello.at(0).toString() != QLatin1String("hello") ||
        hello.at(1).toInteger(-1) != 1)
        return fail(QStringLiteral("服务器应答格式错误"), answer.toDiagnosticNotation(), error);
    return true;
}

qintptr RemoteConnection::socketDescriptor() const
{
    return m_socket ? m_socket->socketDescriptor() : -1;
}

bool RemoteConnection::call(const QString &method, const RemoteValue &varIn, RemoteValue &varOut,
                            bool &result, QString &error)
{
    result = false;
    if (!m_socket || !m_io) {
        error = QStringLiteral("未连接到服务器");
        return false;
    }
    if (m_socket->thread() != QThread::currentThread()) {
        error = QStringLiteral("远程连接只能在打开它的线程中使用");
        return false;
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        error = closedText(*m_socket);
        return false;
    }

    const qint64 callId = m_nextCallId++;
    FrameSocket::Result r =
        m_io->write(QCborArray{callId, method, varIn.toCbor(), varOut.toCbor()}, m_callTimeoutMs);
    if (r == FrameSocket::Result::TooLarge) {
        // Nothing was sent: the stream is still in step.
        error = transportText(r, *m_socket);
        return false;
    }
    QCborValue answer;
    if (r == FrameSocket::Result::Ok)
        r = m_io->read(answer, m_callTimeoutMs);
    if (r != FrameSocket::Result::Ok) {
        error = transportText(r, *m_socket);
        drop();
        return false;
    }

    const QCborArray items = answer.toArray();
    if (!answer.isArray() || items.size() != 3 || items.at(0).toInteger(-1) != callId) {
        error = QStringLiteral("服务器应答格式错误");
        drop();
        return false;
    }
    if (items.at(1).isString() && items.at(1).toString() == QLatin1String("error")) {
        error = items.at(2).toString();
        if (error.isEmpty())
            error = QStringLiteral("远程调用失败");
        return false;
    }
    bool ok = false;
    RemoteValue out = RemoteValue::fromCbor(items.at(2), &ok);
    if (!items.at(1).isBool() || !ok) {
        error = QStringLiteral("服务器应答格式错误");
        drop();
        return false;
    }
    result = items.at(1).toBool();
    varOut = std::move(out);
    return true;
}
