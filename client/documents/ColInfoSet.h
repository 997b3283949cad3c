#pragma once

#include "shared/ColInfo.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class TMyStringGrid;

// Which mode of the columns the dialog edits: the fill mode (entry grid) or
// the display mode (lists).
enum TSetType { Tx = 0, Xs = 1 };

// Column settings dialog "列设置": order, alignment, display or fill mode of
// the columns and, for lists, the number of locked columns. It edits the
// caller's model in place on "保存当前设置"; the caller then looks at HasSave.
class TFrmColInfoSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmColInfoSet(QWidget *parent = nullptr);

    QFrame *PnlCaption = nullptr;
    QLabel *lblCaption = nullptr;
    TMyStringGrid *StrGrd1 = nullptr;
    QPushButton *btn1 = nullptr; // 切换对齐方式
    QPushButton *btn5 = nullptr; // 切换是否显示 / 切换是否填写
    QPushButton *btn3 = nullptr; // 向上移动
    QPushButton *btn4 = nullptr; // 向下移动
    QPushButton *btn2 = nullptr; // 保存当前设置
    QPushButton *btn6 = nullptr; // 取消不作保存
    QLabel *lbl1 = nullptr;
    QSpinBox *se1 = nullptr;

    TCols_vt *Lbzd = nullptr; // owned by the caller
    bool HasSave = false;
    TSetType ShowType = Xs;

    // Fills the grid from the model; runs whenever the dialog is shown.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool CheckRow(int &row) const;
    void btn1Click();
    void btn5Click();
    void btn3Click();
    void btn4Click();
    void btn2Click();
    void btn6Click();
    // Hidden for good in the current view: never listed, kept at the end.
    bool LeftOut(const TColInfo_vt &info) const;
    QString ModeText(const TColInfo_vt &info) const;
};
