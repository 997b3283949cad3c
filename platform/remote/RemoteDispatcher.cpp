#include "platform/remote/RemoteDispatcher.h"

#include <QCborArray>
#include <QLoggingCategory>
#include <QReadLocker>
#include <QWriteLocker>

#include <atomic>
#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcRemoteDispatch, "pellomar.remote.dispatch")

void RemoteDispatcher::registerMethod(const QString &name, Handler handler, Lane lane)
{
    const QWriteLocker locker(&m_lock);
    Entry entry;
    entry.lane = lane == Lane::Deferred ? Lane::Worker : lane;
    entry.handler = std::move(handler);
    m_handlers.insert(name, std::move(entry));
}

void RemoteDispatcher::registerDeferredMethod(const QString &name, DeferredHandler handler)
{
    const QWriteLocker locker(&m_lock);
    Entry entry;
    entry.lane = Lane::Deferred;
    entry.deferred = std::move(handler);
    m_handlers.insert(name, std::move(entry));
}

bool RemoteDispatcher::hasMethod(const QString &name) const
{
    const QReadLocker locker(&m_lock);
    return m_handlers.contains(name);
}

QStringList RemoteDispatcher::methodNames() const
{
    const QReadLocker locker(&m_lock);
    QStringList names = m_handlers.keys();
    names.sort();
    return names;
}

QCborValue RemoteDispatcher::errorAnswer(const QCborValue &callId, const QString &text)
{
    return QCborArray{callId, QStringLiteral("error"), text};
}

RemoteDispatcher::Lane RemoteDispatcher::laneOf(const QCborValue &call) const
{
    if (!call.isArray())
        return Lane::Inline;
    const QCborArray frame = call.toArray();
    if (frame.size() != 4 || !frame.at(1).isString())
        return Lane::Inline;
    const QReadLocker locker(&m_lock);
    const auto it = m_handlers.constFind(frame.at(1).toString());
    return it == m_handlers.constEnd() ? Lane::Inline : it->lane;
}

bool RemoteDispatcher::unpack(const QCborValue &call, Entry &entry, RemoteValue &varIn, RemoteValue &varOut,
                              QCborValue &error) const
{
    const QCborArray frame = call.toArray();
    const QCborValue callId = frame.isEmpty() ? QCborValue(nullptr) : frame.at(0);
    if (!call.isArray() || frame.size() != 4 || !callId.isInteger() || !frame.at(1).isString()) {
        error = errorAnswer(callId, QStringLiteral("调用格式错误"));
        return false;
    }
    const QString name = frame.at(1).toString();
    {
        const QReadLocker locker(&m_lock);
        const auto it = m_handlers.constFind(name);
        if (it != m_handlers.constEnd())
            entry = *it;
    }
    if (!entry.handler && !entry.deferred) {
        error = errorAnswer(callId, QStringLiteral("未知的远程方法：%1").arg(name));
        return false;
    }
    bool inOk = false;
    bool outOk = false;
    varIn = RemoteValue::fromCbor(frame.at(2), &inOk);
    varOut = RemoteValue::fromCbor(frame.at(3), &outOk);
    if (!inOk || !outOk) {
        error = errorAnswer(callId, QStringLiteral("调用参数格式错误：%1").arg(name));
        return false;
    }
    return true;
}

QCborValue RemoteDispatcher::dispatch(const QCborValue &call) const
{
    Entry entry;
    RemoteValue varIn;
    RemoteValue varOut;
    QCborValue error;
    if (!unpack(call, entry, varIn, varOut, error))
        return error;
    return invoke(entry, call, varIn, varOut);
}

QCborValue RemoteDispatcher::invoke(const Entry &entry, const QCborValue &call, RemoteValue &varIn,
                                    RemoteValue &varOut)
{
    const QCborValue callId = call.toArray().at(0);
    const QString name = call.toArray().at(1).toString();
    if (!entry.handler)
        return errorAnswer(callId, QStringLiteral("远程方法执行出错：%1").arg(name));

    bool result = false;
    try {
        result = entry.handler(varIn, varOut);
    } catch (const std::exception &e) {
        qCWarning(lcRemoteDispatch) << "method" << name << "threw:" << e.what();
        return errorAnswer(callId, QStringLiteral("远程方法执行出错：%1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        qCWarning(lcRemoteDispatch) << "method" << name << "threw an unknown exception";
        return errorAnswer(callId, QStringLiteral("远程方法执行出错：%1").arg(name));
    }
    return QCborArray{callId, result, varOut.toCbor()};
}

void RemoteDispatcher::dispatch(const QCborValue &call,
                                const std::function<void(const QCborValue &)> &answer) const
{
    Entry entry;
    RemoteValue varIn;
    RemoteValue varOut;
    QCborValue error;
    if (!unpack(call, entry, varIn, varOut, error)) {
        answer(error);
        return;
    }
    if (entry.lane != Lane::Deferred) {
        answer(invoke(entry, call, varIn, varOut));
        return;
    }
    const QCborValue callId = call.toArray().at(0);
    const QString name = call.toArray().at(1).toString();
    // The reply may be copied around; only its first use answers.
    auto answered = std::make_shared<std::atomic_bool>(false);
    Reply reply = [answer, answered, callId](bool result, const RemoteValue &out) {
        if (!answered->exchange(true))
            answer(QCborArray{callId, result, out.toCbor()});
    };
    try {
        entry.deferred(varIn, varOut, reply);
    } catch (const std::exception &e) {
        qCWarning(lcRemoteDispatch) << "method" << name << "threw:" << e.what();
        if (!answered->exchange(true))
            answer(
                errorAnswer(callId, QStringLiteral("远程方法执行出错：%1").arg(QString::fromUtf8(e.what()))));
    }
}
