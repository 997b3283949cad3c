#include "platform/remote/RemoteServerConnection.h"

#include "platform/remote/FrameSocket.h"
#include "platform/remote/LoginThrottle.h"
#include "platform/remote/RemoteCallContext.h"
#include "platform/remote/RemoteDispatcher.h"

#include <QCborArray>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcRemoteConnection, "pellomar.remote.connection")

namespace {

// Compares without an early exit so the time taken says nothing about the password.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    unsigned diff = unsigned(a.size() ^ b.size());
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |= unsigned(quint8(a[i]) ^ quint8(b[i]));
    return diff == 0;
}

const char *describe(FrameSocket::Result r)
{
    switch (r) {
    case FrameSocket::Result::Ok:
        return "ok";
    case FrameSocket::Result::Timeout:
        return "timeout";
    case FrameSocket::Result::Closed:
        return "closed by peer";
    case FrameSocket::Result::TooLarge:
        return "frame above the limit";
    case FrameSocket::Result::BadCbor:
        return "frame is not CBOR";
    case FrameSocket::Result::Stopped:
        return "service stopping";
    }
    return "?";
}

void logLockout(const QString &peer)
{
    qCWarning(lcRemoteConnection) << "too many wrong connection passwords from" << peer
                                  << "- locked out for a while";
}

} // namespace

RemoteServerConnection::RemoteServerConnection(qintptr descriptor, Settings settings,
                                               const RemoteDispatcher &dispatcher,
                                               const std::atomic_bool &stop,
                                               std::function<void(int)> admitted)
    : m_descriptor(descriptor), m_settings(std::move(settings)), m_dispatcher(dispatcher), m_stop(stop),
      m_admitted(std::move(admitted))
{
}

bool RemoteServerConnection::isValidHello(const QCborValue &frame, const QString &password)
{
    const QCborArray hello = frame.toArray();
    return frame.isArray() && hello.size() == 3 && hello.at(0).isString() &&
           hello.at(0).toString() == QLatin1String("hello") && hello.at(1).isInteger() &&
           hello.at(1).toInteger() == 1 && hello.at(2).isString() &&
           sameSecret(hello.at(2).toString().toUtf8(), password.toUtf8());
}

void RemoteServerConnection::run()
{
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(m_descriptor)) {
        qCWarning(lcRemoteConnection) << "cannot take accepted socket:" << socket.errorString();
        ::close(int(m_descriptor));
        return;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!enableKeepAlive(m_descriptor, m_settings.keepAliveIdleMs, m_settings.keepAliveIntervalMs))
        qCWarning(lcRemoteConnection) << "keep-alive could not be set";

    const QString peer = socket.peerAddress().toString();
    FrameSocket io(socket, m_settings.maxFrameSize);

    QCborValue frame;
    FrameSocket::Result r = io.read(frame, m_settings.helloTimeoutMs, &m_stop);
    if (r != FrameSocket::Result::Ok ||
        !LoginThrottle::connections().admit(peer, isValidHello(frame, m_settings.password), &m_stop,
                                            logLockout)) {
        // Refused without an answer; the reason stays on our side only.
        qCInfo(lcRemoteConnection) << "connection from" << peer << "refused"
                                   << (r == FrameSocket::Result::Ok ? "(bad hello)" : describe(r));
        socket.abort();
        return;
    }
    // Counted before the answer goes out, so a client that got its answer is counted.
    m_admitted(+1);
    const RemoteCallContext::Scope callPeer(peer);
    r = io.write(QCborArray{QStringLiteral("hello"), 1}, m_settings.writeTimeoutMs, &m_stop);
    while (r == FrameSocket::Result::Ok) {
        r = io.read(frame, -1, &m_stop);
        if (r != FrameSocket::Result::Ok)
            break;
        const QCborValue answer = m_dispatcher.dispatch(frame);
        r = io.write(answer, m_settings.writeTimeoutMs, &m_stop);
        if (r == FrameSocket::Result::TooLarge) {
            r = io.write(
                RemoteDispatcher::errorAnswer(frame.toArray().at(0), QStringLiteral("应答数据超过传输上限")),
                m_settings.writeTimeoutMs, &m_stop);
        }
    }
    if (r != FrameSocket::Result::Closed && r != FrameSocket::Result::Stopped)
        qCInfo(lcRemoteConnection) << "connection from" << peer << "dropped:" << describe(r);
    socket.abort();
    m_admitted(-1);
}
