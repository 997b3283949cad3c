#include "shared/XtszInfo.h"

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/Decimal.h"

TXtszInfo XtszInfo;

namespace {

// Integer from whatever type the column arrived as; false for NULL and non-numbers.
bool intValue(const QVariant &v, int *result)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = v.value<Decimal>();
        qint64 units = d.units();
        for (int i = 0; i < d.scale(); ++i)
            units /= 10;
        *result = int(units);
        return true;
    }
    bool ok = false;
    const int n = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toInt(&ok) : v.toInt(&ok);
    if (ok)
        *result = n;
    return ok;
}

void takeInt(const DataPacket &p, const char *column, int &field)
{
    if (p.indexOf(QLatin1String(column)) >= 0)
        intValue(p.value(0, QLatin1String(column)), &field);
}

void takeText(const DataPacket &p, const char *column, QString &field)
{
    if (p.indexOf(QLatin1String(column)) >= 0)
        field = p.value(0, QLatin1String(column)).toString();
}

void takeSwitch(const DataPacket &p, const char *column, bool &field)
{
    if (p.indexOf(QLatin1String(column)) < 0)
        return;
    int n = 0;
    field = intValue(p.value(0, QLatin1String(column)), &n) && n == 1;
}

} // namespace

void ApplyXtszRow(TXtszInfo &info, const DataPacket &packet)
{
    if (packet.rowCount() == 0)
        return;
    takeInt(packet, "djxsw", info.DanJiaXiaoSu);
    takeInt(packet, "slxsw", info.SuLiangXiaoSu);
    takeInt(packet, "jexsw", info.JinEXiaoSu);
    takeText(packet, "gsm", info.GonSiMin);
    takeText(packet, "gsdz", info.GonSiDiZhi);
    takeText(packet, "lxr", info.LianXiRen);
    takeText(packet, "dh", info.DianHua);
    takeText(packet, "cz", info.CuanZen);
    takeText(packet, "yb", info.YouBian);
    takeText(packet, "wz", info.WangZan);
    takeText(packet, "yj", info.YouJian);
    takeSwitch(packet, "zdjxsp", info.ZiDonJiPinMin);
    takeSwitch(packet, "zdjxkh", info.ZiDonJiKeHu);
    takeSwitch(packet, "zdjxxh", info.ZiDonJiXinHao);
    takeSwitch(packet, "zdjxdw", info.ZiDonJiDanWei);
}
