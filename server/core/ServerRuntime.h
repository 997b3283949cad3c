#pragma once

#include "server/core/BackupSchedule.h"
#include "server/core/MinuteTick.h"
#include "server/core/ServerClass.h"
#include "server/core/ServerClock.h"
#include "server/core/ServerContainerUnit1.h"
#include "server/core/ServerSettings.h"
#include "server/core/ZangTaoGuanLi.h"

#include <QString>

#include <memory>
#include <optional>

// One server installation at run time: its folders and settings, the minute tick,
// the session table and the service. The window and the headless program both
// drive the service through this class.
class ServerRuntime {
public:
    ServerRuntime(ServerPaths paths, QString dbScriptsDir, ServerClock clock = SystemClock());
    ~ServerRuntime();
    ServerRuntime(const ServerRuntime &) = delete;
    ServerRuntime &operator=(const ServerRuntime &) = delete;

    // Before anything touches a database: folders, the Firebird lock folder under the
    // root, and main.mdb / data.mdb created from the scripts when missing.
    bool Initialise(QString *error = nullptr);

    // Starts (or restarts) the service on the stored port or the override.
    bool StartService(QString *error = nullptr);
    void StopService();
    bool IsServiceRunning() const { return m_container->IsRunning(); }
    quint16 ServicePort() const { return m_container->Port(); }

    // Port used instead of the stored one (command line, tests); 0 picks a free port.
    void SetPortOverride(std::optional<quint16> port) { m_portOverride = port; }

    // Creates an account set while the service runs or not.
    TZangTaoResult CreateZangTao(const QString &name, const QString &folder, const QString &remark);

    // Stops the service and closes the database engine; the last thing before exit.
    void Shutdown();

    // The minute timer of the window or the headless service: session ages and the
    // daily backups.
    void AdvanceMinute();

    const ServerPaths &Paths() const { return m_paths; }
    ServerSettings &Settings() { return m_settings; }
    MinuteTick &Tick() { return m_tick; }
    TServerClasses &Sessions() { return *m_sessions; }
    TServerContainer1 &Container() { return *m_container; }
    BackupSchedule &Backups() { return *m_backups; }

private:
    TServiceSettings serviceSettings() const;

    ServerPaths m_paths;
    QString m_dbScriptsDir;
    ServerSettings m_settings;
    MinuteTick m_tick;
    std::unique_ptr<TServerClasses> m_sessions;
    std::unique_ptr<TServerContainer1> m_container;
    std::optional<quint16> m_portOverride;
    std::unique_ptr<BackupSchedule> m_backups;
};
