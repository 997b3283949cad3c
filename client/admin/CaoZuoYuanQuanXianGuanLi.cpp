#include "client/admin/CaoZuoYuanQuanXianGuanLi.h"

#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace {

struct BoxDef {
    const char *component;
    const char16_t *caption;
    int position;
};

// The two groups of boxes, in the order they are shown.
const BoxDef OtherItems[] = {
    {"ChkXtsz1", u"系统设置", qxXiTonSeZhi},
    {"ChkCzygl", u"操作员管理", qxCaoZuoYuanGuanLi},
    {"ChkDjbhgzsz1", u"单据编号规则设置", qxBianHaoGuiZeSeZhi},
    {"ChkSjbf1", u"数据备份", qxSuJuBeiFen},
    {"ChkSjhf1", u"数据恢复", qxSuJuHuiFu},
    {"ChkDaYinMoBanGuanLi", u"打印模板管理", qxDaYinMuBanGuanLi},
    {"ChkQinCuSuoYouSuJu", u"清除所有数据", qxQinChuSuoYouSuJu},
    {"ChkCycgl1", u"常用词管理", qxCanYonCiGuanLi},
    {"ChkXiaoSouTonJi", u"销售统计", qxXiaoShouTonJi},
    {"ChkDuiZang", u"生成对账单", qxShenChengDuiZhangDan},
};
const BoxDef DocumentItems[] = {
    {"ChkShdTj1", u"添加", qxSonHuoDanTianJia},
    {"ChkShdXg1", u"修改", qxSonHuoDanXiuGai},
    {"ChkShdSc1", u"删除", qxSonHuoDanShanChu},
    {"ChkShddy1", u"打印", qxSonHuoDanDaYin},
    {"ChkZwdy", u"置未打印", qxSonHuoDanZhiWeiDaYin},
    {"ChkShdZf1", u"作废", qxSonHuoDanZuoFei},
    {"ChkShdHf1", u"恢复", qxSonHuoDanHuiFu},
    {"ChkRz", u"入账", qxSonHuoDanRuZhang},
    {"ChkCz", u"出账", qxSonHuoDanChuZhang},
    {"ChkPiLiangJieZang", u"批量结账", qxSonHuoDanPiLiangJieZhang},
};

} // namespace

QString PadQuanXian(const QString &stored)
{
    return stored.size() < QuanXianCount ? stored.leftJustified(QuanXianCount, QLatin1Char('0')) : stored;
}

QString QuanXianFromTicks(const QMap<int, bool> &ticked)
{
    QString rights(QuanXianCount, QLatin1Char('0'));
    for (int p = qxXiTonSeZhi; p < qxZhi; ++p)
        rights[p - 1] = ticked.value(p) ? QLatin1Char('1') : QLatin1Char('0');
    return rights;
}

TFrmCaoZuoYuanQuanXianGuanLi::TFrmCaoZuoYuanQuanXianGuanLi(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("操作员权限设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("FrmCaoZuoYuanQuanXianGuanLi"));

    // Backup and restore are the server's business: kept as read, never shown
    // (and left out of the grid, so they leave no gap).
    const auto hidden = [](int position) { return position == qxSuJuBeiFen || position == qxSuJuHuiFu; };
    const auto group = [this, hidden](const QString &title, const BoxDef *defs, int count) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        grid->setHorizontalSpacing(18);
        int shown = 0;
        for (int i = 0; i < count; ++i) {
            auto *check = new QCheckBox(QString::fromUtf16(defs[i].caption), box);
            check->setObjectName(QLatin1String(defs[i].component));
            m_boxes.insert(defs[i].position, check);
            if (hidden(defs[i].position)) {
                check->hide();
                continue;
            }
            grid->addWidget(check, shown / 2, shown % 2);
            ++shown;
        }
        return box;
    };
    QGroupBox *other = group(QStringLiteral("其它项目"), OtherItems, int(std::size(OtherItems)));
    QGroupBox *documents = group(QStringLiteral("送货单管理"), DocumentItems, int(std::size(DocumentItems)));

    QFrame *header = MakeDialogHeader(QStringLiteral("    操作员权限管理"), this);
    lblName = new QLabel(header);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont nameFont = lblName->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.2);
    lblName->setFont(nameFont);
    lblName->setStyleSheet(QStringLiteral("color: #ffe08a"));
    header->layout()->addWidget(lblName);

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->addWidget(other);
    body->addWidget(documents);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(header);
    layout->addLayout(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnSave, &QPushButton::clicked, this, &TFrmCaoZuoYuanQuanXianGuanLi::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCaoZuoYuanQuanXianGuanLi::ChuShiZhi()
{
    sName = QStringLiteral("CaoZuoYuanQuanXianGuanLi");
    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
}

void TFrmCaoZuoYuanQuanXianGuanLi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    QTimer::singleShot(1, this, [this] {
        if (!LoadRights())
            reject();
    });
}

bool TFrmCaoZuoYuanQuanXianGuanLi::LoadRights()
{
    lblName->setText(CtrlMemberName);
    if (!Dm1)
        return false;
    const auto packets = Dm1->dmGetSj2(
        {QStringLiteral("select qx from czy where ygxm = ") + QuotedStr(CtrlMemberName)}, qxCaoZuoYuanGuanLi);
    if (!packets) {
        ShowFailure(packets.failure());
        return false;
    }
    const DataPacket rows = packets->value(0);
    if (rows.rowCount() == 0) {
        MsgHint(QStringLiteral("此操作员不存在！"));
        return false;
    }
    const QString rights = PadQuanXian(rows.value(0, QStringLiteral("qx")).toString());
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(rights.at(it.key() - 1) == QLatin1Char('1'));
    m_loaded = true;
    return true;
}

QString TFrmCaoZuoYuanQuanXianGuanLi::TickedString() const
{
    QMap<int, bool> ticked;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        ticked.insert(it.key(), it.value()->isChecked());
    return QuanXianFromTicks(ticked);
}

void TFrmCaoZuoYuanQuanXianGuanLi::btnSaveClick()
{
    if (!m_loaded)
        return;
    if (CtrlMemberName == CurUser.Name && !m_boxes.value(qxCaoZuoYuanGuanLi)->isChecked()) {
        MsgHint(QStringLiteral("不能取消当前登录用户的“操作员管理”权限!"));
        return;
    }
    const QString rights = TickedString();
    TCommandInfo cmd;
    cmd.MessageID = CmdRightsChanged;
    cmd.Par1 = CtrlMemberName;
    cmd.Par2 = rights;
    cmd.CtrlFormHandle = Handle();
    const QString sql = QStringLiteral("Update czy set qx = ") + QuotedStr(rights) +
                        QStringLiteral(" where ygxm = ") + QuotedStr(CtrlMemberName);
    const auto saved = Dm1->dmExcSql({sql}, {}, cmd, qxCaoZuoYuanGuanLi);
    if (!saved) {
        ShowFailure(QStringLiteral("修改权限出错！"), saved.failure());
        return;
    }
    MsgHint(QStringLiteral("权限修改成功！"));
    accept();
}
