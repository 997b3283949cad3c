#pragma once

#include "platform/firebird/FbAttachment.h"
#include "platform/remote/RemoteServer.h"
#include "server/core/CmdLongPoll.h"
#include "server/core/ServerClock.h"
#include "server/core/ServerMethodsUnit1.h"
#include "server/core/ServerSettings.h"

#include <QString>

#include <memory>

class RegistryConnection;
class TDbCons;
class TServerClasses;

// What a start of the service needs to know. Secrets come from the settings file
// and are never logged.
struct TServiceSettings {
    QString connectionPassword = QStringLiteral("73925846");
    FbCredentials database;                                   // the administrator login
    QString clientDbUser = QStringLiteral("PELLOMAR_CLIENT"); // ordinary user for client statements
    QString dataDir;                                          // holds main.mdb and the account-set folders
    QString logFile;
    ServiceLoadSettings load;
};

// The service: the remote-method server with the eighteen methods registered,
// the connection pool of one run and the registry connection of one run. The
// session table belongs to the owner and survives stop and start.
class TServerContainer1 {
public:
    TServerContainer1(TServerClasses &sessions, TServiceSettings settings, ServerClock clock = SystemClock());
    ~TServerContainer1();
    TServerContainer1(const TServerContainer1 &) = delete;
    TServerContainer1 &operator=(const TServerContainer1 &) = delete;

    // Stops a running service, then listens on `port` (0: any free port) with a new
    // pool and registry connection. False with the transport's error text.
    bool Start(quint16 port, QString *error = nullptr);
    // Stops listening, ends every connection, then closes the pool and the
    // registry connection. Sessions stay.
    void Stop();
    bool IsRunning() const;
    quint16 Port() const;

    void SetSettings(const TServiceSettings &settings);
    const TServiceSettings &Settings() const { return m_settings; }

    RemoteServer &DSServer1() { return m_server; }
    TServerMethods1 &Methods() { return m_methods; }
    // The pool of the current run; null while stopped.
    TDbCons *Pool() const { return m_pool.get(); }
    CmdLongPoll &LongPoll() { return m_longPoll; }
    // Gives back pooled connections that have been idle for a while (minute tick).
    void CloseIdleConnections();

private:
    void registerMethods();

    TServiceSettings m_settings;
    TServerMethods1 m_methods;
    CmdLongPoll m_longPoll;
    RemoteServer m_server;
    std::unique_ptr<TDbCons> m_pool;
    std::unique_ptr<RegistryConnection> m_registry;
};
