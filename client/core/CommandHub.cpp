#include "client/core/CommandHub.h"

#include "client/core/ClientGlobals.h"
#include "platform/dataset/DataPacket.h"
#include "shared/Messages.h"
#include "shared/XtszInfo.h"

#include <QScopeGuard>

TCommandHub::TCommandHub(QObject *parent) : QObject(parent)
{
    connect(&m_tmr1, &QTimer::timeout, this, &TCommandHub::tmr1Timer);
    m_tmr1.start(FirstTickMs);
}

TCommandHub::~TCommandHub()
{
    m_tmr1.stop();
    StopWatch();
}

void TCommandHub::StartWatch(const TConParams &address, const QString &clientId)
{
    StopWatch();
    m_clientId = clientId;
    m_poller = std::make_unique<TGetCmdHread>(address, clientId, m_queue, AppInfo.LogFile);
    m_poller->start();
}

void TCommandHub::StopWatch()
{
    if (!m_poller)
        return;
    m_poller->RequestStop();
    m_poller->wait();
    m_poller.reset();
}

bool TCommandHub::Reestablish(bool refreshState)
{
    if (!ReConnect || !ReConnect(refreshState)) {
        m_tmr1.stop();
        AskBeforeClose = false;
        emit SessionEnded();
        return false;
    }
    if (refreshState)
        emit ReLoggedIn();
    return true;
}

bool TCommandHub::HandleSessionCommand(const TCommandInfo &cmd)
{
    switch (cmd.MessageID) {
    case CmdRightsChanged:
        if (cmd.Par1.toText() == CurUser.Name)
            CurUser.QuanXian = cmd.Par2.toText();
        return true;
    case CmdSettingsChanged: {
        bool ok = false;
        const DataPacket packet = DataPacket::fromXml(cmd.NeiRon.at(cmd.NeiRon.lowBound()).toText(), &ok);
        if (ok && packet.rowCount() > 0)
            ApplyXtszRow(XtszInfo, packet);
        return true;
    }
    case CmdOperatorLoggedIn:
        if (cmd.Par1.toText() == CurUser.Name && cmd.Par2.toText() != m_clientId) {
            MsgHint(QStringLiteral("当前操作员已在其他位置登录！"));
            return Reestablish(true);
        }
        return true;
    case CmdLostConnection: {
        MsgHint(QStringLiteral("到服务器的连接被断开！"));
        const bool ok = Reestablish(false);
        // Losses queued behind this one (failed calls, the poller) describe the
        // same loss: once re-established they would only ask again.
        if (ok)
            m_queue.RemoveAll(CmdLostConnection, 1);
        return ok;
    }
    default:
        return true;
    }
}

void TCommandHub::tmr1Timer()
{
    // No tick while this one runs, also while its dialogs are open.
    m_tmr1.stop();
    bool restart = true;
    const auto again = qScopeGuard([&] {
        if (restart)
            m_tmr1.start(TickMs);
    });

    // Every queued command in one tick, in order: a burst of changes reaches
    // the windows at once instead of one per tick.
    TCommandInfo cmd;
    while (m_queue.PeekFirst(cmd)) {
        if (!HandleSessionCommand(cmd)) {
            restart = false;
            return;
        }
        emit Dispatched(cmd);
        m_queue.DelFirstCommand();
    }
}
