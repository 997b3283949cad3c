#include "platform/firebird/FbStopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace FbStopSignals {

namespace {
int stopSignalFd = -1;
}

bool BlockStopSignals()
{
    if (stopSignalFd >= 0)
        return true;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    // A peer that vanishes mid-write must not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    stopSignalFd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    return stopSignalFd >= 0;
}

bool WatchStopSignals(QObject *context, std::function<void()> onStop)
{
    if (stopSignalFd < 0)
        return false;
    auto *notifier = new QSocketNotifier(stopSignalFd, QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onStop = std::move(onStop)] {
        signalfd_siginfo info;
        while (::read(stopSignalFd, &info, sizeof info) == ssize_t(sizeof info)) {
        }
        onStop();
    });
    return true;
}

} // namespace FbStopSignals
