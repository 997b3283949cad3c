#pragma once

#include "client/printing/DaYinBase.h"
#include "shared/ColInfo.h"

// Base of the statistics print windows: the result "主表" and the conditions it
// was made with, "统计条件" (one row). A concrete window chooses ZbzdSetPro and
// the fields and aliases of the conditions in its FuChuZhi.
class TFrmBaoBiaoDaYinBase : public TFrmDaYinBase {
    Q_OBJECT
public:
    explicit TFrmBaoBiaoDaYinBase(QWidget *AOwner = nullptr);
    ~TFrmBaoBiaoDaYinBase() override;

    DataPacket Cds1;                  // "主表": the statistics result
    DataPacket CdsTonJiTiaoJian;      // "统计条件": one row
    QStringList ZbAliases;            // "FIELD=别名" of "主表", from Zbzd
    QStringList TonJiTiaoJianAliases; // "FIELD=别名" of "统计条件"
    TCols_vt Zbzd;
    TLbzdSetProcedure ZbzdSetPro = nullptr;

    bool SetZhi() override;
    // Called by the caller after loading the datasets; nothing to do here.
    virtual void SetOtherCds();

protected:
    void AddDatasets(ReportDataSources &sources) override;
    void showEvent(QShowEvent *event) override;
    void FuChuZhi() override {}
    void FormCreated() override;
};
