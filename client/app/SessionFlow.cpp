#include "client/app/SessionFlow.h"

#include "client/core/ClientGlobals.h"
#include "client/core/ClientSession.h"
#include "client/app/DenLu.h"
#include "client/app/FuWuQiPeiZhi.h"
#include "shared/Messages.h"
#include "shared/Net.h"

bool TSessionFlow::ConnectWithDialog()
{
    TfrmFuWuQiPeiZhi dialog;
    for (;;) {
        m_session.dm.Disconnect();
        dialog.HadSave = false;
        dialog.exec();
        if (!dialog.HadSave)
            return false;

        TConParams address;
        address.HostName = AppInfo.LianJieLeiXin == 1 ? HostToIp(AppInfo.HostName) : AppInfo.HostName;
        address.Port = quint16(AppInfo.SuJuFuWuDuanKou);
        address.Password = ConnectionPassword();
        const auto connected = m_session.dm.dmConToServer(address);
        if (connected)
            return true;
        MsgHint(QStringLiteral("连接到服务器失败！请确认服务器是否开启及客户端配置是否正确！") + connected.error());
    }
}

bool TSessionFlow::ReLogin()
{
    if (!ConnectWithDialog())
        return false;
    TFrmDenLu login(m_session.dm);
    login.exec();
    return login.CanLogin;
}
