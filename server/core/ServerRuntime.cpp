#include "server/core/ServerRuntime.h"

#include "platform/firebird/FbEnvironment.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerLogSites.h"
#include "shared/AccountSetDb.h"
#include "shared/Log.h"

#include <QDir>

ServerRuntime::ServerRuntime(ServerPaths paths, QString dbScriptsDir, ServerClock clock)
    : m_paths(std::move(paths)), m_dbScriptsDir(std::move(dbScriptsDir)), m_settings(m_paths.iniFile)
{
    m_sessions = std::make_unique<TServerClasses>(m_tick, clock);
    m_container = std::make_unique<TServerContainer1>(*m_sessions, serviceSettings(), clock);
    m_backups = std::make_unique<BackupSchedule>(m_paths, m_settings, clock);
}

ServerRuntime::~ServerRuntime()
{
    m_container->Stop();
}

TServiceSettings ServerRuntime::serviceSettings() const
{
    TServiceSettings s;
    s.connectionPassword = m_settings.ConnectionPassword();
    s.database = m_settings.DatabaseLogin();
    s.clientDbUser = m_settings.ClientDbUser();
    s.dataDir = m_paths.dataDir;
    s.logFile = m_paths.logFile;
    s.load = m_settings.LoadSettings();
    return s;
}

bool ServerRuntime::Initialise(QString *error)
{
    const auto fail = [&](const QString &text) {
        WriteLog(text, m_paths.logFile, LogSite::ServerStartup);
        if (error)
            *error = text;
        return false;
    };
    if (!m_paths.makeFolders())
        return fail(QStringLiteral("无法创建文件夹：") + m_paths.dataDir + QStringLiteral(" / ") +
                    m_paths.setDir);
    if (!FbEnvironment::isStarted() && !FbEnvironment::setLockFolder(m_paths.lockDir))
        return fail(QStringLiteral("无法设置数据库锁文件夹：") + m_paths.lockDir);
    if (m_dbScriptsDir.isEmpty())
        return fail(QStringLiteral("找不到数据库脚本文件夹 db/（可用 PELLOMAR_DB_DIR 指定）"));
    try {
        ensureServerDatabases(m_paths.dataDir, m_dbScriptsDir, m_settings.DatabaseLogin());
    } catch (const std::exception &e) {
        return fail(QStringLiteral("创建数据库失败：") + QString::fromUtf8(e.what()));
    }
    return true;
}

bool ServerRuntime::StartService(QString *error)
{
    m_container->Stop();
    m_container->SetSettings(serviceSettings());
    const quint16 port = m_portOverride ? *m_portOverride : quint16(m_settings.DataPort());
    return m_container->Start(port, error);
}

void ServerRuntime::StopService()
{
    m_container->Stop();
}

TZangTaoResult ServerRuntime::CreateZangTao(const QString &name, const QString &folder, const QString &remark)
{
    const FbCredentials login = m_settings.DatabaseLogin();
    RegistryConnection registry(QDir(m_paths.dataDir).filePath(QStringLiteral("main.mdb")), login);
    TZangTaoGuanLi admin(m_paths.dataDir, login, registry, m_paths.logFile);
    admin.SetDefaultTemplatesDir(defaultTemplatesDir(m_dbScriptsDir));
    TZangTaoResult result = admin.Create(name, folder, remark);
    if (!result.ok && result.errorNo != 0)
        WriteLog(result.detail, m_paths.logFile, result.errorNo);
    return result;
}

void ServerRuntime::AdvanceMinute()
{
    m_tick.advance();
    m_container->CloseIdleConnections();
    m_backups->Poll();
}

void ServerRuntime::Shutdown()
{
    m_container->Stop();
    m_backups->Wait();
    FbEnvironment::shutdown();
}
