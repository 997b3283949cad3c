#include "client/core/TemplateCache.h"

#include "shared/AccountSetDb.h"
#include "client/core/ClientGlobals.h"
#include "platform/firebird/FbError.h"
#include "shared/SqlText.h"

#include <QFileInfo>

namespace {
enum : qint64 {
    ErrOpenCache = 201104140944,
    ErrClearCache = 201104140920,
    ErrFillCache = 201104140936,
};
const QString FetchFailed = QStringLiteral("从服务器取回打印模板时出错！");
} // namespace

Result<void> TDyMbCache::ConToDyMbDb()
{
    m_db.close();
    const QString path = CurZtPath + QStringLiteral("dymb.mdb");
    try {
        const FbCredentials credentials = LocalDbCredentials();
        if (!QFileInfo::exists(path))
            ensureTemplateCache(path, AppInfo.DbScriptsDir, credentials);
        m_db = FbAttachment::open(path, credentials);
        return {};
    } catch (const FbError &e) {
        return Failure::refused(
            QStringLiteral("读取系统设置库失败!请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！"),
            ErrOpenCache, e.message());
    } catch (const std::exception &e) {
        return Failure::refused(
            QStringLiteral("读取系统设置库失败!请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！"),
            ErrOpenCache, QString::fromUtf8(e.what()));
    }
}

Result<void> TDyMbCache::Refill(const DataPacket &templates)
{
    try {
        m_db.execute(QStringLiteral("delete from dymb"));
    } catch (const FbError &e) {
        return Failure::refused(FetchFailed, ErrClearCache, e.message());
    }
    for (int row = 0; row < templates.rowCount(); ++row) {
        const QString sql =
            QStringLiteral("insert into dymb(mblx, mbm, mb) values (") +
            QuotedStr(templates.value(row, QStringLiteral("mblx")).toString()) + QLatin1Char(',') +
            QuotedStr(templates.value(row, QStringLiteral("mbm")).toString()) + QStringLiteral(",:mbb)");
        try {
            m_db.execute(sql, templates.value(row, QStringLiteral("mb")).toByteArray());
        } catch (const FbError &e) {
            return Failure::refused(FetchFailed, ErrFillCache, e.message());
        }
    }
    return {};
}
