#include "server/core/DbCons.h"

#include "platform/firebird/FbError.h"
#include "server/core/ServerLogSites.h"
#include "shared/AccountSetDb.h"
#include "shared/Log.h"

#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {
constexpr qint64 ErrGetConOpen = LogSite::GetConOpen;
constexpr qint64 ErrGetConFolder = LogSite::GetConFolder;
} // namespace

TDbCons::TDbCons(DbConSettings settings) : m_settings(std::move(settings))
{
}

TDbCons::~TDbCons()
{
    QMutexLocker lock(&fCmdLock);
    for (auto &con : DbConArr) {
        // A connection that fails to detach must not keep the others open.
        if (con)
            con->SqlCon.close();
    }
    DbConArr.clear();
}

bool TDbCons::IsValidDbDir(const QString &DbDir)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z0-9]+\\z"));
    return pattern.match(DbDir.toLower()).hasMatch();
}

QString TDbCons::DatabasePath(const QString &DbDir) const
{
    return QDir(m_settings.dataDir).filePath(DbDir.toLower() + QStringLiteral("/data.mdb"));
}

bool TDbCons::GetCon(const QString &DbDir, TDbCon *&DbCon, QString *error)
{
    DbCon = nullptr;
    const QString dir = DbDir.toLower();
    if (!IsValidDbDir(dir)) {
        const QString text = QStringLiteral("账套文件夹名无效：") + DbDir;
        WriteLog(text, m_settings.logFile, ErrGetConFolder);
        if (error)
            *error = text;
        return false;
    }

    QMutexLocker lock(&fCmdLock);
    for (auto &con : DbConArr) {
        if (con->DbDir() == dir && !con->Used.load()) {
            con->Used.store(true);
            DbCon = con.get();
            return true;
        }
    }
    try {
        if (!m_granted.contains(dir)) {
            // Existing account sets get their grants, and the list indexes they lack, when
            // first opened; both need the owner's attachment. A failed index upgrade leaves
            // the account set usable, only slower.
            {
                FbAttachment owner = FbAttachment::open(DatabasePath(dir), m_settings.credentials);
                try {
                    upgradeAccountSet(owner);
                } catch (const std::exception &e) {
                    WriteLog(QString::fromUtf8(e.what()), m_settings.logFile, ErrGetConOpen);
                }
            }
            AccountSetAccess::Grant(DatabasePath(dir), m_settings.credentials, m_settings.clientUser);
        }
        m_granted.insert(dir);
        auto con =
            std::make_unique<TDbCon>(AccountSetAccess::OpenForClients(
                                         DatabasePath(dir), m_settings.credentials, m_settings.clientUser),
                                     dir);
        con->Used.store(true);
        DbCon = con.get();
        DbConArr.push_back(std::move(con));
        return true;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        WriteLog(text, m_settings.logFile, ErrGetConOpen);
        if (error)
            *error = text;
        return false;
    }
}

int TDbCons::ConnectionCount() const
{
    QMutexLocker lock(&fCmdLock);
    return int(DbConArr.size());
}

int TDbCons::ConnectionCount(const QString &DbDir) const
{
    QMutexLocker lock(&fCmdLock);
    const QString dir = DbDir.toLower();
    int n = 0;
    for (const auto &con : DbConArr)
        if (con->DbDir() == dir)
            ++n;
    return n;
}

int TDbCons::UsedCount() const
{
    QMutexLocker lock(&fCmdLock);
    int n = 0;
    for (const auto &con : DbConArr)
        if (con->Used.load())
            ++n;
    return n;
}
