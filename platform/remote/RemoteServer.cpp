#include "platform/remote/RemoteServer.h"

#include "platform/remote/FrameCodec.h"
#include "platform/remote/RemoteCallContext.h"
#include "platform/remote/RemoteServerConnection.h"
#include "platform/remote/RemoteWorkerPool.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QLoggingCategory>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

Q_LOGGING_CATEGORY(lcRemoteServer, "pellomar.remote.server")

int descriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    return limit.rlim_cur == RLIM_INFINITY
               ? std::numeric_limits<int>::max()
               : int(qMin<rlim_t>(limit.rlim_cur, std::numeric_limits<int>::max()));
}

int raiseDescriptorLimit(int wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        const rlim_t target =
            limit.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : qMin<rlim_t>(limit.rlim_max, wanted);
        if (target > limit.rlim_cur) {
            limit.rlim_cur = target;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    return descriptorLimit();
}

namespace {

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

// Epoll keys below FirstConnectionKey are the loop's own descriptors.
constexpr quint64 WakeKey = 0;
constexpr quint64 ListenKey = 1;
constexpr quint64 FirstConnectionKey = 16;
constexpr int SweepMs = 100;

int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// What other threads hand to a loop: answers of calls and sockets to serve.
class Mailbox {
public:
    Mailbox() : m_eventFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Mailbox()
    {
        if (m_eventFd >= 0)
            ::close(m_eventFd);
    }
    int eventFd() const { return m_eventFd; }

    void postAnswer(quint64 key, const QCborValue &answer)
    {
        std::lock_guard lock(m_lock);
        if (m_closed)
            return;
        m_answers.emplace_back(key, answer);
        wakeLocked();
    }
    bool postSocket(int fd)
    {
        std::lock_guard lock(m_lock);
        if (m_closed)
            return false;
        m_sockets.push_back(fd);
        wakeLocked();
        return true;
    }
    void wake()
    {
        std::lock_guard lock(m_lock);
        wakeLocked();
    }
    // Later posts are dropped; returns the sockets that were never taken.
    std::vector<int> close()
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        m_answers.clear();
        return std::exchange(m_sockets, {});
    }
    void take(std::vector<std::pair<quint64, QCborValue>> &answers, std::vector<int> &sockets)
    {
        std::lock_guard lock(m_lock);
        quint64 drained = 0;
        [[maybe_unused]] const ssize_t r = ::read(m_eventFd, &drained, sizeof drained);
        answers.swap(m_answers);
        sockets.swap(m_sockets);
    }

private:
    void wakeLocked()
    {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t r = ::write(m_eventFd, &one, sizeof one);
    }

    std::mutex m_lock;
    int m_eventFd;
    bool m_closed = false;
    std::vector<std::pair<quint64, QCborValue>> m_answers;
    std::vector<int> m_sockets;
};

} // namespace

class RemoteIoLoop;

struct RemoteServer::Engine {
    RemoteServer *owner = nullptr;
    RemoteServerConnection::Settings connectionSettings;
    RemoteServerLimits limits;
    int cap = 0;
    RemoteWorkerPool workers;
    std::atomic_bool stopping{false};
    std::atomic_int open{0};
    std::atomic_int admitted{0};
    std::atomic_int refused{0};
    std::atomic<quint64> nextKey{FirstConnectionKey};
    std::atomic<unsigned> nextLoop{0};
    int listenFd = -1;
    std::vector<std::unique_ptr<RemoteIoLoop>> loops;
    std::vector<std::thread> threads;

    void admittedChanged(int delta)
    {
        const int count = admitted.fetch_add(delta) + delta;
        emit owner->connectionCountChanged(count);
    }
};

// One I/O thread: an epoll set over its connections (loop 0 also accepts).
class RemoteIoLoop {
public:
    RemoteIoLoop(RemoteServer::Engine &engine, const RemoteDispatcher &dispatcher, bool accepts)
        : m_engine(engine), m_dispatcher(dispatcher), m_accepts(accepts),
          m_mailbox(std::make_shared<Mailbox>()), m_epoll(::epoll_create1(EPOLL_CLOEXEC))
    {
        watch(m_mailbox->eventFd(), WakeKey, EPOLLIN, EPOLL_CTL_ADD);
        if (m_accepts)
            watch(m_engine.listenFd, ListenKey, EPOLLIN, EPOLL_CTL_ADD);
        // One descriptor set aside so that a full table can still refuse politely.
        m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    ~RemoteIoLoop()
    {
        if (m_epoll >= 0)
            ::close(m_epoll);
        if (m_reserveFd >= 0)
            ::close(m_reserveFd);
    }

    Mailbox &mailbox() { return *m_mailbox; }
    bool valid() const { return m_epoll >= 0; }

    void serve(int fd)
    {
        const quint64 key = m_engine.nextKey.fetch_add(1);
        auto connection = std::make_unique<RemoteServerConnection>(fd, m_engine.connectionSettings, nowMs());
        watch(fd, key, EPOLLIN, EPOLL_CTL_ADD);
        m_connections.emplace(key, std::move(connection));
    }

    void run()
    {
        epoll_event events[128];
        qint64 nextSweep = nowMs() + SweepMs;
        while (!m_engine.stopping.load()) {
            const int wait = int(qBound<qint64>(0, nextSweep - nowMs(), qint64(SweepMs)));
            const int n = ::epoll_wait(m_epoll, events, 128, wait);
            for (int i = 0; i < n; ++i) {
                const quint64 key = events[i].data.u64;
                if (key == WakeKey)
                    drainMailbox();
                else if (key == ListenKey)
                    acceptAll();
                else
                    handle(key, events[i].events);
            }
            if (nowMs() >= nextSweep) {
                sweep();
                nextSweep = nowMs() + SweepMs;
            }
        }
        for (int fd : m_mailbox->close()) {
            ::close(fd);
            m_engine.open.fetch_sub(1);
        }
        std::vector<quint64> keys;
        for (const auto &entry : m_connections)
            keys.push_back(entry.first);
        for (quint64 key : keys)
            drop(key);
    }

private:
    void watch(int fd, quint64 key, quint32 events, int op)
    {
        epoll_event event{};
        event.events = events;
        event.data.u64 = key;
        ::epoll_ctl(m_epoll, op, fd, &event);
    }

    void updateInterest(quint64 key, RemoteServerConnection &c)
    {
        quint32 events = 0;
        if (!c.busy && !c.closing)
            events |= EPOLLIN;
        if (c.hasOutput())
            events |= EPOLLOUT;
        watch(c.fd(), key, events, EPOLL_CTL_MOD);
    }

    void acceptAll()
    {
        for (;;) {
            int fd = ::accept4(m_engine.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if ((errno == EMFILE || errno == ENFILE) && m_reserveFd >= 0) {
                    // Out of descriptors: take the connection with the spare one and close it.
                    ::close(m_reserveFd);
                    const int spare = ::accept4(m_engine.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (spare >= 0)
                        ::close(spare);
                    m_engine.refused.fetch_add(1);
                    m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                    if (spare >= 0)
                        continue;
                }
                if (errno == EMFILE || errno == ENFILE) {
                    // Nothing left to refuse with: stop accepting for a sweep.
                    watch(m_engine.listenFd, ListenKey, 0, EPOLL_CTL_MOD);
                    m_acceptPaused = true;
                }
                return;
            }
            if (m_engine.open.load() >= m_engine.cap) {
                ::close(fd);
                m_engine.refused.fetch_add(1);
                continue;
            }
            m_engine.open.fetch_add(1);
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            enableKeepAlive(fd, RemoteServer::KeepAliveIdleMs, RemoteServer::KeepAliveIntervalMs);
            const unsigned target = m_engine.nextLoop.fetch_add(1) % unsigned(m_engine.loops.size());
            RemoteIoLoop *loop = m_engine.loops[target].get();
            if (loop == this) {
                serve(fd);
            } else if (!loop->mailbox().postSocket(fd)) {
                ::close(fd);
                m_engine.open.fetch_sub(1);
            }
        }
    }

    void drainMailbox()
    {
        std::vector<std::pair<quint64, QCborValue>> answers;
        std::vector<int> sockets;
        m_mailbox->take(answers, sockets);
        for (int fd : sockets)
            serve(fd);
        for (auto &[key, answer] : answers)
            deliver(key, answer);
    }

    void handle(quint64 key, quint32 events)
    {
        const auto it = m_connections.find(key);
        if (it == m_connections.end())
            return;
        RemoteServerConnection &c = *it->second;
        if (events & (EPOLLERR | EPOLLHUP)) {
            drop(key);
            return;
        }
        if ((events & EPOLLOUT) && !writeOut(key, c))
            return;
        if ((events & EPOLLIN) && !c.busy && !c.closing)
            readIn(key, c);
    }

    // False when the connection was dropped.
    bool writeOut(quint64 key, RemoteServerConnection &c)
    {
        if (!c.flush()) {
            drop(key);
            return false;
        }
        if (c.closing && !c.hasOutput()) {
            drop(key);
            return false;
        }
        updateInterest(key, c);
        return true;
    }

    void readIn(quint64 key, RemoteServerConnection &c)
    {
        for (;;) {
            const bool wasHello = c.state() == RemoteServerConnection::State::Hello;
            QCborValue frame;
            bool peerClosed = false;
            switch (c.readFrame(frame, peerClosed)) {
            case RemoteServerConnection::ReadResult::Frame:
                if (wasHello) {
                    // Counted before the answer goes out, so a client that got it is counted.
                    m_admitted.insert(key);
                    m_engine.admittedChanged(+1);
                    if (!writeOut(key, c))
                        return;
                    continue;
                }
                call(key, c, frame);
                return;
            case RemoteServerConnection::ReadResult::NeedMore:
                if (peerClosed)
                    drop(key);
                return;
            case RemoteServerConnection::ReadResult::Refused:
                drop(key);
                return;
            case RemoteServerConnection::ReadResult::RefusedLater:
                // Nothing more is read; the sweep closes it when the refusal falls due.
                c.closing = true;
                updateInterest(key, c);
                return;
            case RemoteServerConnection::ReadResult::TooLarge:
            case RemoteServerConnection::ReadResult::BadCbor:
                qCInfo(lcRemoteServer) << "connection from" << c.peer() << "dropped: bad frame";
                drop(key);
                return;
            }
        }
    }

    void call(quint64 key, RemoteServerConnection &c, const QCborValue &frame)
    {
        c.busy = true;
        updateInterest(key, c);
        std::weak_ptr<Mailbox> box = m_mailbox;
        auto answer = [box, key](const QCborValue &a) {
            if (auto mailbox = box.lock())
                mailbox->postAnswer(key, a);
        };
        // Checks further down (operator password throttling) need the caller's address.
        if (m_dispatcher.laneOf(frame) != RemoteDispatcher::Lane::Worker) {
            const RemoteCallContext::Scope callPeer(c.peer());
            m_dispatcher.dispatch(frame, answer);
            return;
        }
        const RemoteDispatcher *dispatcher = &m_dispatcher;
        if (!m_engine.workers.post([dispatcher, frame, answer, peer = c.peer()] {
                const RemoteCallContext::Scope callPeer(peer);
                dispatcher->dispatch(frame, answer);
            }))
            drop(key);
    }

    void deliver(quint64 key, const QCborValue &answer)
    {
        const auto it = m_connections.find(key);
        if (it == m_connections.end())
            return; // the peer went while its call ran
        RemoteServerConnection &c = *it->second;
        c.busy = false;
        if (!c.queue(answer)) {
            const QCborValue callId = answer.toArray().at(0);
            c.queue(RemoteDispatcher::errorAnswer(callId, QStringLiteral("应答数据超过传输上限")));
        }
        if (!writeOut(key, c))
            return;
        // A next call may already wait in the read buffer, where epoll does not see it.
        readIn(key, c);
    }

    void sweep()
    {
        const qint64 now = nowMs();
        std::vector<quint64> expired;
        std::vector<quint64> refused;
        for (const auto &[key, c] : m_connections) {
            const bool helloLate = c->state() == RemoteServerConnection::State::Hello &&
                                   now - c->openedAtMs() > m_engine.limits.helloTimeoutMs;
            const qint64 since = c->outputSinceMs();
            const bool writeLate = since >= 0 && now - since > m_engine.limits.writeTimeoutMs;
            const bool refusalDue = c->refuseAtMs() >= 0 && now >= c->refuseAtMs();
            if (refusalDue)
                refused.push_back(key);
            else if (helloLate || writeLate)
                expired.push_back(key);
        }
        for (quint64 key : refused)
            drop(key);
        for (quint64 key : expired) {
            qCInfo(lcRemoteServer) << "connection from" << m_connections[key]->peer() << "timed out";
            drop(key);
        }
        if (m_acceptPaused) {
            m_acceptPaused = false;
            watch(m_engine.listenFd, ListenKey, EPOLLIN, EPOLL_CTL_MOD);
        }
    }

    void drop(quint64 key)
    {
        const auto it = m_connections.find(key);
        if (it == m_connections.end())
            return;
        const int fd = it->second->fd();
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        m_connections.erase(it);
        m_engine.open.fetch_sub(1);
        if (m_admitted.erase(key))
            m_engine.admittedChanged(-1);
    }

    RemoteServer::Engine &m_engine;
    const RemoteDispatcher &m_dispatcher;
    bool m_accepts;
    std::shared_ptr<Mailbox> m_mailbox;
    int m_epoll;
    int m_reserveFd = -1;
    bool m_acceptPaused = false;
    std::unordered_map<quint64, std::unique_ptr<RemoteServerConnection>> m_connections;
    std::unordered_set<quint64> m_admitted;
};

namespace {

// A non-blocking listening socket; -1 with `error` set when it cannot be bound.
int listenOn(const QHostAddress &address, quint16 port, quint16 &bound, QString &error)
{
    const bool any = address == QHostAddress::Any || address == QHostAddress::AnyIPv6;
    const bool v4 = address.protocol() == QAbstractSocket::IPv4Protocol;
    int fd = ::socket(v4 ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && any) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = 0;
    socklen_t familyLength = sizeof family;
    ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &family, &familyLength);
    if (family == AF_INET) {
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = any ? htonl(INADDR_ANY) : htonl(address.toIPv4Address());
        length = sizeof *in;
    } else {
        const int off = 0;
        if (address == QHostAddress::Any)
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        if (any) {
            in6->sin6_addr = in6addr_any;
        } else {
            const Q_IPV6ADDR a = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, a.c, sizeof a.c);
        }
        length = sizeof *in6;
    }
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 || ::listen(fd, 1024) != 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        ::close(fd);
        return -1;
    }
    sockaddr_storage actual{};
    socklen_t actualLength = sizeof actual;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&actual), &actualLength);
    bound = actual.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in *>(&actual)->sin_port)
                                        : ntohs(reinterpret_cast<sockaddr_in6 *>(&actual)->sin6_port);
    return fd;
}

} // namespace

RemoteServer::RemoteServer(QObject *parent) : QObject(parent)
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
    m_limits.maxFrameSize = qBound<qint64>(16, bytes, std::numeric_limits<quint32>::max());
}

qint64 RemoteServer::maxFrameSize() const
{
    const QMutexLocker locker(&m_settingsLock);
    return m_limits.maxFrameSize;
}

void RemoteServer::setHelloTimeout(int ms)
{
    const QMutexLocker locker(&m_settingsLock);
    m_limits.helloTimeoutMs = ms;
}

void RemoteServer::setLimits(const RemoteServerLimits &limits)
{
    const QMutexLocker locker(&m_settingsLock);
    m_limits = limits;
    m_limits.maxFrameSize = qBound<qint64>(16, limits.maxFrameSize, std::numeric_limits<quint32>::max());
    m_limits.helloMaxFrameSize = qBound<qint64>(16, limits.helloMaxFrameSize, m_limits.maxFrameSize);
    m_limits.maxConnections = qMax(1, limits.maxConnections);
    m_limits.ioThreads = qBound(1, limits.ioThreads, 64);
    m_limits.workerThreads = qBound(1, limits.workerThreads, 1024);
}

RemoteServerLimits RemoteServer::limits() const
{
    const QMutexLocker locker(&m_settingsLock);
    return m_limits;
}

void RemoteServer::registerMethod(const QString &name, Handler handler, Lane lane)
{
    m_dispatcher.registerMethod(name, std::move(handler), lane);
}

void RemoteServer::registerDeferredMethod(const QString &name, DeferredHandler handler)
{
    m_dispatcher.registerDeferredMethod(name, std::move(handler));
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
    m_error.clear();

    auto engine = std::make_unique<Engine>();
    engine->owner = this;
    {
        const QMutexLocker locker(&m_settingsLock);
        engine->limits = m_limits;
        engine->connectionSettings.password = m_password;
    }
    engine->connectionSettings.maxFrameSize = engine->limits.maxFrameSize;
    engine->connectionSettings.helloMaxFrameSize = engine->limits.helloMaxFrameSize;

    quint16 bound = 0;
    QString error;
    engine->listenFd = listenOn(address, port, bound, error);
    if (engine->listenFd < 0) {
        m_error = error;
        qCWarning(lcRemoteServer) << "cannot listen on port" << port << ":" << error;
        return false;
    }
    // The bound also keeps clear of the descriptor limit, so the table never runs full.
    const int room = descriptorLimit() - openDescriptorCount() - engine->limits.reservedDescriptors -
                     2 * engine->limits.ioThreads;
    engine->cap = qMax(1, qMin(engine->limits.maxConnections, room));

    for (int i = 0; i < engine->limits.ioThreads; ++i)
        engine->loops.push_back(std::make_unique<RemoteIoLoop>(*engine, m_dispatcher, i == 0));
    engine->workers.start(engine->limits.workerThreads);
    for (auto &loop : engine->loops) {
        engine->threads.emplace_back([l = loop.get()] { l->run(); });
        pthread_setname_np(engine->threads.back().native_handle(), "remote-io");
    }
    m_engine = std::move(engine);
    m_port = bound;
    qCInfo(lcRemoteServer) << "listening on port" << bound << "for at most" << m_engine->cap << "connections";
    return true;
}

void RemoteServer::stop()
{
    if (!m_engine)
        return;
    m_engine->stopping = true;
    for (auto &loop : m_engine->loops)
        loop->mailbox().wake();
    for (auto &thread : m_engine->threads)
        thread.join();
    // Running handlers finish; their answers find no connection any more.
    m_engine->workers.stop();
    ::close(m_engine->listenFd);
    m_engine->loops.clear();
    m_engine.reset();
    qCInfo(lcRemoteServer) << "stopped listening on port" << m_port;
    m_port = 0;
}

bool RemoteServer::isRunning() const
{
    return m_engine != nullptr;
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
    return m_engine ? m_engine->admitted.load() : 0;
}

int RemoteServer::openCount() const
{
    return m_engine ? m_engine->open.load() : 0;
}

int RemoteServer::refusedCount() const
{
    return m_engine ? m_engine->refused.load() : 0;
}

int RemoteServer::effectiveMaxConnections() const
{
    return m_engine ? m_engine->cap : 0;
}
