#pragma once

#include "client/documents/DanJuGuanLiBase.h"

#

// The delivery-note list "送货单据管理": the document list on shdzb / shdcb
// with the delivery-note rights and a totals row under the lines.
class TFrmSonHuoDanGuanLi : public TFrmDanJuGuanLiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanGuanLi(QWidget *AOwner = nullptr);

    void ChuShiZhi() override;
    // Quantity and amount totals, "合计" under the first other visible column.
    void SetHeJiRow() override;
};
