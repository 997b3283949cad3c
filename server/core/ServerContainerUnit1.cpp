#include "server/core/ServerContainerUnit1.h"

#include "server/core/DbCons.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerClass.h"
#include "server/core/ServerLogSites.h"
#include "shared/Log.h"
#include "shared/RemoteContract.h"

#include <QDir>

TServerContainer1::TServerContainer1(TServerClasses &sessions, TServiceSettings settings, ServerClock clock)
    : m_settings(std::move(settings)),
      m_methods(TServerMethodsContext{&sessions, m_settings.logFile, std::move(clock)}),
      m_longPoll(sessions, m_settings.load.pollHoldMs)
{
    registerMethods();
}

TServerContainer1::~TServerContainer1()
{
    Stop();
}

void TServerContainer1::registerMethods()
{
    using Wire::Method;
    using Body = bool (TServerMethods1::*)(const RemoteValue &, RemoteValue &);
    // Whatever a method lets slip becomes a failed result with VarOut as it came,
    // so one bad call never reaches the transport as a crash. Calls that touch no
    // database run on the I/O thread, so they never wait behind database work.
    const auto guarded = [this](Method method, auto body,
                                RemoteServer::Lane lane = RemoteServer::Lane::Worker) {
        const QString name = Wire::MethodName(method);
        m_server.registerMethod(
            name,
            [this, name, body](const RemoteValue &varIn, RemoteValue &varOut) {
                const RemoteValue original = varOut;
                try {
                    return body(varIn, varOut);
                } catch (const std::exception &e) {
                    WriteLog(name + QStringLiteral(": ") + QString::fromUtf8(e.what()), m_settings.logFile,
                             LogSite::Unexpected);
                } catch (...) {
                    WriteLog(name + QStringLiteral(": unknown error"), m_settings.logFile,
                             LogSite::Unexpected);
                }
                varOut = original;
                return false;
            },
            lane);
    };
    const auto bind = [this](Body body) {
        return [this, body](const RemoteValue &varIn, RemoteValue &varOut) {
            return (m_methods.*body)(varIn, varOut);
        };
    };

    guarded(
        Method::EchoString,
        [this](const RemoteValue &varIn, RemoteValue &varOut) {
            varOut = m_methods.EchoString(varIn.toText());
            return true;
        },
        RemoteServer::Lane::Inline);
    guarded(
        Method::ReverseString,
        [this](const RemoteValue &varIn, RemoteValue &varOut) {
            varOut = m_methods.ReverseString(varIn.toText());
            return true;
        },
        RemoteServer::Lane::Inline);
    guarded(Method::smGetZtLst,
            [this](const RemoteValue &, RemoteValue &varOut) { return m_methods.smGetZtLst(varOut); });
    // The poll is answered when a command is queued for the session or its hold is up.
    m_server.registerDeferredMethod(Wire::MethodName(Method::smGetCmd), [this](const RemoteValue &varIn,
                                                                               const RemoteValue &,
                                                                               RemoteServer::Reply reply) {
        m_longPoll.Poll(varIn.toText(), [reply](const TCommandInfo &cmd) { reply(true, CmdInfoToOle(cmd)); });
    });
    const std::pair<Method, Body> plain[] = {
        {Method::smGetYhLb, &TServerMethods1::smGetYhLb},
        {Method::smDlYz, &TServerMethods1::smDlYz},
        {Method::smGetSj1, &TServerMethods1::smGetSj1},
        {Method::smGetSj2, &TServerMethods1::smGetSj2},
        {Method::smExCmd, &TServerMethods1::smExCmd},
        {Method::smExCmd2, &TServerMethods1::smExCmd2},
        {Method::smGetNewBianHao, &TServerMethods1::smGetNewBianHao},
        {Method::smDjbcA, &TServerMethods1::smDjbcA},
        {Method::smDjbcU, &TServerMethods1::smDjbcU},
        {Method::smDjZfHf, &TServerMethods1::smDjZfHf},
        {Method::smDjSc, &TServerMethods1::smDjSc},
        {Method::smMbXg, &TServerMethods1::smMbXg},
        {Method::smMbJr, &TServerMethods1::smMbJr},
    };
    for (const auto &[method, body] : plain)
        guarded(method, bind(body));
    guarded(Method::smExit, bind(&TServerMethods1::smExit), RemoteServer::Lane::Inline);
}

void TServerContainer1::SetSettings(const TServiceSettings &settings)
{
    // Applies from the next start; the log file of the methods is fixed at creation.
    m_settings.connectionPassword = settings.connectionPassword;
    m_settings.database = settings.database;
    m_settings.clientDbUser = settings.clientDbUser;
    m_settings.dataDir = settings.dataDir;
    m_settings.load = settings.load;
}

void TServerContainer1::CloseIdleConnections()
{
    if (m_pool)
        m_pool->CloseIdle(m_settings.load.idleConnectionCloseS * 1000);
}

bool TServerContainer1::Start(quint16 port, QString *error)
{
    Stop();

    DbConSettings pooling{m_settings.dataDir, m_settings.database, m_settings.logFile,
                          m_settings.clientDbUser};
    if (m_settings.load.dbCallsPerAccountSet > 0)
        pooling.maxPerDbDir = m_settings.load.dbCallsPerAccountSet;
    m_pool = std::make_unique<TDbCons>(pooling);
    m_longPoll.SetHoldMs(m_settings.load.pollHoldMs);
    m_registry = std::make_unique<RegistryConnection>(
        QDir(m_settings.dataDir).filePath(QStringLiteral("main.mdb")), m_settings.database);
    QString registryError;
    if (!m_registry->open(&registryError)) {
        // The service still runs; smGetZtLst tries again on its next call.
        WriteLog(registryError, m_settings.logFile, LogSite::RegistryOpen);
    }
    m_methods.setPool(m_pool.get());
    m_methods.setRegistry(m_registry.get());

    m_server.setPassword(m_settings.connectionPassword);
    m_server.setLimits(m_settings.load.transport);
    if (!m_server.start(port)) {
        const QString text = m_server.errorString();
        m_server.stop();
        m_methods.setPool(nullptr);
        m_methods.setRegistry(nullptr);
        m_pool.reset();
        m_registry.reset();
        WriteLog(text, m_settings.logFile, LogSite::ServiceStart);
        if (error)
            *error = text;
        return false;
    }
    return true;
}

void TServerContainer1::Stop()
{
    // Connections end (and their calls return) before the pool they use goes away.
    m_server.stop();
    m_methods.setPool(nullptr);
    m_methods.setRegistry(nullptr);
    m_pool.reset();
    m_registry.reset();
}

bool TServerContainer1::IsRunning() const
{
    return m_server.isRunning();
}

quint16 TServerContainer1::Port() const
{
    return m_server.port();
}
