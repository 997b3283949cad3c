#include "client/statistics/TonJiDaYin.h"

#include "shared/DefaultColInfos.h"

TFrmSonHuoDanJuDuiZangDaYin::TFrmSonHuoDanJuDuiZangDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("送货单据对账打印"));
}

void TFrmSonHuoDanJuDuiZangDaYin::FuChuZhi()
{
    ZbzdSetPro = DuiZangZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"), QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("WangLaiDanWei=客户名称"), QStringLiteral("JinSouRen=经手人")};
}

TFrmSonHuoMinXiDuiZangDaYin::TFrmSonHuoMinXiDuiZangDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("送货明细对账打印"));
}

void TFrmSonHuoMinXiDuiZangDaYin::FuChuZhi()
{
    ZbzdSetPro = MinXiDuiZangZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"), QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("WangLaiDanWei=客户名称"), QStringLiteral("JinSouRen=经手人")};
}

TFrmTonJiTuBiaoAnRiDaYin::TFrmTonJiTuBiaoAnRiDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("日报表打印"));
}

void TFrmTonJiTuBiaoAnRiDaYin::FuChuZhi()
{
    ZbzdSetPro = TuBiaoRqZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"),
                            QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("WangLaiDanWei=客户名称"),
                            QStringLiteral("JinSouRen=经手人"),
                            QStringLiteral("DanJuZuangTai=单据状态"),
                            QStringLiteral("SangPinMinCen=商品名称"),
                            QStringLiteral("XinHaoGuiGe=型号规格")};
}

TFrmTonJiTuBiaoAnYueDaYin::TFrmTonJiTuBiaoAnYueDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("月报表打印"));
}

void TFrmTonJiTuBiaoAnYueDaYin::FuChuZhi()
{
    ZbzdSetPro = TuBiaoRqZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"),
                            QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("WangLaiDanWei=客户名称"),
                            QStringLiteral("JinSouRen=经手人"),
                            QStringLiteral("DanJuZuangTai=单据状态"),
                            QStringLiteral("SangPinMinCen=商品名称"),
                            QStringLiteral("XinHaoGuiGe=型号规格")};
}

TFrmTonJiTuBiaoAnNianDaYin::TFrmTonJiTuBiaoAnNianDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("年报表打印"));
}

void TFrmTonJiTuBiaoAnNianDaYin::FuChuZhi()
{
    ZbzdSetPro = TuBiaoRqZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"),
                            QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("WangLaiDanWei=客户名称"),
                            QStringLiteral("JinSouRen=经手人"),
                            QStringLiteral("DanJuZuangTai=单据状态"),
                            QStringLiteral("SangPinMinCen=商品名称"),
                            QStringLiteral("XinHaoGuiGe=型号规格")};
}

TFrmTonJiTuBiaoAnJinSouRenDaYin::TFrmTonJiTuBiaoAnJinSouRenDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("经手人报表打印"));
}

void TFrmTonJiTuBiaoAnJinSouRenDaYin::FuChuZhi()
{
    ZbzdSetPro = TuBiaoJsrZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"),
                            QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("WangLaiDanWei=客户名称"),
                            QStringLiteral("DanJuZuangTai=单据状态"),
                            QStringLiteral("SangPinMinCen=商品名称"),
                            QStringLiteral("XinHaoGuiGe=型号规格")};
}

TFrmTonJiTuBiaoAnKeHuDaYin::TFrmTonJiTuBiaoAnKeHuDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("客户名报表打印"));
}

void TFrmTonJiTuBiaoAnKeHuDaYin::FuChuZhi()
{
    ZbzdSetPro = TuBiaoKhZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"),
                            QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("JinSouRen=经手人"),
                            QStringLiteral("DanJuZuangTai=单据状态"),
                            QStringLiteral("SangPinMinCen=商品名称"),
                            QStringLiteral("XinHaoGuiGe=型号规格")};
}

TFrmTonJiTuBiaoAnSangPinMinDaYin::TFrmTonJiTuBiaoAnSangPinMinDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("商品名称报表打印"));
}

void TFrmTonJiTuBiaoAnSangPinMinDaYin::FuChuZhi()
{
    ZbzdSetPro = TuBiaoSpmcZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"),
                            QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("WangLaiDanWei=客户名称"),
                            QStringLiteral("JinSouRen=经手人"),
                            QStringLiteral("DanJuZuangTai=单据状态"),
                            QStringLiteral("XinHaoGuiGe=型号规格")};
}

TFrmTonJiTuBiaoAnSangPinDaYin::TFrmTonJiTuBiaoAnSangPinDaYin(QWidget *AOwner) : TFrmTonJiDaYin(AOwner)
{
    setWindowTitle(QStringLiteral("商品报表"));
}

void TFrmTonJiTuBiaoAnSangPinDaYin::FuChuZhi()
{
    ZbzdSetPro = TuBiaoSpZbzdSet;
    TonJiTiaoJianAliases = {QStringLiteral("QiRi=起日"), QStringLiteral("ZhiRi=止日"),
                            QStringLiteral("WangLaiDanWei=客户名称"), QStringLiteral("JinSouRen=经手人"),
                            QStringLiteral("DanJuZuangTai=单据状态")};
}

TBaoBiaoDaYinClass TonJiDaYinClass(TTonJiDaYinKind kind)
{
    switch (kind) {
    case TTonJiDaYinKind::DanJuDuiZang:
        return TDaYinClass::Of<TFrmSonHuoDanJuDuiZangDaYin>();
    case TTonJiDaYinKind::MinXiDuiZang:
        return TDaYinClass::Of<TFrmSonHuoMinXiDuiZangDaYin>();
    case TTonJiDaYinKind::TbAnRi:
        return TDaYinClass::Of<TFrmTonJiTuBiaoAnRiDaYin>();
    case TTonJiDaYinKind::TbAnYue:
        return TDaYinClass::Of<TFrmTonJiTuBiaoAnYueDaYin>();
    case TTonJiDaYinKind::TbAnNian:
        return TDaYinClass::Of<TFrmTonJiTuBiaoAnNianDaYin>();
    case TTonJiDaYinKind::TbAnJinSouRen:
        return TDaYinClass::Of<TFrmTonJiTuBiaoAnJinSouRenDaYin>();
    case TTonJiDaYinKind::TbAnKeHu:
        return TDaYinClass::Of<TFrmTonJiTuBiaoAnKeHuDaYin>();
    case TTonJiDaYinKind::TbAnSangPinMin:
        return TDaYinClass::Of<TFrmTonJiTuBiaoAnSangPinMinDaYin>();
    case TTonJiDaYinKind::TbAnSangPin:
        return TDaYinClass::Of<TFrmTonJiTuBiaoAnSangPinDaYin>();
    }
    return {};
}
DataPacket TFrmTonJiDaYin::DeclaredTiaoJian(const DataPacket &conditions) const
{
    QList<int> keep;
    DataPacket p;
    for (const QString &alias : std::as_const(TonJiTiaoJianAliases)) {
        const int i = conditions.indexOf(alias.section(QLatin1Char('='), 0, 0));
        if (i < 0)
            continue;
        keep << i;
        p.fields << conditions.fields.at(i);
    }
    for (const QVariantList &row : conditions.rows) {
        QVariantList kept;
        for (int i : keep)
            kept << row.value(i);
        p.rows << kept;
    }
    return p;
}

void TFrmTonJiDaYin::AddDatasets(ReportDataSources &sources)
{
    TFrmBaoBiaoDaYinBase::AddDatasets(sources);
    sources.addDataset(QStringLiteral("统计条件"), DeclaredTiaoJian(CdsTonJiTiaoJian));
    sources.setAliases(QStringLiteral("统计条件"), TonJiTiaoJianAliases);
}
