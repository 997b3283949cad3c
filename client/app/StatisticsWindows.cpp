#include "client/app/StatisticsWindows.h"

#include "client/app/ChildWindows.h"
#include "client/printing/DaYinXuLie.h"
#include "client/statistics/SonHuoDuiZang.h"
#include "client/statistics/TonJiDaYin.h"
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

    // The print windows by class name, as the print sequence finds them.
    for (TTonJiDaYinKind kind :
         {TTonJiDaYinKind::DanJuDuiZang, TTonJiDaYinKind::MinXiDuiZang, TTonJiDaYinKind::TbAnRi,
          TTonJiDaYinKind::TbAnYue, TTonJiDaYinKind::TbAnNian, TTonJiDaYinKind::TbAnJinSouRen,
          TTonJiDaYinKind::TbAnKeHu, TTonJiDaYinKind::TbAnSangPinMin, TTonJiDaYinKind::TbAnSangPin}) {
        const TDaYinClass c = TonJiDaYinClass(kind);
        DaYinXuLie::RegisterClass(QString::fromLatin1(c.meta->className()), c);
    }
}
