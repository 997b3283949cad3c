#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

// Makes guessing secrets slow, per peer address. A few failures are free; after that
// every further failure is answered only after a growing delay, and many failures in
// a row lock the address out for a while (logged once by the caller). A success
// clears the address's record; a correct secret is never delayed. Addresses not seen
// failing for a while are forgotten. Safe to use from several threads.
class LoginThrottle {
public:
    struct Policy {
        int freeFailures = 10;    // failures answered at once (typing slips)
        int firstDelayMs = 250;   // then doubling ...
        int maxDelayMs = 4000;    // ... up to this
        int lockoutFailures = 30; // this many failures lock the address out
        int lockoutMs = 5 * 60 * 1000;
        int forgetMs = 15 * 60 * 1000; // a record without failures for this long is dropped
        int maxPeers = 4096;           // records kept at most (oldest dropped first)
    };
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    LoginThrottle();
    explicit LoginThrottle(Policy policy, Clock clock = {});

    void setPolicy(const Policy &policy);
    Policy policy() const;

    // True while the address is locked out: refuse without looking at the secret.
    bool isLockedOut(const QString &peer);
    // Records a failure; returns the delay before the refusal may be answered.
    // `lockedOutNow` becomes true when this failure started a lock-out.
    int recordFailure(const QString &peer, bool *lockedOutNow = nullptr);
    void recordSuccess(const QString &peer);
    int failures(const QString &peer);

    // For a thread that serves one connection: decides and waits. Locked out: false at
    // once. Good secret: true at once. Wrong secret: the failure is recorded and the
    // call returns false after the delay (sooner when `stop` is set). `onLockout` runs
    // once when a lock-out starts.
    bool admit(const QString &peer, bool secretOk, const std::atomic_bool *stop = nullptr,
               const std::function<void(const QString &peer)> &onLockout = {});

    // The throttle of the connection password (hello of the remote transport).
    static LoginThrottle &connections();

private:
    struct Record {
        int failures = 0;
        qint64 lastFailure = 0;
        qint64 lockedUntil = 0;
    };
    qint64 now() const;
    void forgetOldLocked(qint64 t);

    mutable QMutex m_lock;
    Policy m_policy;
    Clock m_clock;
    QHash<QString, Record> m_records;
};
