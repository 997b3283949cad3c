#include "client/core/ClientGlobals.h"

#include "platform/firebird/FbError.h"
#include "shared/AccountSetDb.h"
#include "shared/Ini.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

TAppInfo_vt AppInfo;
TDm1 *Dm1 = nullptr;
TCommandHub *CmdHub = nullptr;
TDyMbCache *DyMbCache = nullptr;
TUser CurUser;
QString CurZtm;
QString CurZtDir;
QString CurZtPath;
QString CurZtIni;
bool AskBeforeClose = true;

namespace {

bool isWritableDir(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    // Permission bits say nothing about read-only mounts: try it.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".pellomar-XXXXXX")));
    return probe.open();
}

QString withSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool hasScripts(const QString &dir)
{
    return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(TemplateCacheScript));
}

} // namespace

QString ChooseClientRoot(const QString &rootOption, const QString &programDir)
{
    if (!rootOption.isEmpty())
        return rootOption;
    const QString env = qEnvironmentVariable("PELLOMAR_CLIENT_ROOT");
    if (!env.isEmpty())
        return env;
    // A build or a copied program folder holds db/; an installed program (/usr/bin)
    // never keeps data beside itself, even when run by root.
    if (!programDir.isEmpty() && hasScripts(QDir(programDir).filePath(QStringLiteral("db"))) &&
        isWritableDir(programDir))
        return programDir;
    return QDir::homePath() + QStringLiteral("/.local/share/pellomar-client");
}

QString FindClientDbScripts(const QString &programDir)
{
    const QString beside = QDir(programDir).filePath(QStringLiteral("db"));
    if (hasScripts(beside))
        return beside;
    const QString env = qEnvironmentVariable("PELLOMAR_DB_DIR");
    if (hasScripts(env))
        return env;
    const QString installed = QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("../share/pellomar/db")));
    if (hasScripts(installed))
        return installed;
    return QString();
}

void FillAppInfo(TAppInfo_vt &info, const QString &root, const QString &programDir)
{
    info.Name = QStringLiteral("Pellomar送货单_网络版");
    info.AppPath = withSlash(QDir::cleanPath(QDir(root).absolutePath()));
    info.DataPath = info.AppPath + QStringLiteral("data/");
    info.SetPath = info.AppPath + QStringLiteral("set/");
    info.LogFile = info.SetPath + QStringLiteral("Log.txt");
    info.IniFile = info.SetPath + QStringLiteral("Set.Ini");
    info.DefZtPath = info.AppPath + QStringLiteral("defzt/");
    info.Version = QStringLiteral("12.4.10");
    if (info.DbScriptsDir.isEmpty())
        info.DbScriptsDir = FindClientDbScripts(programDir);
    QDir().mkpath(info.DataPath);
    QDir().mkpath(info.SetPath);

    using namespace ClientIni;
    info.LianJieLeiXin = IniReadInt(KindKey, ServerSection, info.IniFile, 0) == 1 ? 1 : 0;
    info.HostName = IniReadStr(HostKey, ServerSection, info.IniFile);
    info.SuJuFuWuDuanKou = IniReadInt(PortKey, ServerSection, info.IniFile, DefaultPort);
}

QString ConnectionPassword()
{
    return IniReadStr(ClientIni::PasswordKey, ClientIni::ServerSection, AppInfo.IniFile,
                      ClientIni::DefaultPassword);
}

FbCredentials LocalDbCredentials()
{
    FbCredentials c;
    c.user = IniReadStr(ClientIni::DbUserKey, ClientIni::LocalDbSection, AppInfo.IniFile, c.user);
    c.password = IniReadStr(ClientIni::DbPasswordKey, ClientIni::LocalDbSection, AppInfo.IniFile, c.password);
    return c;
}

void SetCurZt(const QString &ztm, const QString &ztDir)
{
    CurZtm = ztm;
    CurZtDir = ztDir;
    CurZtPath = AppInfo.DataPath + ztDir + QLatin1Char('/');
    CurZtIni = CurZtPath + QStringLiteral("Set.Ini");
}

bool EnsureDefZt(QString *error)
{
    if (!QDir().mkpath(AppInfo.DefZtPath)) {
        if (error)
            *error = QStringLiteral("cannot make ") + AppInfo.DefZtPath;
        return false;
    }
    const QString cache = AppInfo.DefZtPath + QStringLiteral("dymb.mdb");
    if (QFileInfo::exists(cache))
        return true;
    try {
        ensureTemplateCache(cache, AppInfo.DbScriptsDir, LocalDbCredentials());
    } catch (const FbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
