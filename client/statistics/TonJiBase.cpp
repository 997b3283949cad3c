#include "client/statistics/TonJiBase.h"

#include "client/core/ClientGlobals.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "client/documents/PaiXuSeZhi.h"
#include "client/printing/DaYinXuLie.h"
#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "shared/Log.h"
#include "shared/Messages.h"
#include "shared/User.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr qint64 CloseErrNo = 201104201135;

QPushButton *ToolButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    return b;
}

// Restores the grid's rows on every way out of a run.
class BusyScope {
public:
    BusyScope(QLabel *panel, DataGrid *grid, DataSetModel *model)
        : m_panel(panel), m_grid(grid), m_model(model)
    {
        m_panel->show();
        m_panel->raise();
        m_panel->repaint();
        m_grid->setDataModel(nullptr);
    }
    ~BusyScope()
    {
        m_grid->setDataModel(m_model);
        m_panel->hide();
    }

private:
    QLabel *m_panel;
    DataGrid *m_grid;
    DataSetModel *m_model;
};

} // namespace

TFrmTonJiBase::TFrmTonJiBase(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("统计基础窗口"));
    setMinimumSize(1024, 600);
    ClientDataSetZb = new DataSetModel(this);

    // Tool bar row: buttons, the title over the results, whatever derived windows add.
    tlb1 = new QFrame(this);
    ToolLayout = new QHBoxLayout(tlb1);
    ToolLayout->setContentsMargins(0, 0, 0, 0);
    btn4 = ToolButton(QStringLiteral("保存Excel"), tlb1);
    btn3 = ToolButton(QStringLiteral("打印报表"), tlb1);
    btn1 = ToolButton(QStringLiteral("排序设置"), tlb1);
    btn1->hide();
    ToolLayout->addWidget(btn4);
    ToolLayout->addWidget(btn3);
    ToolLayout->addWidget(btn1);
    pnl4 = new QLabel(tlb1);
    QFont title = pnl4->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    pnl4->setFont(title);
    pnl4->setAlignment(Qt::AlignCenter);
    ToolLayout->addWidget(pnl4, 1);
    ToolRight = new QHBoxLayout;
    ToolLayout->addLayout(ToolRight);

    // Condition page.
    pgc1 = new QTabWidget(this);
    pgc1->setMinimumWidth(200);
    pgc1->setFixedWidth(236);
    ts1 = new QWidget;
    auto *t1 = new QVBoxLayout(ts1);
    t1->setContentsMargins(2, 2, 2, 2);
    btn5 = ToolButton(QStringLiteral("生成报表"), ts1);
    t1->addWidget(btn5, 0, Qt::AlignRight);
    ScrollBox = new QScrollArea(ts1);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(true);
    auto *inner = new QWidget;
    TiaoJianLayout = new QVBoxLayout(inner);
    TiaoJianLayout->setContentsMargins(0, 0, 0, 0);
    lbl3 = new QLabel(QStringLiteral("注：\n    已作废的单据不列入统计；"), inner);
    TiaoJianLayout->addWidget(lbl3);
    TiaoJianLayout->addStretch(1);
    ScrollBox->setWidget(inner);
    t1->addWidget(ScrollBox, 1);
    pgc1->addTab(ts1, QStringLiteral("查询条件"));

    btn12 = ToolButton(QStringLiteral("<"), this);
    btn12->setFixedWidth(14);
    btn12->setMinimumHeight(40);

    // Results.
    pgc2 = new QTabWidget(this);
    ts3 = new QWidget;
    auto *t3 = new QVBoxLayout(ts3);
    t3->setContentsMargins(0, 0, 0, 0);
    DbGrdEh1 = new DataGrid(ts3);
    DbGrdEh1->setObjectName(QStringLiteral("DbGrdEh1"));
    DbGrdEh1->setDataModel(ClientDataSetZb);
    t3->addWidget(DbGrdEh1);
    pgc2->addTab(ts3, QStringLiteral("报表"));

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(pgc1);
    body->addWidget(btn12, 0, Qt::AlignVCenter);
    body->addWidget(pgc2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tlb1);
    layout->addLayout(body, 1);

    Panel1 = new QLabel(QStringLiteral("正在取得数据。。。。。。"), this);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    Panel1->setFixedSize(260, 60);
    Panel1->hide();

    AskSaveFileName = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存Excel"), suggested,
                                            QStringLiteral("Excel文件(*.xlsx)"));
    };

    connect(btn5, &QPushButton::clicked, this, &TFrmTonJiBase::btn5Click);
    connect(btn4, &QPushButton::clicked, this, &TFrmTonJiBase::btn4Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmTonJiBase::btn3Click);
    connect(btn12, &QPushButton::clicked, this, &TFrmTonJiBase::btn12Click);
    connect(btn1, &QPushButton::clicked, this, &TFrmTonJiBase::btn1Click);
}

TFrmTonJiBase::~TFrmTonJiBase()
{
    DbGrdEh1->setDataModel(nullptr);
}

void TFrmTonJiBase::AddTiaoJianPanel(TTuBiaoRiQi presets)
{
    Tj = new TTonJiTiaoJianPanel(presets, ScrollBox->widget());
    TiaoJianLayout->insertWidget(0, Tj);
}

void TFrmTonJiBase::ChuShiZhi()
{
    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
    pnl4->setText(windowTitle());
}

QString TFrmTonJiBase::ColumnsFile() const
{
    return fConfigPath + sName + QStringLiteral("_db1.db");
}

void TFrmTonJiBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    Zbzd = TCols_vt();
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    if (!fConfigPath.isEmpty() && QFileInfo::exists(ColumnsFile()))
        Zbzd.SetFromFile(ColumnsFile());
    FillDbgrdCol(Zbzd, DbGrdEh1);
    pgc1->setFocus();
    SetBtn1Caption();
    pgc2->setCurrentIndex(0);
    pnl4->setText(windowTitle());
    AfterShow();
}

void TFrmTonJiBase::SetBtn1Caption()
{
    btn1->setText(Zbzd.SortType == MuiltFieldSort ? QStringLiteral("多列排序") : QStringLiteral("单列排序"));
}

void TFrmTonJiBase::resizeEvent(QResizeEvent *event)
{
    TFrmBase::resizeEvent(event);
    CentreBusyPanel();
}

void TFrmTonJiBase::CentreBusyPanel()
{
    Panel1->move((width() - Panel1->width()) / 2, (height() - Panel1->height()) / 2);
}

bool TFrmTonJiBase::btn5Click()
{
    CentreBusyPanel();
    BusyScope busy(Panel1, DbGrdEh1, ClientDataSetZb);
    if (!CheckQuanXian(CurUser, TonJiQx, RefusalStyle::Statistics))
        return false;
    if (!BeforetonJiCheck() || !SetSqlTiaoJian() || !OpenDb())
        return false;
    SetJieGuoCap();
    return true;
}

bool TFrmTonJiBase::BeforetonJiCheck()
{
    if (!Tj)
        return true;
    const QString refusal = TonJiCheck(Tj->Read());
    if (!refusal.isEmpty()) {
        MsgHint(refusal);
        return false;
    }
    return true;
}

bool TFrmTonJiBase::SetSqlTiaoJian()
{
    if (!Tj)
        return false;
    fTiaoJian = Tj->Read();
    fSqlTiaoJian = TonJiSqlTiaoJian(fTiaoJian);
    CdsTonJiTiaoJian = TonJiTiaoJianCds(fTiaoJian);
    return true;
}

DataPacket TFrmTonJiBase::TonJiTiaoJianCds(const TTonJiTiaoJian &c) const
{
    DataPacket p;
    p.fields = {{QStringLiteral("QiRi"), FieldType::Date, 0, 0},
                {QStringLiteral("ZhiRi"), FieldType::Date, 0, 0},
                {QStringLiteral("WangLaiDanWei"), FieldType::Text, 50, 0},
                {QStringLiteral("JinSouRen"), FieldType::Text, 10, 0}};
    p.rows = {{c.QiRi, c.ZhiRi, TiaoJianOrBuXian(c.KeHu, c.KeHuMin),
               TiaoJianOrBuXian(c.JinSouRen, c.JinSouRenMin)}};
    return p;
}

bool TFrmTonJiBase::LoadResult(const QString &sql, const std::function<void(DataPacket &)> &shape)
{
    if (!Dm1)
        return false;
    const auto result = Dm1->dmGetSj2({sql}, TonJiQx);
    if (!result) {
        ShowFailure(result.failure());
        return false;
    }
    DataPacket packet = result->value(0);
    if (shape)
        shape(packet);
    ClientDataSetZb->setPacket(packet);
    m_hasResult = true;
    return true;
}

bool TFrmTonJiBase::CheckResult() const
{
    if (!m_hasResult || ClientDataSetZb->rowCount() == 0) {
        MsgHint(QStringLiteral("当前没有可供操作的记录！"));
        return false;
    }
    return true;
}

void TFrmTonJiBase::btn4Click()
{
    if (!CheckResult())
        return;
    QString file = AskSaveFileName ? AskSaveFileName(windowTitle() + QStringLiteral(".xlsx")) : QString();
    if (file.isEmpty())
        return;
    // The export writes an xlsx workbook: any other extension makes Excel warn.
    const QFileInfo info(file);
    file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xlsx");
    if (QFileInfo::exists(file) && !MsgYesNo(QStringLiteral("目标文件已存在，确认覆盖目标文件吗？")))
        return;
    QString error;
    if (!DbGrdEh1->exportToXlsx(file, &error))
        MsgHint(QStringLiteral("保存Excel文件失败！") + error);
}

void TFrmTonJiBase::btn3Click()
{
    if (!CheckResult())
        return;
    // The rows as shown: a chart's zero filter holds for the printed table too.
    DaYinXuLie::BaoBiaoDaYin(this, DanJuMuBanName, BaoBiaoDaYinClass, ClientDataSetZb->visiblePacket(),
                             CdsTonJiTiaoJian);
}

void TFrmTonJiBase::btn12Click()
{
    pgc1->setVisible(!pgc1->isVisible());
    btn12->setText(pgc1->isVisible() ? QStringLiteral("<") : QStringLiteral(">"));
}

void TFrmTonJiBase::btn1Click()
{
    SetColSortandWidthFromDbGrd(Zbzd, DbGrdEh1);
    TFrmPaiXuSeZhi dialog(this);
    dialog.Lbzd = &Zbzd;
    dialog.fIniFile = fIniFile;
    dialog.exec();
    if (dialog.HadSave && m_hasResult)
        OpenDb();
    SetBtn1Caption();
}

void TFrmTonJiBase::FormClose()
{
    if (!m_shown || fConfigPath.isEmpty())
        return;
    try {
        SetColSortandWidthFromDbGrd(Zbzd, DbGrdEh1);
        Zbzd.SaveToFile(ColumnsFile());
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), AppInfo.LogFile, CloseErrNo);
    }
}
