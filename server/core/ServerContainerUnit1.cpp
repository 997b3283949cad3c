#include "ServerContainerUnit1.h"

#include "DbCons.h"
#include "Log.h"
#include "RegistryConnection.h"
#include "ServerClass.h"
#include "ServerLogSites.h"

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

QStringList TServerContainer1::MethodNames()
{
    return {QStringLiteral("EchoString"), QStringLiteral("ReverseString"),   QStringLiteral("smGetZtLst"),
            QStringLiteral("smGetCmd"),   QStringLiteral("smGetYhLb"),       QStringLiteral("smDlYz"),
            QStringLiteral("smGetSj1"),   QStringLiteral("smGetSj2"),        QStringLiteral("smExCmd"),
            QStringLiteral("smExCmd2"),   QStringLiteral("smGetNewBianHao"), QStringLiteral("smDjbcA"),
            QStringLiteral("smDjbcU"),    QStringLiteral("smDjZfHf"),        QStringLiteral("smDjSc"),
            QStringLiteral("smMbXg"),     QStringLiteral("smMbJr"),          QStringLiteral("smExit")};
}

void TServerContainer1::registerMethods()
{
    using Method = bool (TServerMethods1::*)(const RemoteValue &, RemoteValue &);
    // Whatever a method lets slip becomes a failed result with VarOut as it came,
    // so one bad call never reaches the transport as a crash. Calls that touch no
    // database run on the I/O thread, so they never wait behind database work.
    const auto guarded = [this](const QString &name, auto body, RemoteServer::Lane lane = RemoteServer::Lane::Worker) {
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
                    WriteLog(name + QStringLiteral(": unknown error"), m_settings.logFile, LogSite::Unexpected);
                }
                varOut = original;
                return false;
            },
            lane);
    };
    const auto bind = [this](Method method) {
        return [this, method](const RemoteValue &varIn, RemoteValue &varOut) {
            return (m_methods.*method)(varIn, varOut);
        };
    };

    guarded(QStringLiteral("EchoString"), [this](const RemoteValue &varIn, RemoteValue &varOut) {
        varOut = m_methods.EchoString(varIn.toText());
        return true;
    }, RemoteServer::Lane::Inline);
    guarded(QStringLiteral("ReverseString"), [this](const RemoteValue &varIn, RemoteValue &varOut) {
        varOut = m_methods.ReverseString(varIn.toText());
        return true;
    }, RemoteServer::Lane::Inline);
    guarded(QStringLiteral("smGetZtLst"),
            [this](const RemoteValue &, RemoteValue &varOut) { return m_methods.smGetZtLst(varOut); });
    // The poll is answered when a command is queued for the session or its hold is up.
    m_server.registerDeferredMethod(QStringLiteral("smGetCmd"),
                                    [this](const RemoteValue &varIn, const RemoteValue &, RemoteServer::Reply reply) {
                                        m_longPoll.Poll(varIn.toText(), [reply](const TCommandInfo &cmd) {
                                            reply(true, CmdInfoToOle(cmd));
                                        });
                                    });
    guarded(QStringLiteral("smGetYhLb"), bind(&TServerMethods1::smGetYhLb));
    guarded(QStringLiteral("smDlYz"), bind(&TServerMethods1::smDlYz));
    guarded(QStringLiteral("smGetSj1"), bind(&TServerMethods1::smGetSj1));
    guarded(QStringLiteral("smGetSj2"), bind(&TServerMethods1::smGetSj2));
    guarded(QStringLiteral("smExCmd"), bind(&TServerMethods1::smExCmd));
    guarded(QStringLiteral("smExCmd2"), bind(&TServerMethods1::smExCmd2));
    guarded(QStringLiteral("smGetNewBianHao"), bind(&TServerMethods1::smGetNewBianHao));
    guarded(QStringLiteral("smDjbcA"), bind(&TServerMethods1::smDjbcA));
    guarded(QStringLiteral("smDjbcU"), bind(&TServerMethods1::smDjbcU));
    guarded(QStringLiteral("smDjZfHf"), bind(&TServerMethods1::smDjZfHf));
    guarded(QStringLiteral("smDjSc"), bind(&TServerMethods1::smDjSc));
    guarded(QStringLiteral("smMbXg"), bind(&TServerMethods1::smMbXg));
    guarded(QStringLiteral("smMbJr"), bind(&TServerMethods1::smMbJr));
    guarded(QStringLiteral("smExit"), bind(&TServerMethods1::smExit), RemoteServer::Lane::Inline);
}

void TServerContainer1::SetSettings(const TServiceSettings &settings)
{
    // Applies from the next start; the log file of the methods is fixed at creation.
    m_settings.connectionPassword = settings.connectionPassword;
    m_settings.database = settings.database;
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

    DbConSettings pooling{m_settings.dataDir, m_settings.database, m_settings.logFile};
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
