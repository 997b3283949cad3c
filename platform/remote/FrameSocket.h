#pragma once

#include "platform/remote/FrameCodec.h"

#include <QCborValue>

#include <atomic>

class QTcpSocket;

// Blocking frame reads and writes on a QTcpSocket owned by the calling thread; no event
// loop is needed. Waits are cut into short slices so that a stop flag is seen promptly.
class FrameSocket {
public:
    enum class Result { Ok, Timeout, Closed, TooLarge, BadCbor, Stopped };

    FrameSocket(QTcpSocket &socket, qint64 maxFrameSize) : m_socket(socket), m_codec(maxFrameSize) {}

    // timeoutMs < 0 waits without limit (until the peer closes or stop is set).
    Result read(QCborValue &item, int timeoutMs, const std::atomic_bool *stop = nullptr);
    // TooLarge: the encoded item exceeds the frame limit and nothing was sent.
    Result write(const QCborValue &item, int timeoutMs, const std::atomic_bool *stop = nullptr);

    qint64 maxFrameSize() const { return m_codec.maxFrameSize(); }

    static constexpr int SliceMs = 100;
    // TCP keep-alive of both ends: probing starts after 5 s of silence.
    static constexpr int KeepAliveIdleMs = 5000;
    static constexpr int KeepAliveIntervalMs = 300;

private:
    QTcpSocket &m_socket;
    FrameCodec m_codec;
};

// SO_KEEPALIVE with the given idle time and probe interval on a connected socket.
// Linux counts both in whole seconds, so shorter values are rounded up to one second.
bool enableKeepAlive(qintptr descriptor, int idleMs, int intervalMs);
