#pragma once

#include "client/core/BaseForm.h"

class DataGrid;
class DataSetModel;
class QPushButton;

// "操作员管理": the operators of the account set, added, deleted, given rights
// and new passwords. Every change goes to the server as one write whose command
// (1139 added, 1141 deleted) updates this list and the lists of the other
// clients alike.
class TFrmCaoZuoYuanGuanLi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCaoZuoYuanGuanLi(QWidget *AOwner = nullptr);

    void ChuShiZhi() override;
    void ExecuteCmd(const TCommandInfo &cmd) override;

    // Loads the operator names; false (after the message) when the server refused.
    bool LoadList();
    bool Loaded() const { return m_loaded; }
    // Operator names as listed, in order.
    QStringList Names() const;
    // Name of the current row; empty when none.
    QString CurrentName() const;
    // Makes the row of `name` (case ignored) current; false when it is not listed.
    bool SelectName(const QString &name);

    void btnAddClick();
    void btnDeleteClick();
    void btnRightsClick();
    void btnPasswordClick();

    DataGrid *DbGrd1 = nullptr;
    DataSetModel *Cds1 = nullptr;
    QPushButton *btnAdd = nullptr;      // 添加
    QPushButton *btnDelete = nullptr;   // 删除
    QPushButton *btnRights = nullptr;   // 设置权限
    QPushButton *btnPassword = nullptr; // 修改密码
    QPushButton *btnExit = nullptr;     // 退出

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FirstShow();
    int RowOf(const QString &name) const;
    void ChangeOwnPassword();
    void ChangeOtherPassword(const QString &name);

    bool m_started = false;
    bool m_loaded = false;
};
