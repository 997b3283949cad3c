#include "client/documents/SonHuoDanGuanLi.h"

#include "client/documents/SonHuoDanXinXi.h"
#include "controls/ColsGrid.h"
#include "shared/DefaultColInfos.h"
#include "shared/User.h"

TFrmSonHuoDanGuanLi::TFrmSonHuoDanGuanLi(QWidget *AOwner) : TFrmDanJuGuanLiBase(AOwner)
{
    setWindowTitle(QStringLiteral("送货单据管理"));
}

void TFrmSonHuoDanGuanLi::ChuShiZhi()
{
    TFrmDanJuGuanLiBase::ChuShiZhi();
    sName = QStringLiteral("ShdGlSName");
    ZbzdSetPro = DanJuZbzdSet;
    CbzdSetPro = DanJuCbzdSet;
    ZTb = ZSt = QStringLiteral("shdzb");
    CTb = CSt = QStringLiteral("shdcb");
    DjTjQx = qxSonHuoDanTianJia;
    DjXgQx = qxSonHuoDanXiuGai;
    DjScQx = qxSonHuoDanShanChu;
    DjDyQx = qxSonHuoDanDaYin;
    DjZwdy = qxSonHuoDanZhiWeiDaYin;
    DjZfQx = qxSonHuoDanZuoFei;
    DjHfQx = qxSonHuoDanHuiFu;
    DjRzQx = qxSonHuoDanRuZhang;
    DjCzQx = qxSonHuoDanChuZhang;
    DjPlCzQx = qxSonHuoDanPiLiangJieZhang;
    DanJuMuBanName = QStringLiteral("ShdMb");
    DanJuDaYinClass = QStringLiteral("TFrmSonHuoDanDaYin");
    DanJuXinXiSname = QStringLiteral("ShdXxSName");
    DanJuXinXiClass = TDanJuXinXiClass::Of<TFrmSonHuoDanXinXi>();
}

void TFrmSonHuoDanGuanLi::SetHeJiRow()
{
    SetHeJiFooter(DbGrdEhCb, {QStringLiteral("sl"), QStringLiteral("je")});
}
