#pragma once

#include "client/core/BaseForm.h"
#include "shared/XtszInfo.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The two statements that replace the settings row with `info` (YxDk is not
// part of it: it stays with each client).
QStringList XtszSaveSql(const TXtszInfo &info);

// "系统设置": company details, decimal places, the four remember-new-words
// switches (all in the account set's one settings row, sent to every client
// with command 1138) and this client's own window switch.
class TFrmXiTonSeZhi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmXiTonSeZhi(QWidget *AOwner = nullptr);

    void ChuShiZhi() override;
    void btnSaveClick();

    // The dialog's values as a settings record.
    TXtszInfo DialogValues() const;

    bool HasSave = false;

    QTabWidget *pgc1 = nullptr;
    QLineEdit *edtGsmc = nullptr;
    QLineEdit *edtLxr = nullptr;
    QLineEdit *edtLxdz = nullptr;
    QLineEdit *edtYb = nullptr;
    QLineEdit *edtLxdh = nullptr;
    QLineEdit *edtCz = nullptr;
    QLineEdit *edtDzyx = nullptr;
    QLineEdit *EdtWangZan = nullptr;
    QSpinBox *seSlxs = nullptr;
    QSpinBox *seDjxsw = nullptr;
    QSpinBox *seJexs = nullptr;
    QCheckBox *ChkDanWei = nullptr;
    QCheckBox *ChkKeHuMinCen = nullptr;
    QCheckBox *ChkSangPinMin = nullptr;
    QCheckBox *ChkXinHao = nullptr;
    QCheckBox *ChkCuangKouDuoKai = nullptr;
    QPushButton *btnSave = nullptr;   // 保存
    QPushButton *btnCancel = nullptr; // 取消

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillFrom(const TXtszInfo &info);

    bool m_started = false;
};
