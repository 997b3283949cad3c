#pragma once

#include "client/core/BaseForm.h"
#include "client/statistics/TonJiTiaoJianPanel.h"
#include "platform/dataset/DataPacket.h"
#include "shared/ColInfo.h"

#include <functional>

class DataGrid;
class DataSetModel;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class QHBoxLayout;
#include "client/printing/DaYinBase.h"

// Creates the print window of a statistics kind.
using TBaoBiaoDaYinClass = TDaYinClass;

// Base of the statistics windows: conditions on the left, the result grid on
// the right, "生成报表", "保存Excel" and "打印报表". What is queried, how the
// conditions are checked and what the footers show come from the next level.
class TFrmTonJiBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmTonJiBase(QWidget *AOwner = nullptr);
    ~TFrmTonJiBase() override;

    void ChuShiZhi() override;

    // "生成报表": right, check, where clause, query, footers; false when any step stopped.
    bool btn5Click();
    // "保存Excel", "打印报表", left-panel toggle, "排序设置".
    void btn4Click();
    void btn3Click();
    void btn12Click();
    void btn1Click();

    // Whether a result is loaded (the last run succeeded at least once).
    bool HasResult() const { return m_hasResult; }

    // Left: condition page
    QTabWidget *pgc1 = nullptr;
    QWidget *ts1 = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QVBoxLayout *TiaoJianLayout = nullptr; // derived windows put their panels here
    QLabel *lbl3 = nullptr;
    QPushButton *btn5 = nullptr;  // 生成报表
    QPushButton *btn12 = nullptr; // < / >
    // Tool bar
    QFrame *tlb1 = nullptr;
    QHBoxLayout *ToolLayout = nullptr;
    QPushButton *btn4 = nullptr;      // 保存Excel
    QPushButton *btn3 = nullptr;      // 打印报表
    QPushButton *btn1 = nullptr;      // 排序设置 (hidden here)
    QLabel *pnl4 = nullptr;           // title
    QHBoxLayout *ToolRight = nullptr; // right end of the tool bar row
    // Right: results
    QTabWidget *pgc2 = nullptr;
    QWidget *ts3 = nullptr;
    DataGrid *DbGrdEh1 = nullptr;
    QLabel *Panel1 = nullptr; // busy panel

    DataSetModel *ClientDataSetZb = nullptr;
    DataPacket CdsTonJiTiaoJian; // the conditions of the last run, one row

    TLbzdSetProcedure ZbzdSetPro = nullptr;
    TCols_vt Zbzd;
    int TonJiQx = 0;
    QString DanJuMuBanName;
    TBaoBiaoDaYinClass BaoBiaoDaYinClass;
    QString Zst;
    QString fSqlTiaoJian;
    TTonJiTiaoJianPanel *Tj = nullptr;

    // Where "保存Excel" asks for its file; tests replace it. Empty cancels.
    std::function<QString(const QString &suggested)> AskSaveFileName;

    // Virtual operations of the statistics: check, where clause, query, footers.
    virtual bool SetSqlTiaoJian();
    virtual void SetJieGuoCap() = 0;
    virtual bool OpenDb() = 0;
    virtual bool BeforetonJiCheck();

    // The file the grid layout is kept in.
    QString ColumnsFile() const;

protected:
    void showEvent(QShowEvent *event) override;
    void FormClose() override;
    void resizeEvent(QResizeEvent *event) override;

    // Adds the condition page with the given presets; derived bases call it in
    // their constructors.
    void AddTiaoJianPanel(TTuBiaoRiQi presets);
    // The condition record of the last run; derived windows add fields.
    virtual DataPacket TonJiTiaoJianCds(const TTonJiTiaoJian &c) const;
    // Runs the query and loads the result; false keeps the previous result.
    // `shape` may add or order rows before they are shown.
    bool LoadResult(const QString &sql, const std::function<void(DataPacket &)> &shape = {});
    // Called once the window shows, after the columns are in place.
    virtual void AfterShow() {}
    void SetBtn1Caption();

    TTonJiTiaoJian fTiaoJian; // conditions of the last run that passed the check
    bool m_hasResult = false;

private:
    bool CheckResult() const;
    void CentreBusyPanel();
    bool m_shown = false;
};
