#pragma once

#include "platform/remote/RemoteValue.h"

#include <QString>

#include <memory>

class FrameSocket;
class QTcpSocket;

// Client end of one remote-method connection. Calls block the calling thread (no event
// loop needed); one connection serves one thread: open, call and close it on the same
// thread. A transport failure that leaves the stream out of step (peer closed, timeout,
// malformed answer) closes the connection, so later calls fail at once.
class RemoteConnection {
public:
    static constexpr int DefaultOpenTimeoutMs = 10000;
    static constexpr int DefaultCallTimeoutMs = 30000;

    RemoteConnection();
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection &) = delete;
    RemoteConnection &operator=(const RemoteConnection &) = delete;

    // Connects and says hello. False with the socket's error text when the host cannot be
    // reached, or "连接被服务器拒绝" when the server drops the connection (wrong password).
    bool open(const QString &host, quint16 port, const QString &password, int timeoutMs, QString &error);
    void close();
    // False once the connection is known to be closed; a server that closed while no
    // call was running is noticed by the next call, which fails at once.
    bool isOpen() const;

    // How long a call may wait for its answer; < 0 waits without limit. Default 30 s.
    void setCallTimeout(int ms) { m_callTimeoutMs = ms; }
    int callTimeout() const { return m_callTimeoutMs; }
    // Largest answer accepted; applies from the next open(). Default 64 MiB.
    void setMaxFrameSize(qint64 bytes) { m_maxFrameSize = bytes; }

    // Sends [callId, method, VarIn, VarOut] and waits for the answer. True when the
    // method ran: result and varOut are the method's. False with an error text when it
    // did not (not connected, connection lost, timeout, error answer of the server).
    bool call(const QString &method, const RemoteValue &varIn, RemoteValue &varOut, bool &result,
              QString &error);

    // The socket's descriptor while open, else -1. Another thread may shut it down
    // (::shutdown) to end a call that waits, e.g. a held poll when its owner stops.
    qintptr socketDescriptor() const;

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

private:
    void drop();

    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<FrameSocket> m_io;
    QString m_host;
    quint16 m_port = 0;
    qint64 m_nextCallId = 1;
    int m_callTimeoutMs = DefaultCallTimeoutMs;
    qint64 m_maxFrameSize;
};
