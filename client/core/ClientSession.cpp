#include "client/core/ClientSession.h"

#include "client/core/ClientGlobals.h"

TClientSession::TClientSession()
{
    QObject::connect(&dm, &TDm1::SessionStarted, &hub, &TCommandHub::StartWatch);
    QObject::connect(&dm, &TDm1::SessionClosed, &hub, &TCommandHub::StopWatch);
    CmdHub = &hub;
    Dm1 = &dm;
    DyMbCache = &cache;
}

TClientSession::~TClientSession()
{
    if (Dm1 == &dm)
        Dm1 = nullptr;
    if (CmdHub == &hub)
        CmdHub = nullptr;
    if (DyMbCache == &cache)
        DyMbCache = nullptr;
    hub.StopWatch();
    cache.Close();
}
