#pragma once

#include "platform/remote/FrameSocket.h"
#include "platform/remote/RemoteDispatcher.h"

#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <vector>

class QThread;

// The remote-method service: listens on one TCP port, serves every accepted connection on
// a thread of its own (handlers of different connections run concurrently), admits a
// connection only after a hello with the right password, and dispatches calls to the
// registered handlers. It needs no event loop of its owner: listening and serving happen
// on the service's own threads.
//
// Lifetime: start() and stop() come from the owner's thread; stop() waits for handlers
// that are running to return, so a handler must not call stop().
class RemoteServer : public QObject {
    Q_OBJECT

public:
    using Handler = RemoteDispatcher::Handler;

    static constexpr int KeepAliveIdleMs = FrameSocket::KeepAliveIdleMs;
    static constexpr int KeepAliveIntervalMs = FrameSocket::KeepAliveIntervalMs;
    static constexpr int DefaultHelloTimeoutMs = 30000;
    static constexpr int DefaultWriteTimeoutMs = 60000;

    explicit RemoteServer(QObject *parent = nullptr);
    ~RemoteServer() override; // stops

    // Settings apply to connections accepted afterwards. The password is never logged.
    void setPassword(const QString &password);
    void setMaxFrameSize(qint64 bytes);
    qint64 maxFrameSize() const;
    void setHelloTimeout(int ms);

    // Handlers may be registered at any time; an unknown name answers a call error.
    void registerMethod(const QString &name, Handler handler);
    bool hasMethod(const QString &name) const;
    QStringList methodNames() const;

    // port 0 picks a free port; port() reports the bound one. A running service is
    // stopped first. False with errorString() when the port cannot be bound.
    bool start(quint16 port, const QHostAddress &address = QHostAddress::Any);
    // Closes the listening socket and every connection and joins their threads.
    // Safe to call when not running and more than once.
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QString errorString() const;
    // Admitted connections being served right now.
    int connectionCount() const;

signals:
    // Emitted from connection threads: connect with a context object to receive it
    // queued on the owner's thread.
    void connectionCountChanged(int count);

private:
    void accept(qintptr descriptor);
    void reapFinished();
    void admitted(int delta);

    RemoteDispatcher m_dispatcher;

    mutable QMutex m_settingsLock;
    QString m_password;
    qint64 m_maxFrameSize;
    int m_helloTimeoutMs = DefaultHelloTimeoutMs;

    std::atomic_bool m_stop{false};
    std::atomic_int m_admittedCount{0};
    QThread *m_listener = nullptr;
    quint16 m_port = 0;
    QString m_error;

    QMutex m_connectionsLock;
    std::vector<QThread *> m_connections;
};
