#pragma once

#include <QString>

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
} // namespace Firebird

// Process-wide entry to the Firebird client library running the embedded engine.
// The master, provider and util interfaces are shared by all threads; status
// objects are not (every call makes its own).
class FbEnvironment {
public:
    // Points the engine's lock files at `folder` (created when missing) unless the
    // user has set FIREBIRD_LOCK. Must run before the engine starts: returns false
    // when it is too late or the folder cannot be made.
    static bool setLockFolder(const QString &folder);
    // The lock folder in effect: FIREBIRD_LOCK, or empty for the engine's default.
    static QString lockFolder();

    static Firebird::IMaster *master();
    static Firebird::IUtil *util();
    // Starts the engine on first use; throws FbError after shutdown().
    static Firebird::IProvider *provider();
    static bool isStarted();

    // Closes every attachment and stops the engine. Runs by itself at process
    // exit; calling it earlier is allowed. Idempotent.
    static void shutdown();
};
