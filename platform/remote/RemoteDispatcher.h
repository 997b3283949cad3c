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
// connection thread at once; handlers run on the caller's thread without any lock held.
class RemoteDispatcher {
public:
    using Handler = std::function<bool(const RemoteValue &varIn, RemoteValue &varOut)>;

    void registerMethod(const QString &name, Handler handler);
    bool hasMethod(const QString &name) const;
    QStringList methodNames() const;

    QCborValue dispatch(const QCborValue &call) const;

    static QCborValue errorAnswer(const QCborValue &callId, const QString &text);

private:
    mutable QReadWriteLock m_lock;
    QHash<QString, Handler> m_handlers;
};
