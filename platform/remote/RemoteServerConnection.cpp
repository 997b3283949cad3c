#include "platform/remote/RemoteServerConnection.h"

#include "platform/remote/LoginThrottle.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QLoggingCategory>

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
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

QString peerOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    QHostAddress host(reinterpret_cast<const sockaddr *>(&address));
    return host.toString();
}

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

constexpr qsizetype ReadChunk = 64 * 1024;

void logLockout(const QString &peer)
{
    qCWarning(lcRemoteConnection) << "too many wrong connection passwords from" << peer
                                  << "- locked out for a while";
}

} // namespace

RemoteServerConnection::RemoteServerConnection(int fd, Settings settings, qint64 openedAtMs)
    : m_fd(fd), m_settings(std::move(settings)), m_codec(m_settings.helloMaxFrameSize),
      m_openedAtMs(openedAtMs), m_peer(peerOf(fd))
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

// The one place where a connection is admitted or refused. Checks that look at the
// peer (throttling of repeated wrong passwords and the like) belong here.
bool RemoteServerConnection::admit(const QCborValue &hello)
{
    // The throttle's own admit() waits; an I/O thread must not, so the refusal of a
    // wrong password is held instead and the loop closes the socket when it falls due.
    LoginThrottle &throttle = LoginThrottle::connections();
    if (throttle.isLockedOut(m_peer))
        return false;
    if (!isValidHello(hello, m_settings.password)) {
        // Refused without an answer; the reason stays on our side only.
        qCInfo(lcRemoteConnection) << "connection from" << m_peer << "refused (bad hello)";
        bool lockedOutNow = false;
        const int delayMs = throttle.recordFailure(m_peer, &lockedOutNow);
        if (lockedOutNow)
            logLockout(m_peer);
        if (delayMs > 0)
            m_refuseAtMs = nowMs() + delayMs;
        return false;
    }
    throttle.recordSuccess(m_peer);
    m_state = State::Open;
    m_codec.setMaxFrameSize(m_settings.maxFrameSize);
    queue(QCborArray{QStringLiteral("hello"), 1});
    return true;
}

RemoteServerConnection::ReadResult RemoteServerConnection::readFrame(QCborValue &frame, bool &peerClosed)
{
    peerClosed = false;
    for (;;) {
        switch (m_codec.takeFrame(frame)) {
        case FrameCodec::Status::Frame:
            if (m_state == State::Hello) {
                if (admit(frame))
                    return ReadResult::Frame;
                return m_refuseAtMs >= 0 ? ReadResult::RefusedLater : ReadResult::Refused;
            }
            return ReadResult::Frame;
        case FrameCodec::Status::TooLarge:
            return ReadResult::TooLarge;
        case FrameCodec::Status::BadCbor:
            return ReadResult::BadCbor;
        case FrameCodec::Status::NeedMore:
            break;
        }
        // Read no further than the frame being assembled needs, at most one chunk.
        QByteArray chunk(ReadChunk, Qt::Uninitialized);
        const ssize_t got = ::recv(m_fd, chunk.data(), size_t(chunk.size()), 0);
        if (got > 0) {
            chunk.truncate(got);
            m_codec.feed(chunk);
            continue;
        }
        if (got == 0) {
            peerClosed = true;
            return ReadResult::NeedMore;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            peerClosed = true;
        return ReadResult::NeedMore;
    }
}

bool RemoteServerConnection::queue(const QCborValue &answer)
{
    const QByteArray payload = answer.toCbor();
    if (payload.size() > m_settings.maxFrameSize)
        return false;
    if (!hasOutput()) {
        m_out.clear();
        m_outOffset = 0;
        m_outputSinceMs = nowMs();
    }
    m_out.append(FrameCodec::encodePayload(payload));
    return true;
}

bool RemoteServerConnection::flush()
{
    while (hasOutput()) {
        const ssize_t sent =
            ::send(m_fd, m_out.constData() + m_outOffset, size_t(m_out.size() - m_outOffset), MSG_NOSIGNAL);
        if (sent > 0) {
            m_outOffset += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
    // Answers can be large; do not keep their memory between calls.
    m_out = QByteArray();
    m_outOffset = 0;
    return true;
}
