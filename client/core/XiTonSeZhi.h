#pragma once

class TDm1;

// Loads the chosen account set's settings into XtszInfo and refills the local
// template cache with the server's templates, in one query call. Every failure
// has shown its message already; false then.
bool LoadXtSzAndTemplates(TDm1 &dm);

// The per-client switch "同一个窗口允许打开多个" of the current account set.
bool ReadYxDk();
bool WriteYxDk(bool on);
