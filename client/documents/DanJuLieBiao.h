#pragma once

#include "client/core/BaseForm.h"
#include "shared/ColInfo.h"

class DataGrid;
class DataSetModel;
class QLabel;
class QPushButton;
class TDm1;

// The delivery-note list as a plain paged list: header rows of one page in a
// grid, paging, single-column sorting by title clicks, and a re-query when a
// command says the notes changed. The menu opens it until the full list
// window (conditions, details, actions) is registered in its place.
class TFrmDanJuLieBiao : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmDanJuLieBiao(QWidget *AOwner = nullptr);

    void ChuShiZhi() override;
    void ExecuteCmd(const TCommandInfo &cmd) override;

    // Queries the current page; false keeps the rows shown.
    bool DbGrd1Fill();
    QString StatusText() const;

    DataGrid *DbGrd1 = nullptr;
    DataSetModel *ClientDataSetZb = nullptr;
    QPushButton *btnFirst = nullptr;   // 到首页
    QPushButton *btnPrior = nullptr;   // 上一页
    QPushButton *btnNext = nullptr;    // 下一页
    QPushButton *btnLast = nullptr;    // 到尾页
    QPushButton *btnRefresh = nullptr; // 刷新
    QLabel *REdt1 = nullptr;

    TCols_vt Zbzd;
    QString ZSt = QStringLiteral("shdzb");
    int fCurrentPage = 1;
    int fPagesCount = 0;
    int fRecordCount = 0;
    int fRecordInAPage = 50;

protected:
    void showEvent(QShowEvent *event) override;
    void FormClose() override;

private:
    QString ConfigFile() const;
    void GoToPage(int page);
    void TitleClick(const QString &field);
    void UpdateButtons();

    bool m_loaded = false;
};
