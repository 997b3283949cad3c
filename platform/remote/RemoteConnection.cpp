#include "platform/remote/RemoteConnection.h"

#include "platform/remote/FrameSocket.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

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
                            QString &error)
{
    close();
    m_host = host;
    m_port = port;
    const QDeadlineTimer deadline(timeoutMs < 0 ? DefaultOpenTimeoutMs : timeoutMs);

    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
        error = m_socket->errorString();
        close();
        return false;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A server that vanished without closing is found by keep-alive, not only by timeout.
    enableKeepAlive(m_socket->socketDescriptor(), FrameSocket::KeepAliveIdleMs,
                    FrameSocket::KeepAliveIntervalMs);
    m_io = std::make_unique<FrameSocket>(*m_socket, m_maxFrameSize);

    FrameSocket::Result r =
        m_io->write(QCborArray{QStringLiteral("hello"), 1, password}, int(deadline.remainingTime()));
    QCborValue answer;
    if (r == FrameSocket::Result::Ok)
        r = m_io->read(answer, int(deadline.remainingTime()));
    if (r != FrameSocket::Result::Ok) {
        error = r == FrameSocket::Result::Closed ? QStringLiteral("连接被服务器拒绝")
                                                 : transportText(r, *m_socket);
        close();
        return false;
    }
    const QCborArray hello = answer.toArray();
    if (!answer.isArray() || hello.size() != 2 || hello.at(0).toString() != QLatin1String("hello") ||
        hello.at(1).toInteger(-1) != 1) {
        error = QStringLiteral("服务器应答格式错误");
        close();
        return false;
    }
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
