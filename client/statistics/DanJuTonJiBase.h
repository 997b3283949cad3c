#pragma once

#include "client/documents/DanJuXinXiBase.h"
#include "client/statistics/TonJiBase.h"

// Statistics over documents: the condition page with its presets, the query
// with the user's sort, sort marks and title-click sorting, "排序设置",
// "置列显示" and "查看单据". Derived windows set names, tables and columns.
class TFrmDanJuTonJiBase : public TFrmTonJiBase {
    Q_OBJECT
public:
    explicit TFrmDanJuTonJiBase(QWidget *AOwner = nullptr);

    QPushButton *btn9 = nullptr; // 查看单据
    QPushButton *btn2 = nullptr; // 置列显示

    TDanJuXinXiClass DanJuXinXiClass;
    QString DanJuXinXiSname;

    bool OpenDb() override;
    // The statement OpenDb sends.
    QString OpenDbSql() const;

    void btn9Click();
    void btn2Click();
    void DbGrdEh1TitleBtnClick(const QString &field);

protected:
    void AfterShow() override;
};
