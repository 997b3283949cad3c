#include "server/app/FrmZangTaoXinXi.h"

#include "server/core/ZangTaoGuanLi.h"
#include "shared/Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmZangTaoXinXi::TFrmZangTaoXinXi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmZangTaoXinXi"));
    setWindowTitle(QStringLiteral("账套信息"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("账套信息"), this);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto *form = new QFormLayout;
    Edtztm = new QLineEdit(this);
    Edtztm->setObjectName(QStringLiteral("Edtztm"));
    Edtztm->setMaxLength(60);
    EdtZtwjj = new QLineEdit(this);
    EdtZtwjj->setObjectName(QStringLiteral("EdtZtwjj"));
    EdtZtwjj->setMaxLength(60);
    EdtBeiZu = new QLineEdit(this);
    EdtBeiZu->setObjectName(QStringLiteral("EdtBeiZu"));
    EdtBeiZu->setMaxLength(200);
    form->addRow(QStringLiteral("账套名"), Edtztm);
    form->addRow(QStringLiteral("账套文件夹名"), EdtZtwjj);
    auto *hint = new QLabel(QStringLiteral("文件夹名只能为数字和字组组合！"), this);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    form->addRow(QString(), hint);
    form->addRow(QStringLiteral("账套备注"), EdtBeiZu);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOk"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TFrmZangTaoXinXi::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

void TFrmZangTaoXinXi::onOk()
{
    QString folder = EdtZtwjj->text();
    const QString refusal = TZangTaoGuanLi::CheckInput(Edtztm->text(), folder);
    if (!folder.isEmpty())
        EdtZtwjj->setText(folder);
    if (!refusal.isEmpty()) {
        MsgHint(refusal);
        return;
    }
    HadSave = true;
    accept();
}
