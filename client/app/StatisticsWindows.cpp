#include "client/app/StatisticsWindows.h"

#include "client/app/ChildWindows.h"
#include "client/statistics/SonHuoDuiZang.h"
#include "client/statistics/TonJiTuBiao.h"

void RegisterStatisticsWindows()
{
    using namespace ClientWindows;
    RegisterChild(QStringLiteral("N29"), TChildWindowClass::Of<TFrmSonHuoDanJuDuiZang>());
    RegisterChild(QStringLiteral("N30"), TChildWindowClass::Of<TFrmSonHuoMinXiDuiZang>());
    RegisterChild(QStringLiteral("N35"), TChildWindowClass::Of<TFrmTonJiTuBiaoAnRi>());
    RegisterChild(QStringLiteral("N36"), TChildWindowClass::Of<TFrmTonJiTuBiaoAnYue>());
    RegisterChild(QStringLiteral("N37"), TChildWindowClass::Of<TFrmTonJiTuBiaoAnNian>());
    RegisterChild(QStringLiteral("N40"), TChildWindowClass::Of<TFrmTonJiTuBiaoAnJinSouRen>());
    RegisterChild(QStringLiteral("N41"), TChildWindowClass::Of<TFrmTonJiTuBiaoAnKeHu>());
    RegisterChild(QStringLiteral("N43"), TChildWindowClass::Of<TFrmTonJiTuBiaoAnSangPinMin>());
    RegisterChild(QStringLiteral("N44"), TChildWindowClass::Of<TFrmTonJiTuBiaoAnSangPin>());
}
