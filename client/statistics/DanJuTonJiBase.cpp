#include "client/statistics/DanJuTonJiBase.h"

#include "client/documents/ColInfoSet.h"
#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "shared/Ini.h"
#include "shared/Messages.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
const QString IsShowModalKey = QStringLiteral("IsShowModal");
}

TFrmDanJuTonJiBase::TFrmDanJuTonJiBase(QWidget *AOwner) : TFrmTonJiBase(AOwner)
{
    setWindowTitle(QStringLiteral("单据统计基础窗口"));
    btn1->show();
    btn9 = new QPushButton(QStringLiteral("查看单据"), tlb1);
    btn2 = new QPushButton(QStringLiteral("置列显示"), tlb1);
    for (QPushButton *b : {btn9, btn2}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
    }
    ToolLayout->insertWidget(ToolLayout->indexOf(btn1) + 1, btn2);
    ToolLayout->insertWidget(ToolLayout->indexOf(btn1) + 1, btn9);
    AddTiaoJianPanel(TTuBiaoRiQi::DanJu);
    connect(btn9, &QPushButton::clicked, this, &TFrmDanJuTonJiBase::btn9Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmDanJuTonJiBase::btn2Click);
    connect(DbGrdEh1, &DataGrid::titleClicked, this, &TFrmDanJuTonJiBase::DbGrdEh1TitleBtnClick);
    connect(DbGrdEh1, &DataGrid::rowActivated, this, &TFrmDanJuTonJiBase::btn9Click);
    connect(Tj->cbb3, &QComboBox::currentIndexChanged, Tj, qOverload<>(&TTonJiTiaoJianPanel::cbb3Change));
}

void TFrmDanJuTonJiBase::AfterShow()
{
    Tj->cbb3Change();
    Tj->LoadWordLists();
}

QString TFrmDanJuTonJiBase::OpenDbSql() const
{
    return DuiZangSql(Zbzd, Zst, fSqlTiaoJian);
}

bool TFrmDanJuTonJiBase::OpenDb()
{
    if (!LoadResult(OpenDbSql()))
        return false;
    FormatCds(Zbzd, ClientDataSetZb);
    SetTitleSortMark(Zbzd, DbGrdEh1);
    return true;
}

void TFrmDanJuTonJiBase::DbGrdEh1TitleBtnClick(const QString &field)
{
    if (Zbzd.SetSort(field) && m_hasResult)
        OpenDb();
}

void TFrmDanJuTonJiBase::btn2Click()
{
    SetColSortandWidthFromDbGrd(Zbzd, DbGrdEh1);
    TFrmColInfoSet dialog(this);
    dialog.Lbzd = &Zbzd;
    dialog.ShowType = Xs;
    dialog.exec();
    if (!dialog.HasSave)
        return;
    FillDbgrdCol(Zbzd, DbGrdEh1);
    SetTitleSortMark(Zbzd, DbGrdEh1);
    SetJieGuoCap();
}

void TFrmDanJuTonJiBase::btn9Click()
{
    const int row = DbGrdEh1->currentRow();
    if (!m_hasResult || row < 0 || row >= ClientDataSetZb->rowCount()) {
        MsgHint(QStringLiteral("当前没有可供操作的记录！"));
        return;
    }
    const QString lsh = ClientDataSetZb->value(row, QStringLiteral("lsh")).toString();
    // Viewing from here always opens a dialog; the user's choice for the
    // document window elsewhere is put back afterwards.
    const bool remembered =
        fIniFile.isEmpty() || IniReadBool(IsShowModalKey, DanJuXinXiSname, fIniFile, true);
    TFrmDanJuXinXiBase::OpenDanJuXinXi(DanJuXinXiClass, this, djxsfsChaKan, lsh, Handle(), true);
    if (!fIniFile.isEmpty())
        IniWriteBool(IsShowModalKey, DanJuXinXiSname, remembered, fIniFile);
}
