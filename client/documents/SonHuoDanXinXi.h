#pragma once

#include "client/documents/DanJuXinXiBase.h"

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class TMyStringGrid;
class TMyStringGrid2;

// The delivery-note entry window "送货单据信息": header fields, the entry grid of
// the lines with pick lists from the word lists, amounts and total as cells are
// left, the checks and statements of a save.
class TFrmSonHuoDanXinXi : public TFrmDanJuXinXiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanXinXi(QWidget *AOwner = nullptr);

    QLineEdit *EdtDanJuBianHao = nullptr; // 单据编号
    QDateEdit *DtpYeWuRiQi = nullptr;     // 业务日期
    QComboBox *CbbJinSouRen = nullptr;    // 经手人 (operator names)
    QLineEdit *EdtDinDanHao = nullptr;    // 订单号
    QComboBox *CbbKeHuMinCen = nullptr;   // 客户名称 (customer word list)
    QLineEdit *EdtBeiZu = nullptr;        // 备 注
    QLineEdit *EdtDanJuJinE = nullptr;    // 单据金额, read-only
    QCheckBox *ChkYiRuZang = nullptr;     // 已入账, shown only
    TMyStringGrid2 *StrGrd1 = nullptr;
    // Invisible holders of the pick lists: product names, models, units.
    QComboBox *CbbSangPinMinCen = nullptr;
    QComboBox *CbbXinHaoGuiGe = nullptr;
    QComboBox *CbbDanWei = nullptr;
    QPushButton *btn4 = nullptr; // +
    QPushButton *btn6 = nullptr; // -
    QPushButton *btn5 = nullptr; // > column settings
    QMenu *pm1 = nullptr;
    QAction *N1 = nullptr; // 删除当前行
    QAction *N2 = nullptr; // 追加一行

    void ChuShiZhi() override;
    bool FillCtrls() override;
    bool BeforeSaveCheck() override;
    QStringList SetSaveSql() override;
    QStringList SetCmdSql() override;
    bool ChuShiUi() override;
    void SetSelfReadOnly() override;
    void DelSelfText() override;

    // Grid events.
    void StrGrd1SelectCell(TMyStringGrid *Sender, int ACol, int ARow, bool &CanSelect);
    void StrGrd1Exit(TMyStringGrid *Sender);
    // Row commands.
    void btn4Click();
    void btn6Click();
    void btn5Click();
    void N1Click();
    void N2Click();

    // Grid column of a caption ("商品名称", "单价" ...), -1 when not shown.
    int GridCol(const QString &caption) const;

protected:
    void FormClose() override;

private:
    // Normalises row `row` (price, quantity, amount) and shows the new total.
    void NormaliseRow(int row);
    void ShowTotal();
};
