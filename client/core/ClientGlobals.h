#pragma once

#include "platform/firebird/FbAttachment.h"
#include "shared/User.h"

#include <QString>
#include <QtGlobal>

// Where the client keeps its files and how it reaches the server. Paths end in "/".
struct TAppInfo_vt {
    QString Name;             // display name + "_网络版"
    QString AppPath;          // root folder of this client installation
    QString DataPath;         // AppPath + "data/": local folders of the account sets
    QString SetPath;          // AppPath + "set/"
    QString LogFile;          // SetPath + "Log.txt"
    QString IniFile;          // SetPath + "Set.Ini"
    QString Version;          // shown in the title bar
    quint8 LianJieLeiXin = 0; // 0: HostName is an IP address, 1: a domain name
    int SuJuFuWuDuanKou = 1687;
    QString HostName;

    // Not part of the saved settings: where the schema scripts are, and the
    // folder new account-set folders are copied from.
    QString DbScriptsDir;
    QString DefZtPath; // AppPath + "defzt/"
};

extern TAppInfo_vt AppInfo;

class TDm1;
class TCommandHub;
class TDyMbCache;
// The session of the running program, set by it at start: the gateway to the
// server, the session watch whose commands every window hears, and the local
// template cache. Null in a program that has none.
extern TDm1 *Dm1;
extern TCommandHub *CmdHub;
extern TDyMbCache *DyMbCache;

// The logged-in operator (rights as the server last told us).
extern TUser CurUser;
// The chosen account set: display name, folder on the server (sent as DbDir),
// local folder (DataPath + CurZtDir + "/") and its settings file.
extern QString CurZtm;
extern QString CurZtDir;
extern QString CurZtPath;
extern QString CurZtIni;
// Ask "确认要关闭软件吗？" before closing; cleared before every shutdown the
// program starts itself.
extern bool AskBeforeClose;

// Sections and keys of the client settings file.
namespace ClientIni {
inline const QString ServerSection = QStringLiteral("FuWuSeZhi");
inline const QString KindKey = QStringLiteral("LianJieLeiXin");
inline const QString HostKey = QStringLiteral("HostName");
inline const QString PortKey = QStringLiteral("SuJuFuWuDuanKou");
// The password the server admits connections with; a setting so that a site can change it.
inline const QString PasswordKey = QStringLiteral("LianJieMiMa");
inline const QString DefaultPassword = QStringLiteral("73925846");
inline const QString LastZtSection = QStringLiteral("LastZangTao");
inline const QString LastZtKey = QStringLiteral("LastZangTao");
// Login of the local template cache.
inline const QString LocalDbSection = QStringLiteral("BenDiKu");
inline const QString DbUserKey = QStringLiteral("SjkYongHu");
inline const QString DbPasswordKey = QStringLiteral("SjkMiMa");
constexpr int DefaultPort = 1687;
} // namespace ClientIni

// --root, else PELLOMAR_CLIENT_ROOT, else the program's folder when it holds db/
// and is writable, else ~/.local/share/pellomar-client.
QString ChooseClientRoot(const QString &rootOption, const QString &programDir);

// Fills every path of `info` below `root`, the name and version, and the three
// server settings from the client settings file. Creates data/ and set/.
void FillAppInfo(TAppInfo_vt &info, const QString &root, const QString &programDir);

// Schema scripts: db/ beside the program, else PELLOMAR_DB_DIR, else ../share/pellomar/db
// of an installed program. Empty when none has them.
QString FindClientDbScripts(const QString &programDir);

// The connection password from the client settings file.
QString ConnectionPassword();
// Login of the template cache database from the client settings file.
FbCredentials LocalDbCredentials();

// Sets the account-set globals for the folder `ztDir` named `ztm`.
void SetCurZt(const QString &ztm, const QString &ztDir);

// Makes sure the folder new account-set folders are copied from exists and
// holds an empty template cache. False when it cannot be made.
bool EnsureDefZt(QString *error = nullptr);
