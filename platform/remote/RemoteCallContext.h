#pragma once

#include <QString>

// The peer address of the remote call running on this thread, for checks further
// down (throttling operator passwords). The transport sets it around every call;
// outside a call it is empty.
class RemoteCallContext {
public:
    class Scope {
    public:
        explicit Scope(const QString &peer) : m_previous(current()) { current() = peer; }
        ~Scope() { current() = m_previous; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        QString m_previous;
    };

    static QString peer() { return current(); }

private:
    static QString &current()
    {
        thread_local QString peer;
        return peer;
    }
};
