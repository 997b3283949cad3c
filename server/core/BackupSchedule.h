#pragma once

#include "server/core/ServerClock.h"
#include "server/core/ServerSettings.h"

#include <QDateTime>

#include <atomic>
#include <thread>

// The daily backup of every account set while the server runs. The plan is read
// from set/Set.Ini at every look, so a changed time, folder or count applies
// without a restart. A day's run happens once, at or after the set time (also
// when the server was started later that day); the day is remembered in Set.Ini.
class BackupSchedule {
public:
    BackupSchedule(ServerPaths paths, ServerSettings settings, ServerClock clock = SystemClock());
    ~BackupSchedule();
    BackupSchedule(const BackupSchedule &) = delete;
    BackupSchedule &operator=(const BackupSchedule &) = delete;

    // Runs the day's backups here and now when they are due; true when they ran.
    bool RunIfDue();
    // The same on a worker thread, so the service and the window go on meanwhile;
    // nothing happens while an earlier run is still busy.
    void Poll();
    // Waits for a run started by Poll.
    void Wait();

private:
    bool due(const QDateTime &now) const;

    ServerPaths m_paths;
    ServerSettings m_settings;
    ServerClock m_clock;
    std::thread m_worker;
    std::atomic_bool m_busy{false};
};
