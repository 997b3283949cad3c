#include "client/admin/XiTonSeZhi.h"

#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "client/core/XiTonSeZhi.h"
#include "shared/FormText.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QStringList XtszSaveSql(const TXtszInfo &info)
{
    const QStringList values = {
        QString::number(info.DanJiaXiaoSu),
        QString::number(info.SuLiangXiaoSu),
        QString::number(info.JinEXiaoSu),
        QuotedStr(info.GonSiMin),
        QuotedStr(info.GonSiDiZhi),
        QuotedStr(info.LianXiRen),
        QuotedStr(info.DianHua),
        QuotedStr(info.CuanZen),
        QuotedStr(info.YouBian),
        QuotedStr(info.WangZan),
        Flag(info.ZiDonJiPinMin),
        Flag(info.ZiDonJiXinHao),
        Flag(info.ZiDonJiKeHu),
        Flag(info.ZiDonJiDanWei),
        QuotedStr(info.YouJian),
    };
    return {QStringLiteral("delete from xtsz"),
            QStringLiteral("insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, zdjxsp, "
                           "zdjxxh, zdjxkh, zdjxdw, yj) values (") +
                values.join(QLatin1Char(',')) + QLatin1Char(')')};
}

TFrmXiTonSeZhi::TFrmXiTonSeZhi(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("FrmXiTonSeZhi"));

    const auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    edtGsmc = edit("edtGsmc", 50);
    edtLxr = edit("edtLxr", 10);
    edtLxdz = edit("edtLxdz", 60);
    edtYb = edit("edtYb", 6);
    edtLxdh = edit("edtLxdh", 30);
    edtCz = edit("edtCz", 20);
    edtDzyx = edit("edtDzyx", 30);
    EdtWangZan = edit("EdtWangZan", 50);

    auto *company = new QGroupBox(QStringLiteral("使用单位信息"));
    auto *companyForm = new QFormLayout(company);
    companyForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    companyForm->addRow(QStringLiteral("公司名称"), edtGsmc);
    companyForm->addRow(QStringLiteral("联系人"), edtLxr);
    companyForm->addRow(QStringLiteral("联系地址"), edtLxdz);
    companyForm->addRow(QStringLiteral("邮编"), edtYb);
    companyForm->addRow(QStringLiteral("联系电话"), edtLxdh);
    companyForm->addRow(QStringLiteral("传真"), edtCz);
    companyForm->addRow(QStringLiteral("电子邮件"), edtDzyx);
    companyForm->addRow(QStringLiteral("公司网站"), EdtWangZan);
    auto *userTab = new QWidget;
    (new QVBoxLayout(userTab))->addWidget(company);

    const auto spin = [this](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 4);
        s->setMinimumWidth(80);
        return s;
    };
    seSlxs = spin("seSlxs");
    seDjxsw = spin("seDjxsw");
    seJexs = spin("seJexs");
    auto *placesTab = new QWidget;
    auto *placesLayout = new QVBoxLayout(placesTab);
    auto *placesForm = new QFormLayout;
    placesForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    placesForm->addRow(QStringLiteral("数量小数位"), seSlxs);
    placesForm->addRow(QStringLiteral("单价小数位"), seDjxsw);
    placesForm->addRow(QStringLiteral("金额小数位"), seJexs);
    auto *note = new QLabel(QStringLiteral("建议只在账套初建时修改小数位数, 如在账套内已有单据记录\n"
                                           "的情况下修改小数位数, 将会影响已存在单据的计算精度."),
                            placesTab);
    note->setStyleSheet(QStringLiteral("color: #b00000"));
    placesLayout->addLayout(placesForm);
    placesLayout->addSpacing(12);
    placesLayout->addWidget(note);
    placesLayout->addStretch();

    const auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    ChkDanWei = check("ChkDanWei", QStringLiteral("自动记住新计量单位"));
    ChkKeHuMinCen = check("ChkKeHuMinCen", QStringLiteral("自动记住新客户名称"));
    ChkSangPinMin = check("ChkSangPinMin", QStringLiteral("自动记新商品名称"));
    ChkXinHao = check("ChkXinHao", QStringLiteral("自动记新型号规格"));
    auto *memoryTab = new QWidget;
    auto *memoryLayout = new QVBoxLayout(memoryTab);
    for (QCheckBox *c : {ChkDanWei, ChkKeHuMinCen, ChkSangPinMin, ChkXinHao})
        memoryLayout->addWidget(c);
    memoryLayout->addStretch();

    ChkCuangKouDuoKai = check("ChkCuangKouDuoKai", QStringLiteral("同一个窗口允许打开多个"));
    auto *otherTab = new QWidget;
    auto *otherLayout = new QVBoxLayout(otherTab);
    otherLayout->addWidget(ChkCuangKouDuoKai);
    otherLayout->addStretch();

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->addTab(userTab, QStringLiteral("用户信息设置"));
    pgc1->addTab(placesTab, QStringLiteral("数字精度设置"));
    pgc1->addTab(memoryTab, QStringLiteral("自动记忆"));
    pgc1->addTab(otherTab, QStringLiteral("其他设置"));

    QFrame *header = MakeDialogHeader(QStringLiteral("    系统设置"), this);
    btnSave = new QPushButton(QStringLiteral("保存"), header);
    btnSave->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), header);
    btnCancel->setAutoDefault(false);
    header->layout()->addWidget(btnSave);
    header->layout()->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->addWidget(pgc1);
    layout->addLayout(body, 1);
    setFixedSize(480, 400);

    connect(btnSave, &QPushButton::clicked, this, &TFrmXiTonSeZhi::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmXiTonSeZhi::ChuShiZhi()
{
    sName = QStringLiteral("XiTonSeZhiForm");
    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
}

void TFrmXiTonSeZhi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    pgc1->setCurrentIndex(0);
    HasSave = false;
    FillFrom(XtszInfo);
}

void TFrmXiTonSeZhi::FillFrom(const TXtszInfo &info)
{
    edtGsmc->setText(info.GonSiMin);
    edtLxr->setText(info.LianXiRen);
    edtLxdz->setText(info.GonSiDiZhi);
    edtYb->setText(info.YouBian);
    edtLxdh->setText(info.DianHua);
    edtCz->setText(info.CuanZen);
    edtDzyx->setText(info.YouJian);
    EdtWangZan->setText(info.WangZan);
    seSlxs->setValue(info.SuLiangXiaoSu);
    seDjxsw->setValue(info.DanJiaXiaoSu);
    seJexs->setValue(info.JinEXiaoSu);
    ChkDanWei->setChecked(info.ZiDonJiDanWei);
    ChkKeHuMinCen->setChecked(info.ZiDonJiKeHu);
    ChkSangPinMin->setChecked(info.ZiDonJiPinMin);
    ChkXinHao->setChecked(info.ZiDonJiXinHao);
    ChkCuangKouDuoKai->setChecked(info.YxDk);
}

TXtszInfo TFrmXiTonSeZhi::DialogValues() const
{
    TXtszInfo info;
    info.GonSiMin = edtGsmc->text();
    info.LianXiRen = edtLxr->text();
    info.GonSiDiZhi = edtLxdz->text();
    info.YouBian = edtYb->text();
    info.DianHua = edtLxdh->text();
    info.CuanZen = edtCz->text();
    info.YouJian = edtDzyx->text();
    info.WangZan = EdtWangZan->text();
    info.SuLiangXiaoSu = seSlxs->value();
    info.DanJiaXiaoSu = seDjxsw->value();
    info.JinEXiaoSu = seJexs->value();
    info.ZiDonJiDanWei = ChkDanWei->isChecked();
    info.ZiDonJiKeHu = ChkKeHuMinCen->isChecked();
    info.ZiDonJiPinMin = ChkSangPinMin->isChecked();
    info.ZiDonJiXinHao = ChkXinHao->isChecked();
    info.YxDk = ChkCuangKouDuoKai->isChecked();
    return info;
}

void TFrmXiTonSeZhi::btnSaveClick()
{
    TrimFormText(this);
    const TXtszInfo values = DialogValues();
    TCommandInfo cmd;
    cmd.MessageID = CmdSettingsChanged;
    cmd.CtrlFormHandle = Handle();
    const auto saved =
        Dm1->dmExcSql(XtszSaveSql(values), {QStringLiteral("select * from xtsz")}, cmd, qxXiTonSeZhi);
    if (!saved) {
        ShowFailure(QStringLiteral("系统设置保存失败!"), saved.failure());
        return;
    }
    HasSave = true;
    XtszInfo = values;
    WriteYxDk(values.YxDk);
    accept();
}
