#include "client/app/SessionFlow.h"

#include "client/app/DenLu.h"
#include "client/app/FuWuQiPeiZhi.h"
#include "client/core/ClientGlobals.h"
#include "client/core/ClientSession.h"
#include "shared/Log.h"
#include "shared/Messages.h"

#include <QEventLoop>

#include <optional>

bool TSessionFlow::ConnectWithDialog()
{
    TfrmFuWuQiPeiZhi dialog;
    for (;;) {
        m_session.dm.Disconnect();
        dialog.HadSave = false;
        dialog.exec();
        if (!dialog.HadSave)
            return false;

        // A domain name is looked up on the way, off this thread.
        TConParams address;
        address.HostName = AppInfo.HostName;
        address.Port = quint16(AppInfo.SuJuFuWuDuanKou);
        address.Password = ConnectionPassword();
        const auto connected = Connect(address);
        if (connected)
            return true;
        const Failure &failure = connected.failure();
        if (failure.text.isEmpty())
            continue; // cancelled: the dialog again
        if (!failure.detail.isEmpty())
            WriteLog(failure.detail, AppInfo.LogFile, ConnectErrNo);
        MsgHint(QStringLiteral("连接到服务器失败！请确认服务器是否开启及客户端配置是否正确！") +
                failure.text);
    }
}

Result<void> TSessionFlow::Connect(const TConParams &address)
{
    QEventLoop loop;
    std::optional<Result<void>> outcome;
    m_session.dm.dmConToServerAsync(address, [&](const Result<void> &r) {
        outcome = r;
        loop.quit();
    });
    m_loop = &loop;
    emit Connecting(true);
    loop.exec();
    m_loop = nullptr;
    emit Connecting(false);
    if (!outcome)
        return Failure::transport(QString());
    return *outcome;
}

void TSessionFlow::CancelConnect()
{
    if (!m_loop)
        return;
    // The attempt's callback is never called now, so the loop's locals stay untouched.
    m_session.dm.CancelConToServer();
    m_loop->quit();
}

bool TSessionFlow::ReLogin()
{
    if (!ConnectWithDialog())
        return false;
    TFrmDenLu login(m_session.dm);
    login.exec();
    return login.CanLogin;
}
