#include "client/app/FuWuQiPeiZhi.h"

#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "shared/FormText.h"
#include "shared/Ini.h"
#include "shared/Messages.h"
#include "shared/Net.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmFuWuQiPeiZhi::TfrmFuWuQiPeiZhi(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("服务器信息配置"));
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowContextHelpButtonHint);

    auto *group = new QGroupBox(QStringLiteral("自建服务器配置"), this);
    RbIP = new QRadioButton(QStringLiteral("IP地址"), group);
    EdtIP = new QLineEdit(group);
    EdtIP->setObjectName(QStringLiteral("EdtIP"));
    RbYuMin = new QRadioButton(QStringLiteral("域名"), group);
    EdtYuMin = new QLineEdit(group);
    EdtYuMin->setObjectName(QStringLiteral("EdtYuMin"));
    auto *portLabel = new QLabel(QStringLiteral("数据服务端口"), group);
    EdtSuJuFuWu = new QLineEdit(group);
    EdtSuJuFuWu->setObjectName(QStringLiteral("EdtSuJuFuWu"));
    EdtSuJuFuWu->setMaximumWidth(90);

    auto *grid = new QGridLayout(group);
    grid->addWidget(RbIP, 0, 0);
    grid->addWidget(EdtIP, 0, 1);
    grid->addWidget(RbYuMin, 1, 0);
    grid->addWidget(EdtYuMin, 1, 1);
    grid->addWidget(portLabel, 2, 0);
    grid->addWidget(EdtSuJuFuWu, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(MakeDialogHeader(QStringLiteral("服务器信息配置"), this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    body->addWidget(group);
    body->addLayout(buttons);
    layout->addLayout(body);

    connect(RbIP, &QRadioButton::toggled, this, &TfrmFuWuQiPeiZhi::UpdateEnabled);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmFuWuQiPeiZhi::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmFuWuQiPeiZhi::BtnCancelClick);
    resize(380, sizeHint().height());
}

bool TfrmFuWuQiPeiZhi::ValidPort(const QString &text, int &port)
{
    bool ok = false;
    port = text.trimmed().toInt(&ok);
    if (!ok)
        port = 0;
    return port > 0 && port < 65536;
}

void TfrmFuWuQiPeiZhi::UpdateEnabled()
{
    EdtIP->setEnabled(RbIP->isChecked());
    EdtYuMin->setEnabled(RbYuMin->isChecked());
}

void TfrmFuWuQiPeiZhi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    if (AppInfo.LianJieLeiXin == 1) {
        RbYuMin->setChecked(true);
        EdtYuMin->setText(AppInfo.HostName);
        EdtIP->clear();
    } else {
        RbIP->setChecked(true);
        EdtIP->setText(AppInfo.HostName);
        EdtYuMin->clear();
    }
    EdtSuJuFuWu->setText(QString::number(AppInfo.SuJuFuWuDuanKou));
    UpdateEnabled();
}

void TfrmFuWuQiPeiZhi::BtnOkClick()
{
    TrimFormText(this);
    quint8 kind = 0;
    QString host;
    if (RbIP->isChecked()) {
        if (!IsIpStr(EdtIP->text())) {
            MsgHint(QStringLiteral("请输入合格的IP地址串！"));
            return;
        }
        kind = 0;
        host = EdtIP->text();
    } else {
        if (EdtYuMin->text().isEmpty()) {
            MsgHint(QStringLiteral("域名不能为空！"));
            return;
        }
        kind = 1;
        host = EdtYuMin->text();
    }
    int port = 0;
    if (!ValidPort(EdtSuJuFuWu->text(), port)) {
        MsgHint(QStringLiteral("数据服务端口号应该为1~65535之间的数字！此端口是服务端数据服务监听端口。"));
        EdtSuJuFuWu->setFocus();
        return;
    }
    AppInfo.LianJieLeiXin = kind;
    AppInfo.HostName = host;
    AppInfo.SuJuFuWuDuanKou = port;
    using namespace ClientIni;
    IniWriteInt(KindKey, ServerSection, kind, AppInfo.IniFile);
    IniWriteStr(HostKey, ServerSection, host, AppInfo.IniFile);
    IniWriteInt(PortKey, ServerSection, port, AppInfo.IniFile);
    HadSave = true;
    accept();
}

void TfrmFuWuQiPeiZhi::BtnCancelClick()
{
    HadSave = false;
    reject();
}
