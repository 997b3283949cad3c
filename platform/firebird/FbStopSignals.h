#pragma once

#include <QObject>

#include <functional>

// Stopping a program with SIGINT/SIGTERM. The Firebird client library
// installs its own handlers for both signals that run fb_shutdown on a thread of
// its own and never end the program; racing our orderly stop (detaching the
// attachments) that can livelock inside the engine. So the signals are blocked in every thread and
// read from a signalfd by the event loop instead: no handler ever runs.
namespace FbStopSignals {

// Call first thing in main(), before any thread exists (threads inherit the mask).
// Also ignores SIGPIPE. False when the signals cannot be blocked or watched.
bool BlockStopSignals();

// Calls `onStop` on `context`'s thread when SIGINT or SIGTERM arrives. Needs
// BlockStopSignals() to have run.
bool WatchStopSignals(QObject *context, std::function<void()> onStop);

} // namespace FbStopSignals
