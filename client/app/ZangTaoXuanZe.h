#pragma once

#include "client/core/BaseForm.h"
#include "shared/ColInfo.h"

class DataGrid;
class DataSetModel;
class QPushButton;
class TDm1;

// "账套选择": lists the server's account sets, preselects the last one, and on
// entering sets the account-set globals and prepares the local folder (a copy
// of "defzt" on first use). Local folders of account sets the server no longer
// has are deleted while the list fills.
class TFrmZangTaoXuanZe : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmZangTaoXuanZe(TDm1 &dm, QWidget *AOwner = nullptr);

    void ChuShiZhi() override;

    DataGrid *DbGrd1 = nullptr;
    DataSetModel *Cds1 = nullptr;
    QPushButton *btn1 = nullptr; // 进入当前账套
    QPushButton *btn2 = nullptr; // 关闭
    TCols_vt Lbzd;

    bool HadSelect = false;

    // Column-configuration file of the grid.
    QString ConfigFile() const;
    // Fills the list; false (after a hint) when the server gave none.
    bool FillList();
    // "进入当前账套".
    void btn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void FormClose() override;

private:
    void FirstShow();
    void DeleteVanishedFolders();
    void SelectLast();

    TDm1 &m_dm;
    bool m_started = false;
};

// Copies the folder `from` with everything in it to `to` (created). False when
// anything could not be copied.
bool CopyFolder(const QString &from, const QString &to);
