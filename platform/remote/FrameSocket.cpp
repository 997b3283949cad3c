#include "platform/remote/FrameSocket.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

bool stopRequested(const std::atomic_bool *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

int sliceFor(const QDeadlineTimer &deadline)
{
    if (deadline.isForever())
        return FrameSocket::SliceMs;
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, FrameSocket::SliceMs));
}

bool isTimeout(const QTcpSocket &socket)
{
    return socket.error() == QAbstractSocket::SocketTimeoutError;
}

} // namespace

FrameSocket::Result FrameSocket::read(QCborValue &item, int timeoutMs, const std::atomic_bool *stop)
{
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    for (;;) {
        if (m_socket.bytesAvailable() > 0)
            m_codec.feed(m_socket.readAll());
        switch (m_codec.takeFrame(item)) {
        case FrameCodec::Status::Frame:
            return Result::Ok;
        case FrameCodec::Status::TooLarge:
            return Result::TooLarge;
        case FrameCodec::Status::BadCbor:
            return Result::BadCbor;
        case FrameCodec::Status::NeedMore:
            break;
        }
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return Result::Closed;
        if (stopRequested(stop))
            return Result::Stopped;
        if (deadline.hasExpired())
            return Result::Timeout;
        // A closed socket is seen at the top of the loop; any other failure that
        // leaves it "connected" must not turn into a busy loop.
        if (!m_socket.waitForReadyRead(sliceFor(deadline)) && !isTimeout(m_socket) &&
            m_socket.state() == QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0)
            return Result::Closed;
    }
}

FrameSocket::Result FrameSocket::write(const QCborValue &item, int timeoutMs, const std::atomic_bool *stop)
{
    const QByteArray payload = item.toCbor();
    if (payload.size() > maxFrameSize())
        return Result::TooLarge;
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return Result::Closed;
    if (m_socket.write(FrameCodec::encodePayload(payload)) < 0)
        return Result::Closed;

    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    while (m_socket.bytesToWrite() > 0) {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return Result::Closed;
        if (stopRequested(stop))
            return Result::Stopped;
        if (deadline.hasExpired())
            return Result::Timeout;
        if (!m_socket.waitForBytesWritten(sliceFor(deadline)) && !isTimeout(m_socket) &&
            m_socket.state() == QAbstractSocket::ConnectedState)
            return Result::Closed;
    }
    return Result::Ok;
}

bool enableKeepAlive(qintptr descriptor, int idleMs, int intervalMs)
{
    const int fd = int(descriptor);
    const int on = 1;
    const int idle = qMax(1, (idleMs + 999) / 1000);
    const int interval = qMax(1, (intervalMs + 999) / 1000);
    return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0;
}
