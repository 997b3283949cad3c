#pragma once

#include "client/core/BaseForm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The operator names into every box of `operators` and the customers into
// `customers`, fetched in one call; "取常用词列表失败！" when that fails.
void FillCanYonCi(const QList<QComboBox *> &operators, QComboBox *customers);

// Batch settlement "批量结账": collects the notes to post (by document numbers,
// or by customer, handler and business dates) and prepares the one statement
// that posts them. The list sends it.
class TFrmPiLiangJieZang : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmPiLiangJieZang(QWidget *AOwner = nullptr);

    void ChuShiZhi() override;

    QRadioButton *rb1 = nullptr; // by document numbers
    QFrame *pnl5 = nullptr;
    QLineEdit *EdtDanJuBianHao = nullptr;
    QRadioButton *rb2 = nullptr; // by conditions
    QFrame *pnl4 = nullptr;
    QCheckBox *ChkKeHuMin = nullptr;
    QComboBox *CbbKeHuMin = nullptr;
    QCheckBox *ChkJinSouRen = nullptr;
    QComboBox *CbbJinSouRen = nullptr;
    QCheckBox *ChkYeWuRiQi = nullptr;
    QComboBox *cbb3 = nullptr;
    QDateEdit *dtpQ = nullptr;
    QDateEdit *dtpZ = nullptr;
    QPushButton *btn1 = nullptr; // 按条件结账
    QPushButton *btn2 = nullptr; // 取消
    QLabel *lbl5 = nullptr;

    QStringList ExeSql; // the one statement to run
    bool SelOk = false;

    // Loads the word lists and the dates; runs when the dialog is shown.
    void FormShow();
    void btn1Click();
    // "Today" for the date presets; tests fix it.
    QDate Today;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyState();
    void cbb3Change();
};
