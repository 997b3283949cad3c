#include "client/printing/DanJuDaYinBase.h"

#include "client/core/ClientGlobals.h"
#include "platform/report/ReportLayouter.h"
#include "shared/DefaultColInfos.h"
#include "shared/Ini.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolBar>

TFrmDanJuDaYinBase::TFrmDanJuDaYinBase(QWidget *AOwner) : TFrmDaYinBase(AOwner)
{
    setWindowTitle(QStringLiteral("单据打印"));
    fIniFile = CurZtIni;
    pnl3 = new QWidget(Tbtlb1);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    auto *layout = new QVBoxLayout(pnl3);
    layout->setContentsMargins(6, 2, 6, 2);
    lbl3 = new QLabel(QStringLiteral("最少条目数"), pnl3);
    lbl3->setAlignment(Qt::AlignCenter);
    SEdtedt1 = new QSpinBox(pnl3);
    SEdtedt1->setObjectName(QStringLiteral("SEdtedt1"));
    // Values outside the range are brought to the nearer bound by the spin box.
    SEdtedt1->setRange(MinLines, MaxLines);
    SEdtedt1->setValue(DefaultLines);
    layout->addWidget(lbl3);
    layout->addWidget(SEdtedt1);
    Tbtlb1->addSeparator();
    Tbtlb1->addWidget(pnl3);
    CdsKongHang = reportBlankRows(0, 0);
}

TFrmDanJuDaYinBase::~TFrmDanJuDaYinBase() = default;

QStringList TFrmDanJuDaYinBase::AliasesOf(const TCols_vt &cols)
{
    QStringList aliases;
    for (const TColInfo_vt &col : cols.ColInfos) {
        if (col.XSFS != lxsBiYin)
            aliases << col.DbZdm + QLatin1Char('=') + col.CxXsm;
    }
    return aliases;
}

void TFrmDanJuDaYinBase::FormCreated()
{
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    if (HasConBiao && CbzdSetPro)
        CbzdSetPro(Cbzd);
    ZbAliases = AliasesOf(Zbzd);
    CbAliases = HasConBiao ? AliasesOf(Cbzd) : QStringList();
}

void TFrmDanJuDaYinBase::FrxAddFunction()
{
    TFrmDaYinBase::FrxAddFunction();
    if (!HasConBiao)
        return;
    AddFunction(QStringLiteral("f细项记录数"), QStringLiteral("function f细项记录数(): Integer;"),
                QStringLiteral("当前单据明细记录数"));
    AddFunction(QStringLiteral("f最少打印行"), QStringLiteral("function f最少打印行(): Integer;"),
                QStringLiteral("欲打印最少行数(不足则用空行补上)"));
}

QVariant TFrmDanJuDaYinBase::FrxRpt1UserFunction(const QString &name, const QVariantList &args)
{
    TFrmDaYinBase::FrxRpt1UserFunction(name, args);
    const QString upper = name.toUpper();
    if (upper == QStringLiteral("f细项记录数").toUpper())
        fFunResult = CdsCb.rowCount();
    else if (upper == QStringLiteral("f最少打印行").toUpper())
        fFunResult = SEdtedt1->value();
    return fFunResult;
}

void TFrmDanJuDaYinBase::AddDatasets(ReportDataSources &sources)
{
    TFrmDaYinBase::AddDatasets(sources);
    sources.addDataset(QStringLiteral("主表"), CdsZb);
    sources.setAliases(QStringLiteral("主表"), ZbAliases);
    if (HasConBiao) {
        sources.addDataset(QStringLiteral("从表"), CdsCb);
        sources.setAliases(QStringLiteral("从表"), CbAliases);
    }
    sources.addDataset(QStringLiteral("空行"), CdsKongHang);
    sources.setAliases(QStringLiteral("空行"), QStringList{QStringLiteral("xh=序号")});
}

void TFrmDanJuDaYinBase::buKonhang()
{
    CdsKongHang = reportBlankRows(CdsCb.rowCount(), SEdtedt1->value());
}

QString TFrmDanJuDaYinBase::MinNumKey() const
{
    return MuBanLeiXin + MuBanMin + QStringLiteral("MinNum");
}

bool TFrmDanJuDaYinBase::SetZhi()
{
    SEdtedt1->setValue(fIniFile.isEmpty() ? DefaultLines
                                          : IniReadInt(MinNumKey(), sName, fIniFile, DefaultLines));
    buKonhang();
    return true;
}

void TFrmDanJuDaYinBase::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        FormCreate();
        SetZhi();
    }
    TFrmDaYinBase::showEvent(event);
}

void TFrmDanJuDaYinBase::btn1Click()
{
    buKonhang();
    ShowReport();
}

void TFrmDanJuDaYinBase::FormClose()
{
    TFrmDaYinBase::FormClose();
    if (!fIniFile.isEmpty())
        IniWriteInt(MinNumKey(), sName, SEdtedt1->value(), fIniFile);
}

TFrmSonHuoDanDaYin::TFrmSonHuoDanDaYin(QWidget *AOwner) : TFrmDanJuDaYinBase(AOwner)
{
    setWindowTitle(QStringLiteral("送货单据打印"));
    setObjectName(QStringLiteral("FrmSonHuoDanDaYin"));
    sName = QStringLiteral("FrmSonHuoDanDaYin");
}

void TFrmSonHuoDanDaYin::FuChuZhi()
{
    ZbzdSetPro = &DanJuZbzdSet;
    CbzdSetPro = &DanJuCbzdSet;
    HasConBiao = true;
}
