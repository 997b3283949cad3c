#pragma once

#include "platform/remote/RemoteValue.h"

#include <QCborValue>
#include <QHash>
#include <QReadWriteLock>
#include <QString>

#include <functional>

// Maps method names to handlers and turns one call frame [callId, name, VarIn, VarOut]
// into its answer: [callId, result, VarOut], or [callId, "error", text] when the call
// cannot be made (unknown name, malformed frame, handler threw). Safe to use from every
// thread at once; handlers run without any lock of the dispatcher held.
//
// Each method runs in a lane: Worker (the default) on the worker pool, for anything
// that may wait (the database); Inline on the I/O thread, for quick calls that touch
// no database; Deferred on the I/O thread too, answering later through its reply.
class RemoteDispatcher {
public:
    using Handler = std::function<bool(const RemoteValue &varIn, RemoteValue &varOut)>;
    // Gives the answer of a deferred call; call it once, from any thread.
    using Reply = std::function<void(bool result, const RemoteValue &varOut)>;
    using DeferredHandler =
        std::function<void(const RemoteValue &varIn, const RemoteValue &varOut, Reply reply)>;
    enum class Lane { Worker, Inline, Deferred };

    void registerMethod(const QString &name, Handler handler, Lane lane = Lane::Worker);
    void registerDeferredMethod(const QString &name, DeferredHandler handler);
    bool hasMethod(const QString &name) const;
    QStringList methodNames() const;

    // Where a call runs; malformed calls and unknown names are answered inline.
    Lane laneOf(const QCborValue &call) const;
    // Runs a Worker or Inline call and returns its answer.
    QCborValue dispatch(const QCborValue &call) const;
    // Runs a call of any lane; `answer` gets its answer frame exactly once, for a
    // deferred call possibly later and on another thread.
    void dispatch(const QCborValue &call, const std::function<void(const QCborValue &)> &answer) const;

    static QCborValue errorAnswer(const QCborValue &callId, const QString &text);

private:
    struct Entry {
        Lane lane = Lane::Worker;
        Handler handler;
        DeferredHandler deferred;
    };
    // Unpacks the call; false with `error` set to the error answer.
    bool unpack(const QCborValue &call, Entry &entry, RemoteValue &varIn, RemoteValue &varOut,
                QCborValue &error) const;
    // Runs an unpacked plain call and forms its answer frame.
    static QCborValue invoke(const Entry &entry, const QCborValue &call, RemoteValue &varIn,
                             RemoteValue &varOut);

    mutable QReadWriteLock m_lock;
    QHash<QString, Entry> m_handlers;
};
