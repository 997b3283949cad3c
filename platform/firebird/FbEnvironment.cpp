#include "platform/firebird/FbEnvironment.h"
#include "platform/firebird/FbError.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <firebird/Interface.h>
#include <mutex>

namespace {

std::mutex g_mutex;
Firebird::IProvider *g_provider = nullptr;
bool g_stopped = false;

void shutdownAtExit()
{
    FbEnvironment::shutdown();
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The client library keeps character converters and crypto state for the life of
// the process and never frees them; the leak checker is told to let them be.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfbclient.so\nleak:libEngine12.so\nleak:libtommath.so\n";
}
#endif

bool FbEnvironment::setLockFolder(const QString &folder)
{
    std::lock_guard lock(g_mutex);
    if (g_provider || g_stopped)
        return false;
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return true;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    return qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir(folder).absolutePath()));
}

QString FbEnvironment::lockFolder()
{
    return qEnvironmentVariable("FIREBIRD_LOCK");
}

Firebird::IMaster *FbEnvironment::master()
{
    return Firebird::fb_get_master_interface();
}

Firebird::IUtil *FbEnvironment::util()
{
    return master()->getUtilInterface();
}

Firebird::IProvider *FbEnvironment::provider()
{
    std::lock_guard lock(g_mutex);
    if (g_stopped)
        throw FbError(QStringLiteral("The database engine has been shut down"));
    if (!g_provider) {
        g_provider = master()->getDispatcher();
        std::atexit(shutdownAtExit);
    }
    return g_provider;
}

bool FbEnvironment::isStarted()
{
    std::lock_guard lock(g_mutex);
    return g_provider != nullptr;
}

void FbEnvironment::shutdown()
{
    std::lock_guard lock(g_mutex);
    if (g_stopped)
        return;
    g_stopped = true;
    if (!g_provider)
        return;
    Firebird::ThrowStatusWrapper status(master()->getStatus());
    try {
        g_provider->shutdown(&status, 0, fb_shutrsn_app_stopped);
    } catch (const Firebird::FbException &) {
        // Nothing left to do at this point; the process is ending.
    }
    status.dispose();
    g_provider->release();
    g_provider = nullptr;
}
