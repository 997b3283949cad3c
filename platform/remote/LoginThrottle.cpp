#include "platform/remote/LoginThrottle.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace {

qint64 steadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

LoginThrottle::LoginThrottle() : LoginThrottle(Policy())
{
}

LoginThrottle::LoginThrottle(Policy policy, Clock clock) : m_policy(policy), m_clock(std::move(clock))
{
}

void LoginThrottle::setPolicy(const Policy &policy)
{
    QMutexLocker lock(&m_lock);
    m_policy = policy;
    m_records.clear();
}

LoginThrottle::Policy LoginThrottle::policy() const
{
    QMutexLocker lock(&m_lock);
    return m_policy;
}

qint64 LoginThrottle::now() const
{
    return m_clock ? m_clock() : steadyMs();
}

void LoginThrottle::forgetOldLocked(qint64 t)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->lockedUntil <= t && t - it->lastFailure > m_policy.forgetMs)
            it = m_records.erase(it);
        else
            ++it;
    }
    // A flood of addresses must not grow the table without bound: drop the oldest.
    while (m_records.size() > m_policy.maxPeers) {
        auto oldest =
            std::min_element(m_records.begin(), m_records.end(), [](const Record &a, const Record &b) {
                return std::max(a.lastFailure, a.lockedUntil) < std::max(b.lastFailure, b.lockedUntil);
            });
        m_records.erase(oldest);
    }
}

bool LoginThrottle::isLockedOut(const QString &peer)
{
    QMutexLocker lock(&m_lock);
    const auto it = m_records.constFind(peer);
    return it != m_records.constEnd() && it->lockedUntil > now();
}

int LoginThrottle::recordFailure(const QString &peer, bool *lockedOutNow)
{
    QMutexLocker lock(&m_lock);
    const qint64 t = now();
    if (lockedOutNow)
        *lockedOutNow = false;
    Record &r = m_records[peer];
    if (r.failures > 0 && r.lockedUntil <= t && t - r.lastFailure > m_policy.forgetMs)
        r = Record();
    if (r.lockedUntil != 0 && r.lockedUntil <= t) {
        // A lock-out has run out: start over, with the delays still in force.
        r.failures = m_policy.freeFailures;
        r.lockedUntil = 0;
    }
    ++r.failures;
    r.lastFailure = t;
    if (r.failures >= m_policy.lockoutFailures && r.lockedUntil == 0) {
        r.lockedUntil = t + m_policy.lockoutMs;
        if (lockedOutNow)
            *lockedOutNow = true;
    }
    const int over = r.failures - m_policy.freeFailures;
    int delay = 0;
    if (over > 0) {
        const qint64 grown = qint64(m_policy.firstDelayMs) << std::min(over - 1, 20);
        delay = int(std::min<qint64>(grown, m_policy.maxDelayMs));
    }
    if (m_records.size() > m_policy.maxPeers)
        forgetOldLocked(t);
    return delay;
}

void LoginThrottle::recordSuccess(const QString &peer)
{
    QMutexLocker lock(&m_lock);
    m_records.remove(peer);
    if (m_records.size() > m_policy.maxPeers / 2)
        forgetOldLocked(now());
}

int LoginThrottle::failures(const QString &peer)
{
    QMutexLocker lock(&m_lock);
    return m_records.value(peer).failures;
}

bool LoginThrottle::admit(const QString &peer, bool secretOk, const std::atomic_bool *stop,
                          const std::function<void(const QString &)> &onLockout)
{
    if (isLockedOut(peer))
        return false;
    if (secretOk) {
        recordSuccess(peer);
        return true;
    }
    bool lockedNow = false;
    int delay = recordFailure(peer, &lockedNow);
    if (lockedNow && onLockout)
        onLockout(peer);
    while (delay > 0 && !(stop && stop->load())) {
        const int step = std::min(delay, 50);
        QThread::msleep(ulong(step));
        delay -= step;
    }
    return false;
}

LoginThrottle &LoginThrottle::connections()
{
    static LoginThrottle instance;
    return instance;
}
