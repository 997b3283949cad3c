#pragma once

#include "platform/remote/FrameSocket.h"
#include "platform/remote/RemoteDispatcher.h"
#include "platform/remote/RemoteServerLimits.h"

#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

// The remote-method service: listens on one TCP port with non-blocking sockets served
// by a few I/O threads, admits a connection only after a hello with the right password,
// and runs calls on a bounded worker pool (or, for quick and deferred methods, on the
// I/O thread). Connections, hello size and time and frame sizes are bounded by
// RemoteServerLimits; no thread or descriptor is spent per connection beyond its socket.
// It needs no event loop of its owner.
//
// Lifetime: start() and stop() come from the owner's thread; stop() waits for handlers
// that are running to return, so a handler must not call stop().
class RemoteServer : public QObject {
    Q_OBJECT

public:
    using Handler = RemoteDispatcher::Handler;
    using DeferredHandler = RemoteDispatcher::DeferredHandler;
    using Reply = RemoteDispatcher::Reply;
    using Lane = RemoteDispatcher::Lane;

    static constexpr int KeepAliveIdleMs = FrameSocket::KeepAliveIdleMs;
    static constexpr int KeepAliveIntervalMs = FrameSocket::KeepAliveIntervalMs;

    explicit RemoteServer(QObject *parent = nullptr);
    ~RemoteServer() override; // stops

    // Settings apply from the next start(). The password is never logged.
    void setPassword(const QString &password);
    void setMaxFrameSize(qint64 bytes);
    qint64 maxFrameSize() const;
    void setHelloTimeout(int ms);
    void setLimits(const RemoteServerLimits &limits);
    RemoteServerLimits limits() const;

    // Handlers may be registered at any time; an unknown name answers a call error.
    void registerMethod(const QString &name, Handler handler, Lane lane = Lane::Worker);
    // Runs on an I/O thread and must not block; it answers through its reply, at once
    // or later from any thread.
    void registerDeferredMethod(const QString &name, DeferredHandler handler);
    bool hasMethod(const QString &name) const;
    QStringList methodNames() const;

    // port 0 picks a free port; port() reports the bound one. A running service is
    // stopped first. False with errorString() when the port cannot be bound.
    bool start(quint16 port, const QHostAddress &address = QHostAddress::Any);
    // Closes the listening socket and every connection and joins the threads.
    // Safe to call when not running and more than once.
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QString errorString() const;
    // Admitted connections being served right now.
    int connectionCount() const;
    // Open sockets, admitted or not.
    int openCount() const;
    // Connections closed at once because the bound was reached, since start().
    int refusedCount() const;
    // The bound on open connections in effect (setting and descriptor limit).
    int effectiveMaxConnections() const;

    // The running service's threads and sockets; internal to the transport.
    struct Engine;

signals:
    // Emitted from I/O threads: connect with a context object to receive it queued
    // on the owner's thread.
    void connectionCountChanged(int count);

private:
    RemoteDispatcher m_dispatcher;
    mutable QMutex m_settingsLock;
    QString m_password;
    RemoteServerLimits m_limits;

    std::unique_ptr<Engine> m_engine;
    quint16 m_port = 0;
    QString m_error;
};
