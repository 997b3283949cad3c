#pragma once

#include "client/core/BaseForm.h"
#include "client/documents/DanJuXinXiBase.h"
#include "shared/ColInfo.h"

#include <QPointer>

class DataGrid;
class DataSetModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTimer;
class QAction;

// Base of the document lists: the documents of one kind page by page in the
// header grid, the lines of the current document below, a quick condition and
// combined conditions, single or multi-column sort, column layouts kept per
// account set, and the actions on the current document (view, add, modify,
// void, restore, delete, flags, batch settlement). Derived lists name their
// tables, rights, column sets and entry window in ChuShiZhi.
class TFrmDanJuGuanLiBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmDanJuGuanLiBase(QWidget *AOwner = nullptr);
    ~TFrmDanJuGuanLiBase() override;

    // Account-set files; derived windows call it first in their own ChuShiZhi.
    void ChuShiZhi() override;
    void ExecuteCmd(const TCommandInfo &cmd) override;

    // Footer of the detail grid, prepared after every detail load.
    virtual void SetHeJiRow() = 0;

    // Queries the current page with the current condition; false keeps the rows shown.
    bool DbGrd1Fill();
    void SetREdt1Text();
    // The status line as plain text.
    QString REdt1PlainText() const;
    void SetDbGrd1Caption();
    // Lines of the current header row into the detail grid.
    void ClientDataSetZbAfterScroll();
    // The current row's serial number; empty when there is none.
    QString CurrentLsh() const;
    // Whether a quick or combined search is active (btn28 showing).
    bool SearchActive() const;

    // Opens the entry window in `mode` (view, add, modify), as a dialog or a
    // tab as the entry window's "IsShowModal" setting says.
    void OpenDanJuXinXi(TDanJuXianShiFangShi mode, const QString &lsh);

    // Tool bar
    QFrame *tlb1 = nullptr;
    QPushButton *btn4 = nullptr;  // 查看
    QPushButton *btn5 = nullptr;  // 添加
    QPushButton *btn6 = nullptr;  // 修改
    QPushButton *btn17 = nullptr; // 刷新
    QPushButton *btn1 = nullptr;  // 作废
    QPushButton *btn3 = nullptr;  // 恢复
    QPushButton *btn7 = nullptr;  // 删除
    QPushButton *btn15 = nullptr; // 批量结账
    QPushButton *btn9 = nullptr;  // 打印
    QPushButton *btn16 = nullptr; // 置未打印
    QPushButton *btn13 = nullptr; // 设置
    QFrame *pnl3 = nullptr;       // quick condition
    QComboBox *cbb1 = nullptr;    // field
    QComboBox *cbb2 = nullptr;    // relation
    QLineEdit *Edt1 = nullptr;
    QDateTimeEdit *dtp1 = nullptr;
    QPushButton *btn12 = nullptr; // 查找
    QPushButton *btn28 = nullptr; // 关闭查找

    // Combined conditions
    QFrame *pnlLeft = nullptr;
    QGroupBox *grp1 = nullptr;
    QCheckBox *ChkLuRuYuan = nullptr;
    QComboBox *CbbLuRuYuan = nullptr;
    QComboBox *CbbLuRuYuanTj = nullptr;
    QCheckBox *ChkJinSouRen = nullptr;
    QComboBox *CbbJinSouRen = nullptr;
    QComboBox *CbbJinSouRenTj = nullptr;
    QCheckBox *ChkKeHuMin = nullptr;
    QComboBox *CbbKeHuMin = nullptr;
    QComboBox *CbbKhHuTj = nullptr;
    QCheckBox *ChkYouXiaoZhuangTai = nullptr;
    QRadioButton *RBtnWeiZuoFei = nullptr;
    QRadioButton *RBtnYiZuoFei = nullptr;
    QCheckBox *ChkRuZangZuangTai = nullptr;
    QRadioButton *RBtnWeiRuZang = nullptr;
    QRadioButton *RBtnYiRuZang = nullptr;
    QCheckBox *ChkDaYinZhuangTai = nullptr;
    QRadioButton *RBtnWeiDaYin = nullptr;
    QRadioButton *RBtnYiDaYin = nullptr;
    QCheckBox *ChkYeWuRiQi = nullptr;
    QComboBox *CbbRiQiDuan = nullptr;
    QDateEdit *DtpQ = nullptr;
    QDateEdit *DtpZ = nullptr;
    QPushButton *btn18 = nullptr; // 查找
    QPushButton *btn19 = nullptr; // < / >

    // Right panel
    QFrame *pnlRight = nullptr;
    QPushButton *btn21 = nullptr; // 上一页
    QPushButton *btn23 = nullptr; // 下一页
    QPushButton *btn24 = nullptr; // 到首页
    QPushButton *btn25 = nullptr; // 到尾页
    QPushButton *btn26 = nullptr; // 到指定页
    QPushButton *btn27 = nullptr; // 修改每页记录数
    QPushButton *btn22 = nullptr; // 多列排序 / 单列排序
    QLabel *REdt1 = nullptr;
    DataGrid *DbGrdEhZb = nullptr;
    QSplitter *spl5 = nullptr;
    QPushButton *btn20 = nullptr; // ∨ / ∧
    DataGrid *DbGrdEhCb = nullptr;

    QMenu *pm1 = nullptr; // header grid
    QMenu *pm2 = nullptr; // under 设置
    QAction *N2 = nullptr, *N19 = nullptr, *N3 = nullptr, *N5 = nullptr, *N7 = nullptr, *N9 = nullptr,
            *N11 = nullptr, *N13 = nullptr, *N14 = nullptr, *N6 = nullptr, *N1 = nullptr;

    DataSetModel *ClientDataSetZb = nullptr;
    DataSetModel *ClientDataSetCb = nullptr;
    QTimer *Timer1 = nullptr;

    TCols_vt Zbzd;
    TCols_vt Cbzd;
    QString fSqlTiaoJian;
    int fCurrentPage = 1;
    int fPagesCount = 0;
    int fRecordCount = 0;
    int fRecordInAPage = 50;
    QString ZTb, ZSt, CTb, CSt;
    TLbzdSetProcedure ZbzdSetPro = nullptr;
    TLbzdSetProcedure CbzdSetPro = nullptr;
    int DjTjQx = 0, DjXgQx = 0, DjZfQx = 0, DjHfQx = 0, DjScQx = 0, DjRzQx = 0, DjCzQx = 0, DjDyQx = 0,
        DjZwdy = 0, DjPlCzQx = 0;
    QString DanJuXinXiSname;
    QString DanJuMuBanName;
    QString DanJuDaYinClass; // print window class name
    TDanJuXinXiClass DanJuXinXiClass;

    // Actions (buttons and pop-up menu)
    void btn4Click();  // view
    void btn5Click();  // add
    void btn6Click();  // modify
    void btn1Click();  // void
    void btn3Click();  // restore
    void btn7Click();  // delete
    void btn16Click(); // mark not printed
    bool btn9Click();  // print; true when printed
    void N13Click();   // post
    void N14Click();   // unpost
    void btn15Click(); // batch settlement
    // Search
    void btn12Click(); // quick condition
    void btn28Click(); // close the search
    void btn18Click(); // combined conditions
    void cbb1Change();
    void CbbRiQiDuanChange();
    // Paging
    void btn21Click();
    void btn23Click();
    void btn24Click();
    void btn25Click();
    void btn26Click();
    void btn27Click();
    void btn22Click();
    void DbGrdEhZbTitleClick(const QString &field);
    void btn19Click();
    void btn20Click();

protected:
    void showEvent(QShowEvent *event) override;
    void FormClose() override;

    QString HeaderQuery(const QString &lsh) const;
    // The row and right checks every action on the current document starts with.
    bool CheckRow() const;
    bool CheckRight(int right) const;
    TCommandInfo ChangeCommand(qint32 messageId) const;

private:
    void BuildControls();
    QWidget *BuildLeftPanel();
    QWidget *BuildRightPanel();
    void DuRuIniZhi();
    void Cbb1Fill();
    void ChuShiUi();
    void FetchWordLists();
    void Timer1Timer();
    void SetPnl3Width();
    void GoToPage(int page);
    void ApplySearch(const QString &where);
    void EnableConditionControls();
    void ShowColumnSettings(bool header);
    void SaveLayout();
    void SetFlag(const QString &setClause, int right, const QString &ok, const QString &failed);
    void VoidOrRestore(bool restore);
    // Moves the header cursor without loading lines; -1 leaves none current.
    void SelectRowQuietly(int row);
    int RowOfLsh(const QString &lsh) const;
    QString HeaderColumnsFile() const;
    QString DetailColumnsFile() const;

    bool m_quietScroll = false;
    bool m_shown = false;
};
