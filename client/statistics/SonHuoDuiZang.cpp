#include "client/statistics/SonHuoDuiZang.h"

#include "client/documents/SonHuoDanXinXi.h"
#include "client/statistics/TonJiDaYin.h"
#include "controls/ColsGrid.h"
#include "shared/DefaultColInfos.h"
#include "shared/User.h"

#include <QFrame>

TFrmSonHuoDanJuDuiZang::TFrmSonHuoDanJuDuiZang(QWidget *AOwner) : TFrmDanJuTonJiBase(AOwner)
{
    setWindowTitle(QStringLiteral("送货单据对账"));
    // The header table has no product columns.
    Tj->pnl5->hide();
    Tj->pnl6->hide();
}

void TFrmSonHuoDanJuDuiZang::ChuShiZhi()
{
    TFrmDanJuTonJiBase::ChuShiZhi();
    sName = QStringLiteral("ShdDjDzSName");
    ZbzdSetPro = DuiZangZbzdSet;
    TonJiQx = qxShenChengDuiZhangDan;
    DanJuMuBanName = QStringLiteral("ShdDjDzMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::DanJuDuiZang);
    Zst = QStringLiteral("shdzb");
    DanJuXinXiClass = TDanJuXinXiClass::Of<TFrmSonHuoDanXinXi>();
    DanJuXinXiSname = QStringLiteral("ShdXxSName");
}

void TFrmSonHuoDanJuDuiZang::SetJieGuoCap()
{
    SetHeJiFooter(DbGrdEh1, {QStringLiteral("DJJE")});
}

TFrmSonHuoMinXiDuiZang::TFrmSonHuoMinXiDuiZang(QWidget *AOwner) : TFrmDanJuTonJiBase(AOwner)
{
    setWindowTitle(QStringLiteral("送货明细对账"));
}

void TFrmSonHuoMinXiDuiZang::ChuShiZhi()
{
    TFrmDanJuTonJiBase::ChuShiZhi();
    sName = QStringLiteral("ShdMxDzSName");
    ZbzdSetPro = MinXiDuiZangZbzdSet;
    TonJiQx = qxShenChengDuiZhangDan;
    DanJuMuBanName = QStringLiteral("ShdMxDzMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::MinXiDuiZang);
    Zst = QStringLiteral("shdMxSt");
    DanJuXinXiClass = TDanJuXinXiClass::Of<TFrmSonHuoDanXinXi>();
    DanJuXinXiSname = QStringLiteral("ShdXxSName");
}

void TFrmSonHuoMinXiDuiZang::SetJieGuoCap()
{
    SetHeJiFooter(DbGrdEh1, {QStringLiteral("JE"), QStringLiteral("SL")});
}
