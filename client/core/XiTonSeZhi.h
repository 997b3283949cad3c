#pragma once

#include "platform/remote/Result.h"

class TDm1;
class TDyMbCache;

// Loads the chosen account set's settings into XtszInfo and refills the local
// template cache with the server's templates, in one query call.
Result<void> LoadXtSzAndTemplates(TDm1 &dm, TDyMbCache &cache);

// The per-client switch "同一个窗口允许打开多个" of the current account set.
bool ReadYxDk();
bool WriteYxDk(bool on);
