#include "client/admin/BianHaoGuiZe.h"

#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString DefaultCode = QStringLiteral("4203");

int DigitAt(const QString &code, int index, int fallback)
{
    const QChar c = code.at(index);
    return c.isDigit() ? c.digitValue() : fallback;
}

// Selects the item with `text`; else the item at `fallback`.
void SelectText(QComboBox *box, const QString &text, int fallback)
{
    const int index = box->findText(text);
    box->setCurrentIndex(index >= 0 ? index : fallback);
}

} // namespace

TBianHaoGeShi TBianHaoGeShi::FromStored(const QString &qz, const QString &bhw)
{
    const QString code = bhw.size() == 4 ? bhw : DefaultCode;
    TBianHaoGeShi rule;
    rule.Qz = qz;
    rule.NianWei = DigitAt(code, 0, 4);
    rule.YueWei = DigitAt(code, 1, 2);
    rule.RiWei = DigitAt(code, 2, 0);
    rule.SxhWei = DigitAt(code, 3, 3);
    return rule;
}

QString TBianHaoGeShi::Code() const
{
    return QString::number(NianWei * 1000 + YueWei * 100 + RiWei * 10 + SxhWei);
}

QString TBianHaoGeShi::Sample(const QDate &date) const
{
    QString sample = Qz;
    sample += NianWei == 2 ? date.toString(QStringLiteral("yy")) : date.toString(QStringLiteral("yyyy"));
    if (YueWei == 2)
        sample += date.toString(QStringLiteral("MM"));
    if (RiWei == 2)
        sample += date.toString(QStringLiteral("dd"));
    sample += QStringLiteral("1").rightJustified(qMax(1, SxhWei), QLatin1Char('0'));
    return sample;
}

TFrmBianHaoBuiZe::TFrmBianHaoBuiZe(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("编号规则设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("FrmBianHaoBuiZe"));

    edtBhqz = new QLineEdit(this);
    edtBhqz->setObjectName(QStringLiteral("edtBhqz"));
    edtBhqz->setMaxLength(6);
    const auto list = [this](const char *name, const QStringList &items) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->addItems(items);
        return box;
    };
    cbbNws = list("cbbNws", {QStringLiteral("2"), QStringLiteral("4")});
    cbbYws = list("cbbYws", {QStringLiteral("0"), QStringLiteral("2")});
    cbbRws = list("cbbRws", {QStringLiteral("0"), QStringLiteral("2")});
    cbbSxhws = list("cbbSxhws", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    edtSl = new QLineEdit(this);
    edtSl->setObjectName(QStringLiteral("edtSl"));
    edtSl->setReadOnly(true);
    QPalette samplePalette = edtSl->palette();
    samplePalette.setColor(QPalette::Base, samplePalette.color(QPalette::Window));
    edtSl->setPalette(samplePalette);

    auto *form = new QFormLayout;
    form->setContentsMargins(24, 12, 24, 12);
    form->addRow(QStringLiteral("编号前缀"), edtBhqz);
    form->addRow(QStringLiteral("年位数"), cbbNws);
    form->addRow(QStringLiteral("月位数"), cbbYws);
    form->addRow(QStringLiteral("日位数"), cbbRws);
    form->addRow(QStringLiteral("顺序号位数"), cbbSxhws);
    form->addRow(QStringLiteral("示例"), edtSl);

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(MakeDialogHeader(QStringLiteral("编号规则设置"), this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(340);

    connect(edtBhqz, &QLineEdit::textChanged, this, &TFrmBianHaoBuiZe::ShowSample);
    for (QComboBox *box : {cbbNws, cbbYws, cbbRws, cbbSxhws})
        connect(box, &QComboBox::currentIndexChanged, this, &TFrmBianHaoBuiZe::ShowSample);
    connect(btnSave, &QPushButton::clicked, this, &TFrmBianHaoBuiZe::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowRule(TBianHaoGeShi());
}

void TFrmBianHaoBuiZe::ChuShiZhi()
{
    sName = QStringLiteral("BianHaoGuiZe");
    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
}

void TFrmBianHaoBuiZe::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    QTimer::singleShot(1, this, [this] {
        if (!LoadRule())
            reject();
    });
}

bool TFrmBianHaoBuiZe::LoadRule()
{
    if (!Dm1)
        return false;
    const auto packets =
        Dm1->dmGetSj2({QStringLiteral("select * from bhgz where STM = ") + QuotedStr(RuleName)}, qxWuXu);
    if (!packets) {
        ShowFailure(packets.failure());
        return false;
    }
    const DataPacket rows = packets->value(0);
    ShowRule(rows.rowCount() > 0 ? TBianHaoGeShi::FromStored(rows.value(0, QStringLiteral("qz")).toString(),
                                                             rows.value(0, QStringLiteral("bhw")).toString())
                                 : TBianHaoGeShi());
    m_loaded = true;
    return true;
}

void TFrmBianHaoBuiZe::ShowRule(const TBianHaoGeShi &rule)
{
    edtBhqz->setText(rule.Qz);
    SelectText(cbbNws, QString::number(rule.NianWei), 0);
    SelectText(cbbYws, QString::number(rule.YueWei), 0);
    SelectText(cbbRws, QString::number(rule.RiWei), 0);
    SelectText(cbbSxhws, QString::number(rule.SxhWei), 2);
    ShowSample();
}

TBianHaoGeShi TFrmBianHaoBuiZe::DialogRule() const
{
    TBianHaoGeShi rule;
    rule.Qz = edtBhqz->text();
    rule.NianWei = cbbNws->currentText() == QLatin1String("2") ? 2 : 4;
    rule.YueWei = cbbYws->currentText() == QLatin1String("2") ? 2 : 0;
    rule.RiWei = cbbRws->currentText() == QLatin1String("2") ? 2 : 0;
    rule.SxhWei = cbbSxhws->currentIndex() + 1;
    return rule;
}

void TFrmBianHaoBuiZe::ShowSample()
{
    edtSl->setText(DialogRule().Sample(Today));
}

void TFrmBianHaoBuiZe::btnSaveClick()
{
    if (!m_loaded)
        return;
    const TBianHaoGeShi rule = DialogRule();
    const QStringList sql = {
        QStringLiteral("delete from bhgz where STM = ") + QuotedStr(RuleName),
        QStringLiteral("insert into bhgz (qz,bhw,STM) values (") + QuotedStr(rule.Qz) + QLatin1Char(',') +
            QuotedStr(rule.Code()) + QLatin1Char(',') + QuotedStr(RuleName) + QLatin1Char(')'),
    };
    const auto saved = Dm1->dmExcSql(sql, {}, TCommandInfo(), qxBianHaoGuiZeSeZhi);
    if (!saved) {
        if (saved.error().toUpper().contains(QLatin1String("UNQ1_BHGZ")))
            MsgHint(QStringLiteral("已经有其他单据使用了该前缀！单据前缀不可相同！"));
        else
            ShowFailure(QStringLiteral("修改单据编号规则失败！"), saved.failure());
        return;
    }
    MsgHint(QStringLiteral("单据编号规则修改成功！"));
    accept();
}
