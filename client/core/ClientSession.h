#pragma once

#include "client/core/CommandHub.h"
#include "client/core/SuJuMuKuai.h"
#include "client/core/TemplateCache.h"

// One client's session with the server, widget-free: the session watch, the
// gateway that feeds its queue, and the local template cache, wired together
// (a log-in starts the watch, a log-out stops it) and published as the globals
// CmdHub, Dm1 and DyMbCache for the windows while it lives.
class TClientSession {
public:
    TClientSession();
    ~TClientSession();
    TClientSession(const TClientSession &) = delete;
    TClientSession &operator=(const TClientSession &) = delete;

    TCommandHub hub;
    TDm1 dm{hub.Queue()};
    TDyMbCache cache;
};
