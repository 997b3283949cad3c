#include "client/statistics/TonJiTuBiao.h"

#include "client/statistics/TonJiDaYin.h"
#include "shared/DefaultColInfos.h"
#include "shared/User.h"

TFrmTonJiTuBiaoAnRi::TFrmTonJiTuBiaoAnRi(QWidget *AOwner) : TFrmTonJiTuBiaoBase(TTuBiaoFenZu::AnRi, AOwner)
{
    setWindowTitle(QStringLiteral("日报表"));
}

void TFrmTonJiTuBiaoAnRi::ChuShiZhi()
{
    TFrmTonJiTuBiaoBase::ChuShiZhi();
    sName = QStringLiteral("TbTjRbbSName");
    ZbzdSetPro = TuBiaoRqZbzdSet;
    TonJiQx = qxXiaoShouTonJi;
    DanJuMuBanName = QStringLiteral("TbTjRbbMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::TbAnRi);
    Zst = QStringLiteral("shdMxSt");
}

TFrmTonJiTuBiaoAnYue::TFrmTonJiTuBiaoAnYue(QWidget *AOwner) : TFrmTonJiTuBiaoBase(TTuBiaoFenZu::AnYue, AOwner)
{
    setWindowTitle(QStringLiteral("月报表"));
}

void TFrmTonJiTuBiaoAnYue::ChuShiZhi()
{
    TFrmTonJiTuBiaoBase::ChuShiZhi();
    sName = QStringLiteral("TbTjYbbSName");
    ZbzdSetPro = TuBiaoRqZbzdSet;
    TonJiQx = qxXiaoShouTonJi;
    DanJuMuBanName = QStringLiteral("TbTjYbbMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::TbAnYue);
    Zst = QStringLiteral("shdMxSt");
}

TFrmTonJiTuBiaoAnNian::TFrmTonJiTuBiaoAnNian(QWidget *AOwner)
    : TFrmTonJiTuBiaoBase(TTuBiaoFenZu::AnNian, AOwner)
{
    setWindowTitle(QStringLiteral("年报表"));
}

void TFrmTonJiTuBiaoAnNian::ChuShiZhi()
{
    TFrmTonJiTuBiaoBase::ChuShiZhi();
    sName = QStringLiteral("TbTjNbbSName");
    ZbzdSetPro = TuBiaoRqZbzdSet;
    TonJiQx = qxXiaoShouTonJi;
    DanJuMuBanName = QStringLiteral("TbTjNbbMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::TbAnNian);
    Zst = QStringLiteral("shdMxSt");
}

TFrmTonJiTuBiaoAnJinSouRen::TFrmTonJiTuBiaoAnJinSouRen(QWidget *AOwner)
    : TFrmTonJiTuBiaoBase(TTuBiaoFenZu::AnJinSouRen, AOwner)
{
    setWindowTitle(QStringLiteral("经手人报表"));
}

void TFrmTonJiTuBiaoAnJinSouRen::ChuShiZhi()
{
    TFrmTonJiTuBiaoBase::ChuShiZhi();
    sName = QStringLiteral("TbTjJsrbbSName");
    ZbzdSetPro = TuBiaoJsrZbzdSet;
    TonJiQx = qxXiaoShouTonJi;
    DanJuMuBanName = QStringLiteral("TbTjJsrbbMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::TbAnJinSouRen);
    Zst = QStringLiteral("shdMxSt");
}

TFrmTonJiTuBiaoAnKeHu::TFrmTonJiTuBiaoAnKeHu(QWidget *AOwner)
    : TFrmTonJiTuBiaoBase(TTuBiaoFenZu::AnKeHu, AOwner)
{
    setWindowTitle(QStringLiteral("客户名报表"));
}

void TFrmTonJiTuBiaoAnKeHu::ChuShiZhi()
{
    TFrmTonJiTuBiaoBase::ChuShiZhi();
    sName = QStringLiteral("TbTjKhmbbSName");
    ZbzdSetPro = TuBiaoKhZbzdSet;
    TonJiQx = qxXiaoShouTonJi;
    DanJuMuBanName = QStringLiteral("TbTjKhmbbMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::TbAnKeHu);
    Zst = QStringLiteral("shdMxSt");
}

TFrmTonJiTuBiaoAnSangPinMin::TFrmTonJiTuBiaoAnSangPinMin(QWidget *AOwner)
    : TFrmTonJiTuBiaoBase(TTuBiaoFenZu::AnSangPinMin, AOwner)
{
    setWindowTitle(QStringLiteral("商品名称报表"));
}

void TFrmTonJiTuBiaoAnSangPinMin::ChuShiZhi()
{
    TFrmTonJiTuBiaoBase::ChuShiZhi();
    sName = QStringLiteral("TbTjSpmbbSName");
    ZbzdSetPro = TuBiaoSpmcZbzdSet;
    TonJiQx = qxXiaoShouTonJi;
    DanJuMuBanName = QStringLiteral("TbTjSpmbbMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::TbAnSangPinMin);
    Zst = QStringLiteral("shdMxSt");
}

TFrmTonJiTuBiaoAnSangPin::TFrmTonJiTuBiaoAnSangPin(QWidget *AOwner)
    : TFrmTonJiTuBiaoBase(TTuBiaoFenZu::AnSangPin, AOwner)
{
    setWindowTitle(QStringLiteral("商品报表"));
}

void TFrmTonJiTuBiaoAnSangPin::ChuShiZhi()
{
    TFrmTonJiTuBiaoBase::ChuShiZhi();
    sName = QStringLiteral("TbTjSpbbSName");
    ZbzdSetPro = TuBiaoSpZbzdSet;
    TonJiQx = qxXiaoShouTonJi;
    DanJuMuBanName = QStringLiteral("TbTjSpbbMb");
    BaoBiaoDaYinClass = TonJiDaYinClass(TTonJiDaYinKind::TbAnSangPin);
    Zst = QStringLiteral("shdMxSt");
}
