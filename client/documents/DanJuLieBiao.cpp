#include "client/documents/DanJuLieBiao.h"

#include "client/core/FailureBox.h"

#include "client/core/ClientGlobals.h"
#include "client/core/SuJuMuKuai.h"
#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "shared/DefaultColInfos.h"
#include "shared/Ini.h"
#include "shared/Log.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

namespace {
const QString PageSizeKey = QStringLiteral("fRecordInAPage");
constexpr qint64 SaveColumnsErrNo = 201104150902;
} // namespace

TFrmDanJuLieBiao::TFrmDanJuLieBiao(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("送货单管理"));
    setMinimumSize(600, 300);
    ClientDataSetZb = new DataSetModel(this);
    DbGrd1 = new DataGrid(this);
    DbGrd1->setObjectName(QStringLiteral("DbGrdEhZb"));
    DbGrd1->setDataModel(ClientDataSetZb);

    btnFirst = new QPushButton(QStringLiteral("到首页"), this);
    btnPrior = new QPushButton(QStringLiteral("上一页"), this);
    btnNext = new QPushButton(QStringLiteral("下一页"), this);
    btnLast = new QPushButton(QStringLiteral("到尾页"), this);
    btnRefresh = new QPushButton(QStringLiteral("刷新"), this);
    REdt1 = new QLabel(this);
    REdt1->setTextFormat(Qt::RichText);

    auto *paging = new QHBoxLayout;
    paging->addWidget(btnRefresh);
    paging->addSpacing(12);
    paging->addWidget(btnFirst);
    paging->addWidget(btnPrior);
    paging->addWidget(btnNext);
    paging->addWidget(btnLast);
    paging->addSpacing(12);
    paging->addWidget(REdt1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(paging);
    layout->addWidget(DbGrd1, 1);

    connect(btnFirst, &QPushButton::clicked, this, [this] { GoToPage(1); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { GoToPage(fCurrentPage - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { GoToPage(fCurrentPage + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { GoToPage(fPagesCount); });
    connect(btnRefresh, &QPushButton::clicked, this, &TFrmDanJuLieBiao::DbGrd1Fill);
    connect(DbGrd1, &DataGrid::titleClicked, this, &TFrmDanJuLieBiao::TitleClick);
}

void TFrmDanJuLieBiao::ChuShiZhi()
{
    sName = QStringLiteral("ShdGlSName");
    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
    fRecordInAPage = IniReadInt(PageSizeKey, sName, fIniFile, 50);
    if (fRecordInAPage <= 0)
        fRecordInAPage = 50;
    Zbzd = TCols_vt();
    DanJuZbzdSet(Zbzd);
    if (QFileInfo::exists(ConfigFile()))
        Zbzd.SetFromFile(ConfigFile());
    FillDbgrdCol(Zbzd, DbGrd1);
}

QString TFrmDanJuLieBiao::ConfigFile() const
{
    return fConfigPath + sName + QStringLiteral("_db1.db");
}

void TFrmDanJuLieBiao::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    DbGrd1Fill();
}

bool TFrmDanJuLieBiao::DbGrd1Fill()
{
    if (!Dm1)
        return false;
    const QString order = Zbzd.SortField.isEmpty() ? QString()
                                                   : QStringLiteral(" order by ") + Zbzd.SortField +
                                                         QLatin1Char(' ') + Zbzd.SortValue;
    const int first = (fCurrentPage - 1) * fRecordInAPage + 1;
    const int last = fCurrentPage * fRecordInAPage;
    const QStringList sql = {
        QStringLiteral("select count(*) as jls from ") + ZSt,
        Zbzd.GetSql() + QStringLiteral(" from ") + ZSt + order + QStringLiteral(" rows ") +
            QString::number(first) + QStringLiteral(" to ") + QString::number(last),
    };
    const auto packets = Dm1->dmGetSj2(sql, qxWuXu);
    if (!packets) {
        ShowFailure(packets.failure());
        return false;
    }
    fRecordCount = packets->value(0).value(0, QStringLiteral("jls")).toInt();
    ClientDataSetZb->setPacket(packets->value(1));
    FormatCds(Zbzd, ClientDataSetZb);
    fPagesCount = (fRecordCount + fRecordInAPage - 1) / fRecordInAPage;
    REdt1->setText(StatusText());
    SetTitleSortMark(Zbzd, DbGrd1);
    UpdateButtons();
    return true;
}

QString TFrmDanJuLieBiao::StatusText() const
{
    const auto b = [](int n) { return QStringLiteral("<b>%1</b>").arg(n); };
    return QStringLiteral("共") + b(fRecordCount) + QStringLiteral("条. ") + b(fRecordInAPage) +
           QStringLiteral("条/页.共") + b(fPagesCount) + QStringLiteral("页第") + b(fCurrentPage) +
           QStringLiteral("页.当前页：") + b(ClientDataSetZb->rowCount()) + QStringLiteral("条");
}

void TFrmDanJuLieBiao::GoToPage(int page)
{
    page = qBound(1, page, qMax(1, fPagesCount));
    if (page == fCurrentPage)
        return;
    const int previous = fCurrentPage;
    fCurrentPage = page;
    if (!DbGrd1Fill())
        fCurrentPage = previous;
}

void TFrmDanJuLieBiao::UpdateButtons()
{
    btnFirst->setEnabled(fCurrentPage > 1);
    btnPrior->setEnabled(fCurrentPage > 1);
    btnNext->setEnabled(fCurrentPage < fPagesCount);
    btnLast->setEnabled(fCurrentPage < fPagesCount);
}

void TFrmDanJuLieBiao::TitleClick(const QString &field)
{
    if (Zbzd.SortType != SingleFieldSort)
        return;
    Zbzd.SetSort(field);
    DbGrd1Fill();
}

void TFrmDanJuLieBiao::ExecuteCmd(const TCommandInfo &cmd)
{
    switch (cmd.MessageID) {
    case CmdDocAdded:
    case CmdDocChanged:
    case CmdDocDeleted:
    case CmdDocsSettled:
        if (cmd.Par1.toText().compare(ZSt, Qt::CaseInsensitive) == 0 && m_loaded)
            DbGrd1Fill();
        break;
    case CmdRequeryAll: // changes were dropped on the way: whatever this list shows may be stale
        if (m_loaded)
            DbGrd1Fill();
        break;
    default:
        break;
    }
}

void TFrmDanJuLieBiao::FormClose()
{
    if (Zbzd.ColCount() == 0 || fConfigPath.isEmpty())
        return;
    SetColSortandWidthFromDbGrd(Zbzd, DbGrd1);
    try {
        Zbzd.SaveToFile(ConfigFile());
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), AppInfo.LogFile, SaveColumnsErrNo);
    }
}
