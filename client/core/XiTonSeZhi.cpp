#include "client/core/XiTonSeZhi.h"

#include "client/core/ClientGlobals.h"
#include "client/core/SuJuMuKuai.h"
#include "client/core/TemplateCache.h"
#include "shared/Ini.h"
#include "shared/XtszInfo.h"

namespace {

const QString YxDkSection = QStringLiteral("XiTonSeZhi");
const QString YxDkKey = QStringLiteral("dk");

} // namespace

bool ReadYxDk()
{
    return IniReadBool(YxDkKey, YxDkSection, CurZtIni, true);
}

bool WriteYxDk(bool on)
{
    return IniWriteBool(YxDkKey, YxDkSection, on, CurZtIni);
}

Result<void> LoadXtSzAndTemplates(TDm1 &dm, TDyMbCache &cache)
{
    auto packets =
        dm.dmGetSj1({QStringLiteral("select * from xtsz"), QStringLiteral("select * from dymb")}, qxWuXu);
    if (!packets)
        return packets.failure();

    TXtszInfo info;
    info.YxDk = XtszInfo.YxDk;
    if (packets->value(0).rowCount() > 0)
        ApplyXtszRow(info, packets->value(0));
    XtszInfo = info;

    if (auto opened = cache.ConToDyMbDb(); !opened)
        return opened;
    if (auto filled = cache.Refill(packets->value(1)); !filled)
        return filled;
    XtszInfo.YxDk = ReadYxDk();
    return {};
}
