#include "platform/remote/RemoteDispatcher.h"

#include <QCborArray>
#include <QLoggingCategory>
#include <QReadLocker>
#include <QWriteLocker>

#include <exception>

Q_LOGGING_CATEGORY(lcRemoteDispatch, "pellomar.remote.dispatch")

void RemoteDispatcher::registerMethod(const QString &name, Handler handler)
{
    const QWriteLocker locker(&m_lock);
    m_handlers.insert(name, std::move(handler));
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

QCborValue RemoteDispatcher::dispatch(const QCborValue &call) const
{
    const QCborArray frame = call.toArray();
    const QCborValue callId = frame.isEmpty() ? QCborValue(nullptr) : frame.at(0);
    if (!call.isArray() || frame.size() != 4 || !callId.isInteger() || !frame.at(1).isString())
        return errorAnswer(callId, QStringLiteral("调用格式错误"));

    const QString name = frame.at(1).toString();
    Handler handler;
    {
        const QReadLocker locker(&m_lock);
        handler = m_handlers.value(name);
    }
    if (!handler)
        return errorAnswer(callId, QStringLiteral("未知的远程方法：%1").arg(name));

    bool inOk = false;
    bool outOk = false;
    const RemoteValue varIn = RemoteValue::fromCbor(frame.at(2), &inOk);
    RemoteValue varOut = RemoteValue::fromCbor(frame.at(3), &outOk);
    if (!inOk || !outOk)
        return errorAnswer(callId, QStringLiteral("调用参数格式错误：%1").arg(name));

    bool result = false;
    try {
        result = handler(varIn, varOut);
    } catch (const std::exception &e) {
        qCWarning(lcRemoteDispatch) << "method" << name << "threw:" << e.what();
        return errorAnswer(callId, QStringLiteral("远程方法执行出错：%1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        qCWarning(lcRemoteDispatch) << "method" << name << "threw an unknown exception";
        return errorAnswer(callId, QStringLiteral("远程方法执行出错：%1").arg(name));
    }
    return QCborArray{callId, result, varOut.toCbor()};
}
