#pragma once

#include "client/printing/BaoBiaoDaYinBase.h"
#include "client/statistics/TonJiBase.h"

// The print windows of the statistics: each chooses the result columns and the
// fields of "统计条件" its templates see.

enum class TTonJiDaYinKind {
    DanJuDuiZang,
    MinXiDuiZang,
    TbAnRi,
    TbAnYue,
    TbAnNian,
    TbAnJinSouRen,
    TbAnKeHu,
    TbAnSangPinMin,
    TbAnSangPin
};

// The print window class of a statistics kind.
TBaoBiaoDaYinClass TonJiDaYinClass(TTonJiDaYinKind kind);

// Base of the statistics print windows here: the declared condition fields.
class TFrmTonJiDaYin : public TFrmBaoBiaoDaYinBase {
    Q_OBJECT
public:
    using TFrmBaoBiaoDaYinBase::TFrmBaoBiaoDaYinBase;
    // The declared fields of a condition record, in their order.
    DataPacket DeclaredTiaoJian(const DataPacket &conditions) const;

protected:
    // "统计条件" shows templates only the fields this window declares.
    void AddDatasets(ReportDataSources &sources) override;
};

class TFrmSonHuoDanJuDuiZangDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanJuDuiZangDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};

class TFrmSonHuoMinXiDuiZangDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmSonHuoMinXiDuiZangDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};

class TFrmTonJiTuBiaoAnRiDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnRiDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};

class TFrmTonJiTuBiaoAnYueDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnYueDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};

class TFrmTonJiTuBiaoAnNianDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnNianDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};

class TFrmTonJiTuBiaoAnJinSouRenDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnJinSouRenDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};

class TFrmTonJiTuBiaoAnKeHuDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnKeHuDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};

class TFrmTonJiTuBiaoAnSangPinMinDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnSangPinMinDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};

class TFrmTonJiTuBiaoAnSangPinDaYin : public TFrmTonJiDaYin {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnSangPinDaYin(QWidget *AOwner = nullptr);

protected:
    void FuChuZhi() override;
};
