#include "XiTonSeZhi.h"

#include "ClientGlobals.h"
#include "FbError.h"
#include "Ini.h"
#include "Messages.h"
#include "SqlText.h"
#include "SuJuMuKuai.h"
#include "XtszInfo.h"

namespace {

const QString YxDkSection = QStringLiteral("XiTonSeZhi");
const QString YxDkKey = QStringLiteral("dk");

enum : qint64 {
    ErrOpenCache = 201104140944,
    ErrClearCache = 201104140920,
    ErrFillCache = 201104140936,
};

} // namespace

bool ReadYxDk()
{
    return IniReadBool(YxDkKey, YxDkSection, CurZtIni, true);
}

bool WriteYxDk(bool on)
{
    return IniWriteBool(YxDkKey, YxDkSection, on, CurZtIni);
}

bool LoadXtSzAndTemplates(TDm1 &dm)
{
    QList<DataPacket> packets;
    if (!dm.dmGetSj1({QStringLiteral("select * from xtsz"), QStringLiteral("select * from dymb")}, qxWuXu,
                     packets))
        return false;

    TXtszInfo info;
    info.YxDk = XtszInfo.YxDk;
    if (packets.value(0).rowCount() > 0)
        ApplyXtszRow(info, packets.value(0));
    XtszInfo = info;

    QString error;
    if (!dm.ConToDyMbDb(&error)) {
        MsgErrorLog(
            QStringLiteral("读取系统设置库失败!请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个！"),
            error, AppInfo.LogFile, ErrOpenCache);
        return false;
    }
    FbAttachment &cache = dm.SqlConXiangGuanSeZhi();
    try {
        cache.execute(QStringLiteral("delete from dymb"));
    } catch (const FbError &e) {
        MsgErrorLog(QStringLiteral("从服务器取回打印模板时出错！"), e.message(), AppInfo.LogFile,
                    ErrClearCache);
        return false;
    }
    const DataPacket templates = packets.value(1);
    for (int row = 0; row < templates.rowCount(); ++row) {
        const QString sql =
            QStringLiteral("insert into dymb(mblx, mbm, mb) values (") +
            QuotedStr(templates.value(row, QStringLiteral("mblx")).toString()) + QLatin1Char(',') +
            QuotedStr(templates.value(row, QStringLiteral("mbm")).toString()) + QStringLiteral(",:mbb)");
        try {
            cache.execute(sql, templates.value(row, QStringLiteral("mb")).toByteArray());
        } catch (const FbError &e) {
            MsgErrorLog(QStringLiteral("从服务器取回打印模板时出错！"), e.message(), AppInfo.LogFile,
                        ErrFillCache);
            return false;
        }
    }
    XtszInfo.YxDk = ReadYxDk();
    return true;
}
