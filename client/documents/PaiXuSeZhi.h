#pragma once

#include "client/core/BaseForm.h"
#include "shared/ColInfo.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TMyStringGrid;

// Sort settings dialog "排序设置": single-column sort (by title clicks) or a
// list of sort columns with their directions. Edits the caller's model in
// place on "保存"; the caller then looks at HadSave.
class TFrmPaiXuSeZhi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmPaiXuSeZhi(QWidget *parent = nullptr);

    QFrame *pnlTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QFrame *pnl1 = nullptr;
    QRadioButton *RBtn1 = nullptr; // 单列排序
    QLabel *lblNote1 = nullptr;
    QFrame *pnl2 = nullptr;
    QRadioButton *RBtn2 = nullptr; // 多列排序
    QLabel *lblNote2 = nullptr;
    QFrame *pnl5 = nullptr;
    QListWidget *lst1 = nullptr;         // columns that can take part
    QPushButton *btn3 = nullptr;         // >> add
    QPushButton *btn4 = nullptr;         // << remove
    QPushButton *btn5 = nullptr;         // move up
    QPushButton *btn6 = nullptr;         // move down
    TMyStringGrid *ValLstEdt1 = nullptr; // 列名 / 排序方式
    QPushButton *btn1 = nullptr;         // 保存
    QPushButton *btn2 = nullptr;         // 取消

    TCols_vt *Lbzd = nullptr; // owned by the caller
    bool HadSave = false;

    // Loads the model into the controls; runs whenever the dialog is shown.
    void FormShow();
    // Rows of the sort list (the header row not counted).
    int SortRowCount() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RBtn1Click();
    void RBtn2Click();
    void ApplyState();
    void AddSortRow(const QString &caption, const QString &direction);
    void btn3Click();
    void btn4Click();
    void btn5Click();
    void btn6Click();
    void btn1Click();
    void btn2Click();
};
