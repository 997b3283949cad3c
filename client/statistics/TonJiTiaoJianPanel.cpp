#include "client/statistics/TonJiTiaoJianPanel.h"

#include "client/core/ClientGlobals.h"
#include "client/core/SuJuMuKuai.h"
#include "shared/Messages.h"
#include "shared/User.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QComboBox *RelationList(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems(
        {QStringLiteral("包含"), QStringLiteral("不包含"), QStringLiteral("等于"), QStringLiteral("不等于")});
    c->setCurrentText(QStringLiteral("等于"));
    c->setToolTip(QStringLiteral("查询条件"));
    c->setEnabled(false);
    return c;
}

QComboBox *ValueBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setEnabled(false);
    c->setMinimumContentsLength(6);
    return c;
}

QFrame *PanelFrame(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

} // namespace

void FillCbbFromXml(QComboBox *box, const DataPacket &packet)
{
    const QString typed = box->currentText();
    box->clear();
    for (const QVariantList &row : packet.rows)
        box->addItem(row.value(0).toString());
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

TTonJiTiaoJianPanel::TTonJiTiaoJianPanel(TTuBiaoRiQi presets, QWidget *parent)
    : QWidget(parent), m_presets(presets)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);

    pnl1 = PanelFrame(this);
    auto *g1 = new QGridLayout(pnl1);
    g1->addWidget(new QLabel(QStringLiteral("日期范围"), pnl1), 0, 0);
    cbb3 = new QComboBox(pnl1);
    cbb3->addItems(TonJiRiQiDuanItems(presets));
    cbb3->setMaxVisibleItems(12);
    cbb3->setCurrentText(TonJiRiQiDuanInitial(presets));
    g1->addWidget(cbb3, 0, 1);
    dtpQ = new QDateEdit(pnl1);
    dtpZ = new QDateEdit(pnl1);
    for (QDateEdit *d : {dtpQ, dtpZ}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    g1->addWidget(new QLabel(QStringLiteral("开始日期"), pnl1), 1, 0);
    g1->addWidget(dtpQ, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("结束日期"), pnl1), 2, 0);
    g1->addWidget(dtpZ, 2, 1);
    g1->setColumnStretch(1, 1);
    v->addWidget(pnl1);

    pnl2 = PanelFrame(this);
    auto *g2 = new QVBoxLayout(pnl2);
    ChkDanJuZuangTai = new QCheckBox(QStringLiteral("单据状态"), pnl2);
    CbbDanJuZuangTai = new QComboBox(pnl2);
    CbbDanJuZuangTai->addItems({QStringLiteral("已入账"), QStringLiteral("未入账")});
    CbbDanJuZuangTai->setEnabled(false);
    g2->addWidget(ChkDanJuZuangTai);
    g2->addWidget(CbbDanJuZuangTai);
    v->addWidget(pnl2);

    const auto textPanel = [this, v](const QString &caption, QFrame *&panel, QCheckBox *&chk, QComboBox *&rel,
                                     QComboBox *&value) {
        panel = PanelFrame(this);
        auto *g = new QGridLayout(panel);
        chk = new QCheckBox(caption, panel);
        rel = RelationList(panel);
        value = ValueBox(panel);
        g->addWidget(chk, 0, 0, 1, 2);
        g->addWidget(rel, 1, 0);
        g->addWidget(value, 1, 1);
        g->setColumnStretch(1, 1);
        v->addWidget(panel);
        connect(chk, &QCheckBox::toggled, this, &TTonJiTiaoJianPanel::EnableControls);
    };
    textPanel(QStringLiteral("客户名称"), pnl3, chkWldw, cbbWldwGx, cbbWldw);
    textPanel(QStringLiteral("经手人"), pnl8, ChkYwy, CbbYeWuYuanGx, CbbYeWuYuan);
    textPanel(QStringLiteral("商品名称"), pnl5, ChkSpMc, CbbSpmcGx, CbbSpmc);
    textPanel(QStringLiteral("型号规格"), pnl6, ChkXhgg, CbbXhggGx, CbbXhgg);
    connect(ChkDanJuZuangTai, &QCheckBox::toggled, this, &TTonJiTiaoJianPanel::EnableControls);
}

void TTonJiTiaoJianPanel::EnableControls()
{
    CbbDanJuZuangTai->setEnabled(ChkDanJuZuangTai->isChecked());
    for (auto [chk, rel, value] :
         {std::tuple{chkWldw, cbbWldwGx, cbbWldw}, std::tuple{ChkYwy, CbbYeWuYuanGx, CbbYeWuYuan},
          std::tuple{ChkSpMc, CbbSpmcGx, CbbSpmc}, std::tuple{ChkXhgg, CbbXhggGx, CbbXhgg}}) {
        rel->setEnabled(chk->isChecked());
        value->setEnabled(chk->isChecked());
    }
}

void TTonJiTiaoJianPanel::cbb3Change(const QDate &today)
{
    const TRiQiDuan range = TonJiRiQiDuan(m_presets, cbb3->currentText(), today);
    dtpQ->setDate(range.first);
    dtpZ->setDate(range.second);
}

void TTonJiTiaoJianPanel::cbb3Change()
{
    cbb3Change(QDate::currentDate());
}

TTonJiTiaoJian TTonJiTiaoJianPanel::Read()
{
    for (QComboBox *box : {cbbWldw, CbbYeWuYuan, CbbSpmc, CbbXhgg})
        box->setEditText(box->currentText().trimmed());
    TTonJiTiaoJian c;
    c.QiRi = dtpQ->date();
    c.ZhiRi = dtpZ->date();
    c.ZuangTai = ChkDanJuZuangTai->isChecked() && !pnl2->isHidden();
    c.ZuangTaiText = CbbDanJuZuangTai->currentText();
    c.KeHu = chkWldw->isChecked() && !pnl3->isHidden();
    c.KeHuGx = cbbWldwGx->currentText();
    c.KeHuMin = cbbWldw->currentText();
    c.JinSouRen = ChkYwy->isChecked() && !pnl8->isHidden();
    c.JinSouRenGx = CbbYeWuYuanGx->currentText();
    c.JinSouRenMin = CbbYeWuYuan->currentText();
    c.SpMc = ChkSpMc->isChecked() && !pnl5->isHidden();
    c.SpMcGx = CbbSpmcGx->currentText();
    c.SpMcMin = CbbSpmc->currentText();
    c.Xhgg = ChkXhgg->isChecked() && !pnl6->isHidden();
    c.XhggGx = CbbXhggGx->currentText();
    c.XhggMin = CbbXhgg->currentText();
    return c;
}

bool TTonJiTiaoJianPanel::LoadWordLists()
{
    if (!Dm1)
        return false;
    const auto words = Dm1->dmGetSj2({QStringLiteral("select ygxm from czy order by ygxm"),
                                      QStringLiteral("select khmc from khmc order by xh asc"),
                                      QStringLiteral("select spmc from spmc order by xh asc"),
                                      QStringLiteral("select xhgg from xhgg order by xh asc")},
                                     qxWuXu);
    if (!words || words->size() < 4) {
        MsgHint(QStringLiteral("取常用词列表失败！"));
        return false;
    }
    FillCbbFromXml(CbbYeWuYuan, words->at(0));
    FillCbbFromXml(cbbWldw, words->at(1));
    FillCbbFromXml(CbbSpmc, words->at(2));
    FillCbbFromXml(CbbXhgg, words->at(3));
    return true;
}
