#include "client/printing/BaoBiaoDaYinBase.h"

#include "client/core/ClientGlobals.h"
#include "client/printing/DanJuDaYinBase.h"

#include <QShowEvent>

TFrmBaoBiaoDaYinBase::TFrmBaoBiaoDaYinBase(QWidget *AOwner) : TFrmDaYinBase(AOwner)
{
    setWindowTitle(QStringLiteral("报表打印基础窗口"));
    fIniFile = CurZtIni;
}

TFrmBaoBiaoDaYinBase::~TFrmBaoBiaoDaYinBase() = default;

void TFrmBaoBiaoDaYinBase::FormCreated()
{
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    ZbAliases = TFrmDanJuDaYinBase::AliasesOf(Zbzd);
}

bool TFrmBaoBiaoDaYinBase::SetZhi()
{
    return true;
}

void TFrmBaoBiaoDaYinBase::SetOtherCds()
{
}

void TFrmBaoBiaoDaYinBase::AddDatasets(ReportDataSources &sources)
{
    TFrmDaYinBase::AddDatasets(sources);
    sources.addDataset(QStringLiteral("主表"), Cds1);
    sources.setAliases(QStringLiteral("主表"), ZbAliases);
    sources.addDataset(QStringLiteral("统计条件"), CdsTonJiTiaoJian);
    sources.setAliases(QStringLiteral("统计条件"), TonJiTiaoJianAliases);
}

void TFrmBaoBiaoDaYinBase::showEvent(QShowEvent *event)
{
    TFrmDaYinBase::showEvent(event);
}
