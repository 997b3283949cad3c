#include "client/documents/DanJuGuanLiBase.h"

#include "client/core/DanJuDaYinHook.h"

#include "client/core/ClientGlobals.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "client/documents/ColInfoSet.h"
#include "client/documents/DanJuTiaoJian.h"
#include "client/documents/PaiXuSeZhi.h"
#include "client/documents/PiLiangJieZang.h"
#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "shared/Ini.h"
#include "shared/Log.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString PageSizeKey = QStringLiteral("fRecordInAPage");
const QString DetailHeightKey = QStringLiteral("DbGrdCbHeight");
const QString Cbb1TextKey = QStringLiteral("Cbb1Text");
const QString IsShowModalKey = QStringLiteral("IsShowModal");

constexpr qint64 UnpackErrNo = 201010052128;
constexpr qint64 AppendErrNo = 201103191620;
constexpr qint64 OverwriteErrNo = 201103191625;
constexpr qint64 CloseErrNo = 33333;

const QStringList &TextRelations()
{
    static const QStringList items = {QStringLiteral("包含"), QStringLiteral("不包含"),
                                      QStringLiteral("等于"), QStringLiteral("不等于")};
    return items;
}

QPushButton *ToolButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QComboBox *RelationBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems(TextRelations());
    c->setCurrentIndex(0);
    c->setEnabled(false);
    return c;
}

QComboBox *ValueBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setEnabled(false);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// The first packet of a command's content.
DataPacket FirstPacket(const TCommandInfo &cmd, bool *ok)
{
    *ok = false;
    if (!cmd.NeiRon.isArray() || cmd.NeiRon.count() == 0)
        return {};
    return DataPacket::fromXml(cmd.NeiRon.at(cmd.NeiRon.lowBound()).toText(), ok);
}

} // namespace

TFrmDanJuGuanLiBase::TFrmDanJuGuanLiBase(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("单据管理基础窗口"));
    setMinimumSize(1024, 600);
    ClientDataSetZb = new DataSetModel(this);
    ClientDataSetCb = new DataSetModel(this);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFrmDanJuGuanLiBase::Timer1Timer);
    BuildControls();
}

TFrmDanJuGuanLiBase::~TFrmDanJuGuanLiBase()
{
    // The datasets go before the grids: no row changes reach a window going away.
    disconnect(DbGrdEhZb, nullptr, this, nullptr);
    DbGrdEhZb->setDataModel(nullptr);
    DbGrdEhCb->setDataModel(nullptr);
}

void TFrmDanJuGuanLiBase::BuildControls()
{
    tlb1 = new QFrame(this);
    auto *bar = new QHBoxLayout(tlb1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    btn4 = ToolButton(QStringLiteral("查看"), tlb1);
    btn5 = ToolButton(QStringLiteral("添加"), tlb1);
    btn6 = ToolButton(QStringLiteral("修改"), tlb1);
    btn17 = ToolButton(QStringLiteral("刷新"), tlb1);
    btn1 = ToolButton(QStringLiteral("作废"), tlb1);
    btn3 = ToolButton(QStringLiteral("恢复"), tlb1);
    btn7 = ToolButton(QStringLiteral("删除"), tlb1);
    btn15 = ToolButton(QStringLiteral("批量结账"), tlb1);
    btn9 = ToolButton(QStringLiteral("打印"), tlb1);
    btn16 = ToolButton(QStringLiteral("置未打印"), tlb1);
    btn13 = ToolButton(QStringLiteral("设置"), tlb1);
    for (QPushButton *b : {btn4, btn5, btn6, btn17, btn1, btn3, btn7, btn15, btn9, btn16, btn13})
        bar->addWidget(b);
    // A program without the print sequence (some tests) does not offer printing.
    btn9->setEnabled(bool(DanJuDaYinHook::Get()));
    bar->addStretch(1);

    pnl3 = new QFrame(tlb1);
    auto *quick = new QHBoxLayout(pnl3);
    quick->setContentsMargins(0, 0, 0, 0);
    quick->setSpacing(2);
    cbb1 = new QComboBox(pnl3);
    cbb1->setMinimumContentsLength(6);
    cbb2 = new QComboBox(pnl3);
    cbb2->setMinimumContentsLength(4);
    Edt1 = new QLineEdit(pnl3);
    dtp1 = new QDateTimeEdit(pnl3);
    dtp1->setCalendarPopup(true);
    dtp1->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    dtp1->hide();
    btn12 = ToolButton(QStringLiteral("查找"), pnl3);
    btn28 = ToolButton(QStringLiteral("关闭查找"), pnl3);
    btn28->hide();
    quick->addWidget(cbb1);
    quick->addWidget(cbb2);
    quick->addWidget(Edt1, 1);
    quick->addWidget(dtp1, 1);
    quick->addWidget(btn12);
    quick->addWidget(btn28);
    bar->addWidget(pnl3);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(BuildLeftPanel());
    btn19 = ToolButton(QStringLiteral("<"), this);
    btn19->setFixedWidth(14);
    btn19->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    body->addWidget(btn19);
    body->addWidget(BuildRightPanel(), 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tlb1);
    layout->addLayout(body, 1);

    // Menus
    pm2 = new QMenu(this);
    N6 = pm2->addAction(QStringLiteral("主表列显示设置"));
    N1 = pm2->addAction(QStringLiteral("明细列显示设置"));
    pm1 = new QMenu(this);
    N2 = pm1->addAction(QStringLiteral("查看单据"));
    N19 = pm1->addAction(QStringLiteral("打印单据"));
    N19->setEnabled(bool(DanJuDaYinHook::Get()));
    pm1->addSeparator();
    N3 = pm1->addAction(QStringLiteral("添加单据"));
    N5 = pm1->addAction(QStringLiteral("修改单据"));
    pm1->addSeparator();
    N7 = pm1->addAction(QStringLiteral("作废单据"));
    N9 = pm1->addAction(QStringLiteral("恢复单据"));
    pm1->addSeparator();
    N11 = pm1->addAction(QStringLiteral("删除单据"));
    pm1->addSeparator();
    N13 = pm1->addAction(QStringLiteral("单据入账"));
    N14 = pm1->addAction(QStringLiteral("单据出账"));

    using F = TFrmDanJuGuanLiBase;
    connect(btn4, &QPushButton::clicked, this, &F::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &F::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &F::btn6Click);
    connect(btn17, &QPushButton::clicked, this, &F::DbGrd1Fill);
    connect(btn1, &QPushButton::clicked, this, &F::btn1Click);
    connect(btn3, &QPushButton::clicked, this, &F::btn3Click);
    connect(btn7, &QPushButton::clicked, this, &F::btn7Click);
    connect(btn15, &QPushButton::clicked, this, &F::btn15Click);
    connect(btn16, &QPushButton::clicked, this, &F::btn16Click);
    connect(btn9, &QPushButton::clicked, this, &F::btn9Click);
    connect(N19, &QAction::triggered, this, &F::btn9Click);
    connect(btn13, &QPushButton::clicked, this,
            [this] { pm2->popup(btn13->mapToGlobal(QPoint(0, btn13->height()))); });
    connect(N2, &QAction::triggered, this, &F::btn4Click);
    connect(N3, &QAction::triggered, this, &F::btn5Click);
    connect(N5, &QAction::triggered, this, &F::btn6Click);
    connect(N7, &QAction::triggered, this, &F::btn1Click);
    connect(N9, &QAction::triggered, this, &F::btn3Click);
    connect(N11, &QAction::triggered, this, &F::btn7Click);
    connect(N13, &QAction::triggered, this, &F::N13Click);
    connect(N14, &QAction::triggered, this, &F::N14Click);
    connect(N6, &QAction::triggered, this, [this] { ShowColumnSettings(true); });
    connect(N1, &QAction::triggered, this, [this] { ShowColumnSettings(false); });
    connect(cbb1, &QComboBox::currentIndexChanged, this, &F::cbb1Change);
    connect(btn12, &QPushButton::clicked, this, &F::btn12Click);
    connect(Edt1, &QLineEdit::returnPressed, this, &F::btn12Click);
    connect(btn28, &QPushButton::clicked, this, &F::btn28Click);
    connect(btn18, &QPushButton::clicked, this, &F::btn18Click);
    connect(CbbRiQiDuan, &QComboBox::currentIndexChanged, this, &F::CbbRiQiDuanChange);
    connect(btn21, &QPushButton::clicked, this, &F::btn21Click);
    connect(btn23, &QPushButton::clicked, this, &F::btn23Click);
    connect(btn24, &QPushButton::clicked, this, &F::btn24Click);
    connect(btn25, &QPushButton::clicked, this, &F::btn25Click);
    connect(btn26, &QPushButton::clicked, this, &F::btn26Click);
    connect(btn27, &QPushButton::clicked, this, &F::btn27Click);
    connect(btn22, &QPushButton::clicked, this, &F::btn22Click);
    connect(btn19, &QPushButton::clicked, this, &F::btn19Click);
    connect(btn20, &QPushButton::clicked, this, &F::btn20Click);
    connect(DbGrdEhZb, &DataGrid::titleClicked, this, &F::DbGrdEhZbTitleClick);
    connect(DbGrdEhZb, &DataGrid::currentRowChanged, this, [this] {
        if (!m_quietScroll)
            ClientDataSetZbAfterScroll();
    });
    connect(DbGrdEhZb, &DataGrid::rowActivated, this, &F::btn4Click);
    connect(DbGrdEhZb, &DataGrid::contextMenuRequested, this, [this](const QPoint &pos) { pm1->popup(pos); });
}

QWidget *TFrmDanJuGuanLiBase::BuildLeftPanel()
{
    pnlLeft = new QFrame(this);
    pnlLeft->setFixedWidth(200);
    auto *outer = new QVBoxLayout(pnlLeft);
    outer->setContentsMargins(0, 0, 4, 0);
    grp1 = new QGroupBox(QStringLiteral("多条件查找"), pnlLeft);
    auto *g = new QVBoxLayout(grp1);
    g->setSpacing(3);

    const auto textRow = [this, g](const QString &caption, QCheckBox *&chk, QComboBox *&value,
                                   QComboBox *&relation) {
        chk = new QCheckBox(caption, grp1);
        relation = RelationBox(grp1);
        value = ValueBox(grp1);
        auto *row = new QHBoxLayout;
        row->addWidget(relation);
        row->addWidget(value, 1);
        g->addWidget(chk);
        g->addLayout(row);
        connect(chk, &QCheckBox::toggled, this, &TFrmDanJuGuanLiBase::EnableConditionControls);
    };
    const auto radioRow = [this, g](const QString &caption, QCheckBox *&chk, QRadioButton *&a,
                                    const QString &ta, QRadioButton *&b, const QString &tb,
                                    bool firstTicked) {
        chk = new QCheckBox(caption, grp1);
        auto *pair = new QWidget(grp1);
        auto *row = new QHBoxLayout(pair);
        row->setContentsMargins(18, 0, 0, 0);
        a = new QRadioButton(ta, pair);
        b = new QRadioButton(tb, pair);
        (firstTicked ? a : b)->setChecked(true);
        a->setEnabled(false);
        b->setEnabled(false);
        row->addWidget(a);
        row->addWidget(b);
        row->addStretch(1);
        g->addWidget(chk);
        g->addWidget(pair);
        connect(chk, &QCheckBox::toggled, this, &TFrmDanJuGuanLiBase::EnableConditionControls);
    };
    textRow(QStringLiteral("录入员"), ChkLuRuYuan, CbbLuRuYuan, CbbLuRuYuanTj);
    textRow(QStringLiteral("经手人"), ChkJinSouRen, CbbJinSouRen, CbbJinSouRenTj);
    textRow(QStringLiteral("客户名称"), ChkKeHuMin, CbbKeHuMin, CbbKhHuTj);
    radioRow(QStringLiteral("有效状态"), ChkYouXiaoZhuangTai, RBtnWeiZuoFei, QStringLiteral("未作废"),
             RBtnYiZuoFei, QStringLiteral("已作废"), true);
    radioRow(QStringLiteral("入账状态"), ChkRuZangZuangTai, RBtnWeiRuZang, QStringLiteral("未入账"),
             RBtnYiRuZang, QStringLiteral("已入账"), false);
    radioRow(QStringLiteral("打印状态"), ChkDaYinZhuangTai, RBtnWeiDaYin, QStringLiteral("未打印"),
             RBtnYiDaYin, QStringLiteral("已打印"), false);

    ChkYeWuRiQi = new QCheckBox(QStringLiteral("业务日期"), grp1);
    connect(ChkYeWuRiQi, &QCheckBox::toggled, this, &TFrmDanJuGuanLiBase::EnableConditionControls);
    CbbRiQiDuan = new QComboBox(grp1);
    CbbRiQiDuan->addItems(DanJuRiQiDuanItems());
    CbbRiQiDuan->setMaxVisibleItems(12);
    CbbRiQiDuan->setCurrentText(QStringLiteral("本月"));
    CbbRiQiDuan->setEnabled(false);
    DtpQ = new QDateEdit(grp1);
    DtpZ = new QDateEdit(grp1);
    auto *dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("日期段"), grp1), 0, 0);
    dates->addWidget(CbbRiQiDuan, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("起日"), grp1), 1, 0);
    dates->addWidget(DtpQ, 1, 1);
    dates->addWidget(new QLabel(QStringLiteral("止日"), grp1), 2, 0);
    dates->addWidget(DtpZ, 2, 1);
    for (QDateEdit *d : {DtpQ, DtpZ}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setEnabled(false);
    }
    g->addWidget(ChkYeWuRiQi);
    g->addLayout(dates);
    btn18 = ToolButton(QStringLiteral("查找"), grp1);
    g->addSpacing(6);
    g->addWidget(btn18);
    g->addStretch(1);
    outer->addWidget(grp1);
    return pnlLeft;
}

QWidget *TFrmDanJuGuanLiBase::BuildRightPanel()
{
    pnlRight = new QFrame(this);
    auto *v = new QVBoxLayout(pnlRight);
    v->setContentsMargins(4, 0, 0, 0);
    v->setSpacing(2);
    auto *pnl6 = new QHBoxLayout;
    btn21 = ToolButton(QStringLiteral("上一页"), pnlRight);
    btn23 = ToolButton(QStringLiteral("下一页"), pnlRight);
    btn24 = ToolButton(QStringLiteral("到首页"), pnlRight);
    btn25 = ToolButton(QStringLiteral("到尾页"), pnlRight);
    btn26 = ToolButton(QStringLiteral("到指定页"), pnlRight);
    btn27 = ToolButton(QStringLiteral("修改每页记录数"), pnlRight);
    btn22 = ToolButton(QStringLiteral("单列排序"), pnlRight);
    btn22->setToolTip(QStringLiteral("排序方式设置"));
    for (QPushButton *b : {btn21, btn23, btn24, btn25, btn26, btn27, btn22})
        pnl6->addWidget(b);
    REdt1 = new QLabel(pnlRight);
    REdt1->setTextFormat(Qt::RichText);
    REdt1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pnl6->addSpacing(8);
    pnl6->addWidget(REdt1, 1);
    v->addLayout(pnl6);

    spl5 = new QSplitter(Qt::Vertical, pnlRight);
    spl5->setChildrenCollapsible(false);
    DbGrdEhZb = new DataGrid(spl5);
    DbGrdEhZb->setObjectName(QStringLiteral("DbGrdEhZb"));
    DbGrdEhZb->setDataModel(ClientDataSetZb);
    auto *bottom = new QWidget(spl5);
    auto *bv = new QVBoxLayout(bottom);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(0);
    btn20 = ToolButton(QStringLiteral("∨"), bottom);
    btn20->setFixedSize(40, 12);
    bv->addWidget(btn20, 0, Qt::AlignHCenter);
    DbGrdEhCb = new DataGrid(bottom);
    DbGrdEhCb->setObjectName(QStringLiteral("DbGrdEhCb"));
    DbGrdEhCb->setDataModel(ClientDataSetCb);
    DbGrdEhCb->setMinimumHeight(49);
    bv->addWidget(DbGrdEhCb, 1);
    spl5->addWidget(DbGrdEhZb);
    spl5->addWidget(bottom);
    spl5->setStretchFactor(0, 1);
    v->addWidget(spl5, 1);
    return pnlRight;
}

void TFrmDanJuGuanLiBase::ChuShiZhi()
{
    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
}

QString TFrmDanJuGuanLiBase::HeaderColumnsFile() const
{
    return fConfigPath + sName + QStringLiteral("_db1.db");
}

QString TFrmDanJuGuanLiBase::DetailColumnsFile() const
{
    return fConfigPath + sName + QStringLiteral("_db2.db");
}

void TFrmDanJuGuanLiBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    DuRuIniZhi();
    Cbb1Fill();
    CbbRiQiDuanChange();
    if (Edt1->isEnabled()) {
        if (Edt1->isVisible())
            Edt1->setFocus();
        else
            dtp1->setFocus();
    }
    ChuShiUi();
    Timer1->start(2);
    SetPnl3Width();
    FetchWordLists();
}

void TFrmDanJuGuanLiBase::DuRuIniZhi()
{
    Zbzd = TCols_vt();
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    if (!fConfigPath.isEmpty() && QFileInfo::exists(HeaderColumnsFile()))
        Zbzd.SetFromFile(HeaderColumnsFile());
    FillDbgrdCol(Zbzd, DbGrdEhZb);
    btn22->setText(Zbzd.SortType == MuiltFieldSort ? QStringLiteral("多列排序") : QStringLiteral("单列排序"));
    if (!CSt.isEmpty()) {
        Cbzd = TCols_vt();
        if (CbzdSetPro)
            CbzdSetPro(Cbzd);
        if (!fConfigPath.isEmpty() && QFileInfo::exists(DetailColumnsFile()))
            Cbzd.SetFromFile(DetailColumnsFile());
        FillDbgrdCol(Cbzd, DbGrdEhCb);
    }
    fRecordInAPage = fIniFile.isEmpty() ? 50 : IniReadInt(PageSizeKey, sName, fIniFile, 50);
    if (fRecordInAPage <= 0)
        fRecordInAPage = 50;
}

void TFrmDanJuGuanLiBase::Cbb1Fill()
{
    const QSignalBlocker block(cbb1);
    cbb1->clear();
    for (const TColInfo_vt &c : std::as_const(Zbzd.ColInfos)) {
        if (c.XSFS != lxsBiYin)
            cbb1->addItem(c.CxXsm);
    }
    const QString last = fIniFile.isEmpty() ? QString() : IniReadStr(Cbb1TextKey, sName, fIniFile);
    const int i = cbb1->findText(last);
    cbb1->setCurrentIndex(i >= 0 ? i : 0);
    cbb1Change();
}

void TFrmDanJuGuanLiBase::cbb1Change()
{
    const int i = Zbzd.IndexOfCxXsm(cbb1->currentText());
    if (i < 0)
        return;
    const TSuJuLeiXin_vt type = Zbzd.ColInfos.at(i).Sjlx;
    int chosen = 0;
    cbb2->clear();
    cbb2->addItems(QuickRelations(type, &chosen));
    cbb2->setCurrentIndex(chosen);
    const bool date = type == sjlxRq || type == sjlxRqsj;
    Edt1->setVisible(!date);
    dtp1->setVisible(date);
    Edt1->setEnabled(type != sjlxLj);
    if (date)
        dtp1->setDisplayFormat(type == sjlxRq ? QStringLiteral("yyyy-MM-dd")
                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TFrmDanJuGuanLiBase::CbbRiQiDuanChange()
{
    const TRiQiDuan range = DanJuRiQiDuan(CbbRiQiDuan->currentText(), QDate::currentDate());
    DtpQ->setDate(range.first);
    DtpZ->setDate(range.second);
}

void TFrmDanJuGuanLiBase::EnableConditionControls()
{
    const auto both = [](bool on, std::initializer_list<QWidget *> widgets) {
        for (QWidget *w : widgets)
            w->setEnabled(on);
    };
    both(ChkLuRuYuan->isChecked(), {CbbLuRuYuan, CbbLuRuYuanTj});
    both(ChkJinSouRen->isChecked(), {CbbJinSouRen, CbbJinSouRenTj});
    both(ChkKeHuMin->isChecked(), {CbbKeHuMin, CbbKhHuTj});
    both(ChkYouXiaoZhuangTai->isChecked(), {RBtnWeiZuoFei, RBtnYiZuoFei});
    both(ChkRuZangZuangTai->isChecked(), {RBtnWeiRuZang, RBtnYiRuZang});
    both(ChkDaYinZhuangTai->isChecked(), {RBtnWeiDaYin, RBtnYiDaYin});
    both(ChkYeWuRiQi->isChecked(), {CbbRiQiDuan, DtpQ, DtpZ});
}

void TFrmDanJuGuanLiBase::ChuShiUi()
{
    if (CSt.isEmpty()) {
        DbGrdEhCb->hide();
        btn20->hide();
        spl5->widget(1)->hide();
        return;
    }
    int h = fIniFile.isEmpty() ? 0 : IniReadInt(DetailHeightKey, sName, fIniFile, DbGrdEhCb->height());
    const int total = qMax(spl5->height(), pnlRight->height());
    if (h < 50)
        h = total / 2;
    spl5->setSizes({qMax(1, total - h - btn20->height()), h + btn20->height()});
}

void TFrmDanJuGuanLiBase::Timer1Timer()
{
    fSqlTiaoJian.clear();
    fCurrentPage = 1;
    if (!DbGrd1Fill())
        QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmDanJuGuanLiBase::SetPnl3Width()
{
    // Room for the field, relation, value and the one or two buttons.
    pnl3->setFixedWidth(btn28->isVisibleTo(pnl3) ? 440 : 370);
}

void TFrmDanJuGuanLiBase::FetchWordLists()
{
    FillCanYonCi({CbbJinSouRen, CbbLuRuYuan}, CbbKeHuMin);
}

bool TFrmDanJuGuanLiBase::DbGrd1Fill()
{
    if (!Dm1)
        return false;
    const auto packets = Dm1->dmGetSj2(
        {CountSql(ZSt, fSqlTiaoJian), PageSql(Zbzd, ZSt, fSqlTiaoJian, fCurrentPage, fRecordInAPage)},
        qxWuXu);
    if (!packets) {
        ShowFailure(packets.failure());
        return false;
    }
    fRecordCount = packets->value(0).value(0, QStringLiteral("jls")).toInt();
    // The rows are replaced in one model reset; the lines load once, below.
    m_quietScroll = true;
    ClientDataSetZb->setPacket(packets->value(1));
    FormatCds(Zbzd, ClientDataSetZb);
    SelectRowQuietly(ClientDataSetZb->rowCount() > 0 ? 0 : -1);
    m_quietScroll = false;
    fPagesCount = PagesCount(fRecordCount, fRecordInAPage);
    SetREdt1Text();
    SetDbGrd1Caption();
    ClientDataSetZbAfterScroll();
    return true;
}

QString TFrmDanJuGuanLiBase::REdt1PlainText() const
{
    return QStringLiteral("共%1条. %2条/页.共%3页第%4页.当前页：%5条")
        .arg(fRecordCount)
        .arg(fRecordInAPage)
        .arg(fPagesCount)
        .arg(fCurrentPage)
        .arg(ClientDataSetZb->rowCount());
}

void TFrmDanJuGuanLiBase::SetREdt1Text()
{
    const auto b = [](int n) { return QStringLiteral("<b>%1</b>").arg(n); };
    REdt1->setText(QStringLiteral("共") + b(fRecordCount) + QStringLiteral("条. ") + b(fRecordInAPage) +
                   QStringLiteral("条/页.共") + b(fPagesCount) + QStringLiteral("页第") + b(fCurrentPage) +
                   QStringLiteral("页.当前页：") + b(ClientDataSetZb->rowCount()) + QStringLiteral("条"));
}

void TFrmDanJuGuanLiBase::SetDbGrd1Caption()
{
    SetTitleSortMark(Zbzd, DbGrdEhZb);
}

void TFrmDanJuGuanLiBase::ClientDataSetZbAfterScroll()
{
    if (CSt.isEmpty() || DbGrdEhCb->isHidden() || !Dm1)
        return;
    const QString lsh = CurrentLsh();
    if (lsh.isEmpty()) {
        ClientDataSetCb->clear();
        SetHeJiRow();
        return;
    }
    const auto lines = Dm1->dmGetSj2(
        {Cbzd.GetSql() + QStringLiteral(" from ") + CSt + QStringLiteral(" where lsh = ") + QuotedStr(lsh)},
        qxWuXu);
    if (!lines) {
        MsgHint(QStringLiteral("取得单据详情时出错！"));
        return;
    }
    ClientDataSetCb->setPacket(lines->value(0));
    FormatCds(Cbzd, ClientDataSetCb);
    SetHeJiRow();
}

QString TFrmDanJuGuanLiBase::CurrentLsh() const
{
    const int row = DbGrdEhZb->currentRow();
    if (row < 0 || row >= ClientDataSetZb->rowCount())
        return {};
    return ClientDataSetZb->value(row, QStringLiteral("lsh")).toString();
}

bool TFrmDanJuGuanLiBase::SearchActive() const
{
    return btn28->isVisibleTo(pnl3);
}

int TFrmDanJuGuanLiBase::RowOfLsh(const QString &lsh) const
{
    return lsh.isEmpty() ? -1 : ClientDataSetZb->findRow(QStringLiteral("lsh"), lsh);
}

void TFrmDanJuGuanLiBase::SelectRowQuietly(int row)
{
    const bool was = m_quietScroll;
    m_quietScroll = true;
    DbGrdEhZb->setCurrentRow(row);
    m_quietScroll = was;
}

// ---- Searching ----

void TFrmDanJuGuanLiBase::btn12Click()
{
    const int i = Zbzd.IndexOfCxXsm(cbb1->currentText());
    if (i < 0)
        return;
    QString refusal;
    const QString where =
        QuickCondition(Zbzd.ColInfos.at(i), cbb2->currentText(), Edt1->text(), dtp1->dateTime(), &refusal);
    if (where.isEmpty()) {
        MsgHint(refusal);
        return;
    }
    ApplySearch(where);
}

void TFrmDanJuGuanLiBase::ApplySearch(const QString &where)
{
    // A failed query keeps the rows, the condition and the page shown before.
    const QString previous = fSqlTiaoJian;
    const int previousPage = fCurrentPage;
    fSqlTiaoJian = where;
    fCurrentPage = 1;
    if (DbGrd1Fill()) {
        btn28->show();
    } else {
        fSqlTiaoJian = previous;
        fCurrentPage = previousPage;
    }
    SetPnl3Width();
}

void TFrmDanJuGuanLiBase::btn28Click()
{
    fSqlTiaoJian.clear();
    fCurrentPage = 1;
    if (DbGrd1Fill())
        btn28->hide();
    SetPnl3Width();
}

void TFrmDanJuGuanLiBase::btn18Click()
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->setText(e->text().trimmed());
    TDuoTiaoJian c;
    c.DaYin = ChkDaYinZhuangTai->isChecked();
    c.YiDaYin = RBtnYiDaYin->isChecked();
    c.YouXiao = ChkYouXiaoZhuangTai->isChecked();
    c.YiZuoFei = RBtnYiZuoFei->isChecked();
    c.RuZang = ChkRuZangZuangTai->isChecked();
    c.YiRuZang = RBtnYiRuZang->isChecked();
    c.KeHu = ChkKeHuMin->isChecked();
    c.KeHuTj = CbbKhHuTj->currentText();
    c.KeHuMin = CbbKeHuMin->currentText();
    c.JinSouRen = ChkJinSouRen->isChecked();
    c.JinSouRenTj = CbbJinSouRenTj->currentText();
    c.JinSouRenMin = CbbJinSouRen->currentText();
    c.LuRuYuan = ChkLuRuYuan->isChecked();
    c.LuRuYuanTj = CbbLuRuYuanTj->currentText();
    c.LuRuYuanMin = CbbLuRuYuan->currentText();
    c.RiQi = ChkYeWuRiQi->isChecked();
    c.RiQiQ = DtpQ->date();
    c.RiQiZ = DtpZ->date();
    if (!c.AnyTicked()) {
        MsgHint(QStringLiteral("至少有一个查找条件！"));
        return;
    }
    bool bad = false;
    const QString where = CombinedCondition(c, &bad);
    if (bad)
        MsgHint(QStringLiteral("条件有问题！"));
    ApplySearch(where);
}

// ---- Paging and sorting ----

void TFrmDanJuGuanLiBase::GoToPage(int page)
{
    const int previous = fCurrentPage;
    fCurrentPage = page;
    if (!DbGrd1Fill())
        fCurrentPage = previous;
}

void TFrmDanJuGuanLiBase::btn21Click()
{
    if (fCurrentPage <= 1)
        MsgHint(QStringLiteral("当前已是第一页!"));
    else
        GoToPage(fCurrentPage - 1);
}

void TFrmDanJuGuanLiBase::btn23Click()
{
    // An empty result has no pages: its page 1 is also the last.
    if (fCurrentPage >= fPagesCount)
        MsgHint(QStringLiteral("当前已是最后一页!"));
    else
        GoToPage(fCurrentPage + 1);
}

void TFrmDanJuGuanLiBase::btn24Click()
{
    if (fCurrentPage <= 1)
        MsgHint(QStringLiteral("当前已是第一页!"));
    else
        GoToPage(1);
}

void TFrmDanJuGuanLiBase::btn25Click()
{
    if (fCurrentPage >= fPagesCount)
        MsgHint(QStringLiteral("当前已是最后一页!"));
    else
        GoToPage(fPagesCount);
}

void TFrmDanJuGuanLiBase::btn26Click()
{
    if (fPagesCount <= 1) {
        MsgHint(QStringLiteral("共计仅有一页!"));
        return;
    }
    QString text;
    if (!InputText(QStringLiteral("请输入欲跳转的页"), text))
        return;
    bool ok = false;
    const int page = text.trimmed().toInt(&ok);
    if (!ok || page < 1 || page > fPagesCount) {
        MsgHint(QStringLiteral("输入的值应该为1到总页数之间!"));
        return;
    }
    GoToPage(page);
}

void TFrmDanJuGuanLiBase::btn27Click()
{
    QString text = QString::number(fRecordInAPage);
    if (!InputText(QStringLiteral("请输入每页欲显示记录数。") +
                       QStringLiteral("视网络状况，建议取值：局域网时300以下；互联网时50以下。此值不宜过大，"
                                      "以免造成载入缓慢。"),
                   text))
        return;
    const int size = ParsePageSize(text);
    if (size <= 0) {
        MsgHint(QStringLiteral("输入的值应该为大于0的整数!"));
        return;
    }
    fRecordInAPage = size;
    fCurrentPage = 1;
    DbGrd1Fill();
}

void TFrmDanJuGuanLiBase::btn22Click()
{
    SetColSortandWidthFromDbGrd(Zbzd, DbGrdEhZb);
    TFrmPaiXuSeZhi dialog(this);
    dialog.Lbzd = &Zbzd;
    dialog.fIniFile = fIniFile;
    dialog.exec();
    if (dialog.HadSave)
        DbGrd1Fill();
    btn22->setText(Zbzd.SortType == MuiltFieldSort ? QStringLiteral("多列排序") : QStringLiteral("单列排序"));
}

void TFrmDanJuGuanLiBase::DbGrdEhZbTitleClick(const QString &field)
{
    if (Zbzd.SortType != SingleFieldSort && Zbzd.SortType != MuiltFieldSort) {
        MsgHint(QStringLiteral("出现程序错误，请和厂商联系。错误号：201010091033"));
        DbGrd1Fill();
        return;
    }
    if (Zbzd.SetSort(field))
        DbGrd1Fill();
}

// ---- Layout ----

void TFrmDanJuGuanLiBase::btn19Click()
{
    pnlLeft->setVisible(!pnlLeft->isVisible());
    btn19->setText(pnlLeft->isVisible() ? QStringLiteral("<") : QStringLiteral(">"));
}

void TFrmDanJuGuanLiBase::btn20Click()
{
    const bool show = DbGrdEhCb->isHidden();
    DbGrdEhCb->setVisible(show);
    btn20->setText(show ? QStringLiteral("∨") : QStringLiteral("∧"));
    if (show) {
        const int total = spl5->height();
        spl5->setSizes({total / 2, total - total / 2});
        ClientDataSetZbAfterScroll();
    }
}

void TFrmDanJuGuanLiBase::ShowColumnSettings(bool header)
{
    if (!header && CSt.isEmpty())
        return;
    TCols_vt &model = header ? Zbzd : Cbzd;
    DataGrid *grid = header ? DbGrdEhZb : DbGrdEhCb;
    SetColSortandWidthFromDbGrd(model, grid);
    TFrmColInfoSet dialog(this);
    dialog.Lbzd = &model;
    dialog.ShowType = Xs;
    dialog.exec();
    if (!dialog.HasSave)
        return;
    FillDbgrdCol(model, grid);
    if (header)
        SetDbGrd1Caption();
    else
        SetHeJiRow();
}

// ---- Commands of every client ----

void TFrmDanJuGuanLiBase::ExecuteCmd(const TCommandInfo &cmd)
{
    if (!m_shown)
        return;
    const bool ours = cmd.CtrlFormHandle == Handle();
    const auto sameTable = [&] { return cmd.Par1.toText().compare(ZSt, Qt::CaseInsensitive) == 0; };
    switch (cmd.MessageID) {
    case CmdDocAdded: {
        if (!sameTable() || SearchActive())
            return;
        bool ok = false;
        const DataPacket added = FirstPacket(cmd, &ok);
        if (!ok) {
            WriteLog(QStringLiteral("1134: unreadable packet"), AppInfo.LogFile, UnpackErrNo);
            return;
        }
        if (added.isEmpty())
            return;
        const QString previous = CurrentLsh();
        m_quietScroll = true;
        try {
            ClientDataSetZb->appendRows(added);
        } catch (const std::exception &e) {
            WriteLog(QString::fromUtf8(e.what()), AppInfo.LogFile, AppendErrNo);
        }
        fRecordCount += 1;
        if (ours) {
            SelectRowQuietly(RowOfLsh(added.value(0, QStringLiteral("lsh")).toString()));
            m_quietScroll = false;
            ClientDataSetZbAfterScroll();
        } else {
            SelectRowQuietly(RowOfLsh(previous));
            m_quietScroll = false;
        }
        SetREdt1Text();
        return;
    }
    case CmdDocChanged: {
        if (!sameTable() || SearchActive() || ClientDataSetZb->rowCount() == 0)
            return;
        bool ok = false;
        const DataPacket changed = FirstPacket(cmd, &ok);
        if (!ok) {
            WriteLog(QStringLiteral("1135: unreadable packet"), AppInfo.LogFile, UnpackErrNo);
            return;
        }
        const QString previous = CurrentLsh();
        m_quietScroll = true;
        for (int r = 0; r < changed.rowCount(); ++r) {
            const QString lsh = changed.value(r, QStringLiteral("lsh")).toString();
            try {
                ClientDataSetZb->overwriteRow(QStringLiteral("lsh"), lsh, changed, r);
            } catch (const std::exception &e) {
                WriteLog(QString::fromUtf8(e.what()), AppInfo.LogFile, OverwriteErrNo);
            }
        }
        const QString changedLsh =
            changed.isEmpty() ? QString() : changed.value(0, QStringLiteral("lsh")).toString();
        const QString current = ours && RowOfLsh(changedLsh) >= 0 ? changedLsh : previous;
        SelectRowQuietly(RowOfLsh(current));
        m_quietScroll = false;
        // The lines of the current note may have changed with it.
        if (!current.isEmpty() && current == changedLsh)
            ClientDataSetZbAfterScroll();
        SetREdt1Text();
        return;
    }
    case CmdDocDeleted: {
        if (!sameTable())
            return;
        const QString lsh = cmd.Par2.toText();
        const QString previous = CurrentLsh();
        const int currentRow = DbGrdEhZb->currentRow();
        m_quietScroll = true;
        const int removed = ClientDataSetZb->deleteRows(QStringLiteral("lsh"), lsh);
        if (!ours && previous != lsh)
            SelectRowQuietly(RowOfLsh(previous));
        else if (ClientDataSetZb->rowCount() > 0)
            SelectRowQuietly(qBound(0, currentRow, ClientDataSetZb->rowCount() - 1));
        m_quietScroll = false;
        ClientDataSetZbAfterScroll();
        // Under a search a note not on this page may not have been counted.
        if (removed > 0 || !SearchActive())
            fRecordCount = qMax(0, fRecordCount - 1);
        SetREdt1Text();
        return;
    }
    case CmdRequeryAll: // changes were dropped on the way: whatever this list shows may be stale
    case CmdDocsSettled: {
        if (cmd.MessageID == CmdDocsSettled && (!sameTable() || SearchActive()))
            return;
        const QString previous = CurrentLsh();
        if (DbGrd1Fill() && RowOfLsh(previous) >= 0) {
            SelectRowQuietly(RowOfLsh(previous));
            ClientDataSetZbAfterScroll();
        }
        return;
    }
    case CmdSettingsChanged: {
        // New decimals: the default sets take them from the settings; the
        // user's columns, order and widths stay.
        const auto refresh = [](TCols_vt &model, TLbzdSetProcedure set, DataGrid *grid) {
            if (!set)
                return;
            SetColSortandWidthFromDbGrd(model, grid);
            TCols_vt defaults;
            set(defaults);
            for (TColInfo_vt &c : model.ColInfos) {
                const int i = defaults.IndexOfDbZdm(c.DbZdm);
                if (i >= 0)
                    c.XSWS = defaults.ColInfos.at(i).XSWS;
            }
            model.SortType = defaults.SortType;
            model.SortField = defaults.SortField;
            model.SortValue = defaults.SortValue;
            model.SortFields = defaults.SortFields;
            model.SortValues = defaults.SortValues;
        };
        refresh(Zbzd, ZbzdSetPro, DbGrdEhZb);
        FormatCds(Zbzd, ClientDataSetZb);
        if (!CSt.isEmpty()) {
            refresh(Cbzd, CbzdSetPro, DbGrdEhCb);
            FormatCds(Cbzd, ClientDataSetCb);
        }
        return;
    }
    default:
        return;
    }
}

// ---- Actions on the current document ----

bool TFrmDanJuGuanLiBase::CheckRow() const
{
    if (ClientDataSetZb->rowCount() == 0 || CurrentLsh().isEmpty()) {
        MsgHint(QStringLiteral("当前没有可供操作的记录！"));
        return false;
    }
    return true;
}

bool TFrmDanJuGuanLiBase::CheckRight(int right) const
{
    return CheckQuanXian(CurUser, right, RefusalStyle::Documents);
}

QString TFrmDanJuGuanLiBase::HeaderQuery(const QString &lsh) const
{
    return Zbzd.GetSql() + QStringLiteral(" from ") + ZSt + QStringLiteral(" where lsh = ") + QuotedStr(lsh);
}

TCommandInfo TFrmDanJuGuanLiBase::ChangeCommand(qint32 messageId) const
{
    TCommandInfo cmd;
    cmd.MessageID = messageId;
    cmd.Par1 = ZSt;
    cmd.CtrlFormHandle = Handle();
    return cmd;
}

void TFrmDanJuGuanLiBase::OpenDanJuXinXi(TDanJuXianShiFangShi mode, const QString &lsh)
{
    const bool modal = fIniFile.isEmpty() || IniReadBool(IsShowModalKey, DanJuXinXiSname, fIniFile, true);
    TFrmDanJuXinXiBase::OpenDanJuXinXi(DanJuXinXiClass, this, mode, lsh, Handle(), modal);
}

void TFrmDanJuGuanLiBase::btn4Click()
{
    if (CheckRow())
        OpenDanJuXinXi(djxsfsChaKan, CurrentLsh());
}

void TFrmDanJuGuanLiBase::btn5Click()
{
    if (CheckRight(DjTjQx))
        OpenDanJuXinXi(djxsfsTianJia, QString());
}

void TFrmDanJuGuanLiBase::btn6Click()
{
    if (!CheckRow() || !CheckRight(DjXgQx))
        return;
    const int row = DbGrdEhZb->currentRow();
    if (ClientDataSetZb->value(row, QStringLiteral("ydy")).toInt() == 1) {
        MsgHint(QStringLiteral("单据已打印，如需修改请先将本单置为未打印！"));
        return;
    }
    OpenDanJuXinXi(djxsfsXiuGai, CurrentLsh());
}

void TFrmDanJuGuanLiBase::VoidOrRestore(bool restore)
{
    if (!CheckRow() || !CheckRight(restore ? DjHfQx : DjZfQx) || !Dm1)
        return;
    const QString lsh = CurrentLsh();
    const auto done = Dm1->dmDjZfHf(ZTb, lsh, {HeaderQuery(lsh)}, restore, ChangeCommand(CmdDocChanged),
                                    restore ? DjHfQx : DjZfQx);
    if (done)
        MsgHint(restore ? QStringLiteral("单据恢复成功！") : QStringLiteral("单据作废成功！"));
    else
        ShowFailure(restore ? QStringLiteral("单据恢复失败！") : QStringLiteral("单据作废失败！"),
                    done.failure());
}

void TFrmDanJuGuanLiBase::btn1Click()
{
    VoidOrRestore(false);
}

void TFrmDanJuGuanLiBase::btn3Click()
{
    VoidOrRestore(true);
}

void TFrmDanJuGuanLiBase::btn7Click()
{
    if (!CheckRow() || !CheckRight(DjScQx) || !Dm1)
        return;
    if (!MsgYesNo(QStringLiteral("此操作将彻底从数据库中删除本单据，不可恢复！！！")))
        return;
    const QString lsh = CurrentLsh();
    TCommandInfo cmd = ChangeCommand(CmdDocDeleted);
    cmd.Par2 = lsh;
    const auto done = Dm1->dmDjSc(ZTb, lsh, cmd, DjScQx);
    if (done)
        MsgHint(QStringLiteral("单据删除成功！"));
    else
        ShowFailure(QStringLiteral("单据删除失败！"), done.failure());
}

void TFrmDanJuGuanLiBase::SetFlag(const QString &setClause, int right, const QString &ok,
                                  const QString &failed)
{
    if (!CheckRow() || !CheckRight(right) || !Dm1)
        return;
    const QString lsh = CurrentLsh();
    const QString sql = QStringLiteral("update ") + ZTb + QStringLiteral(" set ") + setClause +
                        QStringLiteral(" where lsh = ") + QuotedStr(lsh);
    const auto done = Dm1->dmExcSql({sql}, {HeaderQuery(lsh)}, ChangeCommand(CmdDocChanged), right);
    if (done)
        MsgHint(ok);
    else
        ShowFailure(failed, done.failure());
}

bool TFrmDanJuGuanLiBase::btn9Click()
{
    const DanJuDaYinHook::Function print = DanJuDaYinHook::Get();
    if (!print || !CheckRow())
        return false;
    const QString lsh = CurrentLsh();
    TDanJuDaYinRequest request;
    request.MuBanLeiXin = DanJuMuBanName;
    request.DjDyQx = DjDyQx;
    request.HeaderSql = HeaderQuery(lsh);
    if (!CSt.isEmpty())
        request.DetailSql = Cbzd.GetSql() + QStringLiteral(" from ") + CSt + QStringLiteral(" where lsh = ") +
                            QuotedStr(lsh) + QStringLiteral(" order by xh");
    request.ZTb = ZTb;
    request.ZSt = ZSt;
    request.Lsh = lsh;
    request.CtrlFormHandle = Handle();
    request.DaYinClassName = DanJuDaYinClass;
    return print(this, request);
}

void TFrmDanJuGuanLiBase::btn16Click()
{
    SetFlag(QStringLiteral("ydy = 0"), DjZwdy, QStringLiteral("单据状态更改成功！"),
            QStringLiteral("单据状态更改失败！"));
}

void TFrmDanJuGuanLiBase::N13Click()
{
    SetFlag(QStringLiteral("Yrz = 1"), DjRzQx, QStringLiteral("单据入账成功！"),
            QStringLiteral("单据入账失败！"));
}

void TFrmDanJuGuanLiBase::N14Click()
{
    SetFlag(QStringLiteral("Yrz = 0"), DjCzQx, QStringLiteral("单据出账成功！"),
            QStringLiteral("单据出账失败！"));
}

void TFrmDanJuGuanLiBase::btn15Click()
{
    if (!CheckRight(DjPlCzQx) || !Dm1)
        return;
    TFrmPiLiangJieZang dialog(this);
    dialog.fIniFile = fIniFile;
    dialog.ChuShiZhi();
    dialog.exec();
    if (!dialog.SelOk)
        return;
    const auto done = Dm1->dmExcSql(dialog.ExeSql, {}, ChangeCommand(CmdDocsSettled), DjPlCzQx);
    if (done)
        MsgHint(QStringLiteral("批量结账成功！"));
    else
        ShowFailure(QStringLiteral("批量结账失败！"), done.failure());
}

// ---- Closing ----

void TFrmDanJuGuanLiBase::FormClose()
{
    if (!m_shown)
        return;
    try {
        SaveLayout();
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), AppInfo.LogFile, CloseErrNo);
        MsgHint(QStringLiteral("窗口关闭时出错，请将此错误报告给我们。错误号：201010140742"));
    }
}

void TFrmDanJuGuanLiBase::SaveLayout()
{
    if (fConfigPath.isEmpty() || fIniFile.isEmpty())
        return;
    SetColSortandWidthFromDbGrd(Zbzd, DbGrdEhZb);
    Zbzd.SaveToFile(HeaderColumnsFile());
    if (!CSt.isEmpty()) {
        SetColSortandWidthFromDbGrd(Cbzd, DbGrdEhCb);
        Cbzd.SaveToFile(DetailColumnsFile());
        if (DbGrdEhCb->isVisible())
            IniWriteInt(DetailHeightKey, sName, DbGrdEhCb->height(), fIniFile);
    }
    IniWriteInt(PageSizeKey, sName, fRecordInAPage, fIniFile);
    IniWriteStr(Cbb1TextKey, sName, cbb1->currentText(), fIniFile);
}
