#pragma once

#include "client/statistics/TonJiTuBiaoBase.h"

// The seven sales charts; each names its grouping, settings, columns and template kind.

class TFrmTonJiTuBiaoAnRi : public TFrmTonJiTuBiaoBase {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnRi(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
};

class TFrmTonJiTuBiaoAnYue : public TFrmTonJiTuBiaoBase {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnYue(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
};

class TFrmTonJiTuBiaoAnNian : public TFrmTonJiTuBiaoBase {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnNian(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
};

class TFrmTonJiTuBiaoAnJinSouRen : public TFrmTonJiTuBiaoBase {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnJinSouRen(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
};

class TFrmTonJiTuBiaoAnKeHu : public TFrmTonJiTuBiaoBase {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnKeHu(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
};

class TFrmTonJiTuBiaoAnSangPinMin : public TFrmTonJiTuBiaoBase {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnSangPinMin(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
};

class TFrmTonJiTuBiaoAnSangPin : public TFrmTonJiTuBiaoBase {
    Q_OBJECT
public:
    explicit TFrmTonJiTuBiaoAnSangPin(QWidget *AOwner = nullptr);
    void ChuShiZhi() override;
};
