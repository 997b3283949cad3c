#include "server/core/ServerSettings.h"

#include "shared/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

bool isWritableDir(const QString &dir)
{
    const QFileInfo info(dir);
    if (!info.isDir())
        return false;
    // Permission bits do not tell about read-only mounts: try it.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".pellomar-XXXXXX")));
    return probe.open();
}

QString withSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace

ServerPaths ServerPaths::forRoot(const QString &root)
{
    ServerPaths p;
    p.root = withSlash(QDir::cleanPath(QDir(root).absolutePath()));
    p.dataDir = p.root + QStringLiteral("data/");
    p.setDir = p.root + QStringLiteral("set/");
    p.logFile = p.setDir + QStringLiteral("Log.txt");
    p.iniFile = p.setDir + QStringLiteral("Set.Ini");
    p.lockDir = p.root + QStringLiteral("lock");
    return p;
}

QString ServerPaths::chooseRoot(const QString &rootOption, const QString &programDir)
{
    if (!rootOption.isEmpty())
        return rootOption;
    const QString env = qEnvironmentVariable("PELLOMAR_SERVER_ROOT");
    if (!env.isEmpty())
        return env;
    // A build or a copied program folder holds db/; an installed program (/usr/bin)
    // never keeps data beside itself, even when run by root.
    if (!programDir.isEmpty() &&
        QFileInfo::exists(QDir(programDir).filePath(QStringLiteral("db/registry.sql"))) &&
        isWritableDir(programDir))
        return programDir;
    return QDir::homePath() + QStringLiteral("/.local/share/pellomar-server");
}

bool ServerPaths::makeFolders() const
{
    return QDir().mkpath(dataDir) && QDir().mkpath(setDir);
}

int ServerSettings::DataPort() const
{
    const int port =
        IniFile(m_iniFile).readInt(QLatin1String(MainSection), QLatin1String(PortKey), DefaultPort);
    return (port >= 1 && port <= 65535) ? port : DefaultPort;
}

bool ServerSettings::SetDataPort(int port)
{
    return IniFile(m_iniFile).writeInt(QLatin1String(MainSection), QLatin1String(PortKey), port);
}

QString ServerSettings::ConnectionPassword() const
{
    return IniFile(m_iniFile).readString(QLatin1String(ServiceSection), QLatin1String(PasswordKey),
                                         QStringLiteral("73925846"));
}

FbCredentials ServerSettings::DatabaseLogin() const
{
    const IniFile ini(m_iniFile);
    FbCredentials login;
    login.user =
        ini.readString(QLatin1String(ServiceSection), QLatin1String(DbUserKey), QStringLiteral("SYSDBA"));
    login.password = ini.readString(QLatin1String(ServiceSection), QLatin1String(DbPasswordKey),
                                    QStringLiteral("quiltborn"));
    return login;
}

ServiceLoadSettings ServerSettings::LoadSettings() const
{
    const IniFile ini(m_iniFile);
    const auto read = [&ini](const char *key, auto fallback) {
        const qint64 value = ini.readInt(QLatin1String(ServiceSection), QLatin1String(key), int(fallback));
        return value > 0 ? decltype(fallback)(value) : fallback;
    };
    ServiceLoadSettings s;
    RemoteServerLimits &t = s.transport;
    t.maxConnections = read("MaxConnections", t.maxConnections);
    t.helloMaxFrameSize = read("HelloMaxBytes", t.helloMaxFrameSize);
    t.helloTimeoutMs = read("HelloTimeoutMs", t.helloTimeoutMs);
    t.maxFrameSize = read("MaxFrameBytes", t.maxFrameSize);
    t.ioThreads = read("IoThreads", t.ioThreads);
    t.workerThreads = read("WorkerThreads", t.workerThreads);
    s.dbCallsPerAccountSet = read("DbCallsPerAccountSet", s.dbCallsPerAccountSet);
    // 0 is a valid hold: every poll is answered at once.
    const int hold = ini.readInt(QLatin1String(ServiceSection), QStringLiteral("PollHoldMs"), s.pollHoldMs);
    s.pollHoldMs = hold >= 0 ? hold : s.pollHoldMs;
    s.idleConnectionCloseS = read("IdleConnectionCloseS", s.idleConnectionCloseS);
    return s;
}

QString ServerSettings::ClientDbUser() const
{
    return IniFile(m_iniFile).readString(QLatin1String(ServiceSection), QLatin1String(ClientDbUserKey),
                                         QStringLiteral("PELLOMAR_CLIENT"));
}

bool ServerSettings::ParsePort(const QString &text, int &port)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

QString FindDbScriptsDir(const QString &programDir)
{
    const auto holdsScripts = [](const QString &dir) {
        return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(QStringLiteral("registry.sql"))) &&
               QFileInfo::exists(QDir(dir).filePath(QStringLiteral("account-set.sql")));
    };
    const QString beside = QDir(programDir).filePath(QStringLiteral("db"));
    if (holdsScripts(beside))
        return beside;
    const QString env = qEnvironmentVariable("PELLOMAR_DB_DIR");
    if (holdsScripts(env))
        return env;
    const QString installed =
        QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("../share/pellomar/db")));
    if (holdsScripts(installed))
        return installed;
    return {};
}
