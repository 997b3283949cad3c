#pragma once

#include "client/statistics/DanJuTonJiBase.h"

// "送货单据对账": one row per delivery note in force, with the total amount.
class TFrmSonHuoDanJuDuiZang : public TFrmDanJuTonJiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanJuDuiZang(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
    void SetJieGuoCap() override;
};

// "送货明细对账": one row per detail line, with quantity and amount totals.
class TFrmSonHuoMinXiDuiZang : public TFrmDanJuTonJiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoMinXiDuiZang(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
    void SetJieGuoCap() override;
};
