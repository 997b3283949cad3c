#include "server/core/OperatorThrottle.h"

#include "platform/remote/RemoteCallContext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOperatorThrottle, "pellomar.server.login")

LoginThrottle &OperatorThrottle::Instance()
{
    static LoginThrottle instance;
    return instance;
}

bool OperatorThrottle::Allowed(QString &reason)
{
    const QString peer = RemoteCallContext::peer();
    if (peer.isEmpty() || !Instance().isLockedOut(peer))
        return true;
    reason = QStringLiteral("密码错误次数过多，请稍后再试！");
    return false;
}

void OperatorThrottle::Failed()
{
    const QString peer = RemoteCallContext::peer();
    if (peer.isEmpty())
        return;
    Instance().admit(peer, false, nullptr, [](const QString &from) {
        qCWarning(lcOperatorThrottle)
            << "too many wrong operator passwords from" << from << "- locked out for a while";
    });
}

void OperatorThrottle::Succeeded()
{
    const QString peer = RemoteCallContext::peer();
    if (!peer.isEmpty())
        Instance().recordSuccess(peer);
}
