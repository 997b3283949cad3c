#pragma once

#include "client/printing/BaoBiaoDaYinBase.h"
#include "client/statistics/TonJiBase.h"

// The print windows of the statistics: each chooses the result columns and the
// fields of "统计条件" its templates see.

enum class TTonJiDaYinKind { DanJuDuiZang, MinXiDuiZang, TbAnRi, TbAnYue, TbAnNian, TbAnJinSouRen, TbAnKeHu, TbAnSangPinMin, TbAnSangPin };

// The print window class of a statistics kind.
TBaoBiaoDaYinClass TonJiDaYinClass(TTonJiDaYinKind kind);

// The template choice of the print sequence: false when cancelled; else the
// template name, the file it was written to and whether to preview.
bool ChooseTonJiMuBan(QWidget *owner, const QString &kind, QString *name, QString *file, bool *preview);

// Creates the print window, loads the result and the conditions (only the fields
// the window declares), then previews or prints directly. True when printed.
bool TonJiDaYin(QWidget *owner, const TBaoBiaoDaYinClass &windowClass, const QString &kind, const QString &name,
                const QString &file, const DataPacket &result, const DataPacket &conditions, bool preview);

// Base of the statistics print windows here: the declared condition fields.
class TFrmTonJiDaYin : public TFrmBaoBiaoDaYinBase {
    Q_OBJECT
public:
    using TFrmBaoBiaoDaYinBase::TFrmBaoBiaoDaYinBase;
    // Keeps the declared fields of a condition record, in their order.
    void LoadTiaoJian(const DataPacket &conditions);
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
