#pragma once

#include "client/printing/DaYinBase.h"
#include "shared/ColInfo.h"

class QSpinBox;
class QWidget;

// Base of the document print windows: the header "主表" (one row), the lines
// "从表", and the blank rows "空行" that fill a short document up to the minimum
// number of printed lines, which is kept per template.
class TFrmDanJuDaYinBase : public TFrmDaYinBase {
    Q_OBJECT
public:
    explicit TFrmDanJuDaYinBase(QWidget *AOwner = nullptr);
    ~TFrmDanJuDaYinBase() override;

    static constexpr int MinLines = 1;
    static constexpr int MaxLines = 50;
    static constexpr int DefaultLines = 10;

    DataPacket CdsZb;       // "主表", filled by the caller
    DataPacket CdsCb;       // "从表", filled by the caller
    DataPacket CdsKongHang; // "空行": field xh
    QStringList ZbAliases;  // "FIELD=别名" of "主表"
    QStringList CbAliases;  // ... of "从表"
    QWidget *pnl3 = nullptr;
    QLabel *lbl3 = nullptr;
    QSpinBox *SEdtedt1 = nullptr; // 最少条目数
    TCols_vt Zbzd;
    TCols_vt Cbzd;
    bool HasConBiao = false;
    TLbzdSetProcedure ZbzdSetPro = nullptr;
    TLbzdSetProcedure CbzdSetPro = nullptr;

    // The blank rows for the spin edit's current value.
    void buKonhang();
    // Key of the stored minimum: kind + name + "MinNum".
    QString MinNumKey() const;
    bool SetZhi() override;
    QVariant FrxRpt1UserFunction(const QString &name, const QVariantList &args) override;
    void btn1Click() override;

    // "FIELD=别名" of every column that is not always hidden.
    static QStringList AliasesOf(const TCols_vt &cols);

protected:
    void FrxAddFunction() override;
    void AddDatasets(ReportDataSources &sources) override;
    void showEvent(QShowEvent *event) override;
    void FormClose() override;
    // Fills the column models and aliases after FuChuZhi chose them.
    void FormCreated() override;
};

// Print window of delivery notes.
class TFrmSonHuoDanDaYin : public TFrmDanJuDaYinBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};
