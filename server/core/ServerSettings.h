#pragma once

#include "platform/firebird/FbAttachment.h"
#include "platform/remote/RemoteServerLimits.h"

#include <QString>

// Folders of one server installation under its root: data/ for the databases,
// set/ for Set.Ini and Log.txt.
struct ServerPaths {
    QString root;
    QString dataDir; // root/data/
    QString setDir;  // root/set/
    QString logFile; // set/Log.txt
    QString iniFile; // set/Set.Ini
    QString lockDir; // Firebird lock files, under the root

    static ServerPaths forRoot(const QString &root);

    // --root, else PELLOMAR_SERVER_ROOT, else the program's folder when it holds db/
    // and is writable, else ~/.local/share/pellomar-server.
    static QString chooseRoot(const QString &rootOption, const QString &programDir);

    // Creates data/ and set/ when missing; false when they cannot be made.
    bool makeFolders() const;
};

// How much the service takes on at once. Each field is a key of the service section
// of Set.Ini; a missing or non-positive value keeps the default.
struct ServiceLoadSettings {
    RemoteServerLimits transport;
    // Calls in the database engine at once per account set (0: the machine's cores).
    int dbCallsPerAccountSet = 0;
    // How long an empty command poll is held open; the clients' poll timeout must be longer
    // (the session watch gives a poll 30 s).
    int pollHoldMs = 15000;
    // Pooled connections unused this long are closed (one per account set stays).
    int idleConnectionCloseS = 300;
};

// The server's settings in set/Set.Ini.
class ServerSettings {
public:
    // The main window's section: the service port lives there.
    static constexpr const char *MainSection = "FrmZck_qelvanu_201106151522";
    static constexpr const char *PortKey = "DataPort";
    static constexpr int DefaultPort = 1687;
    // Connection password and database login.
    static constexpr const char *ServiceSection = "FuWuQi";
    static constexpr const char *PasswordKey = "LianJieMiMa";
    static constexpr const char *DbUserKey = "SjkYongHu";
    static constexpr const char *DbPasswordKey = "SjkMiMa";
    static constexpr const char *ClientDbUserKey = "SjkKeHuYongHu";

    explicit ServerSettings(QString iniFile) : m_iniFile(std::move(iniFile)) {}

    // The stored port; the default when it is missing or not in 1..65535.
    int DataPort() const;
    bool SetDataPort(int port);
    QString ConnectionPassword() const;
    FbCredentials DatabaseLogin() const;
    // Keys MaxConnections, HelloMaxBytes, HelloTimeoutMs, MaxFrameBytes, IoThreads,
    // WorkerThreads, DbCallsPerAccountSet, PollHoldMs, IdleConnectionCloseS.
    ServiceLoadSettings LoadSettings() const;
    // The ordinary database user that client statements run as (not the administrator).
    QString ClientDbUser() const;

    // A port answer as the window's port dialog takes it: a whole number 1..65535.
    static bool ParsePort(const QString &text, int &port);

private:
    QString m_iniFile;
};

// Where the schema scripts of new databases are: db/ beside the program, else
// the folder in PELLOMAR_DB_DIR, else ../share/pellomar/db of an installed program.
// Empty when none holds them.
QString FindDbScriptsDir(const QString &programDir);
