#include "client/app/DenLu.h"

#include "client/core/FailureBox.h"

#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "client/core/SuJuMuKuai.h"
#include "platform/dataset/DataPacket.h"
#include "shared/Ini.h"
#include "shared/Md5.h"
#include "shared/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmDenLu::TFrmDenLu(TDm1 &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setWindowTitle(QStringLiteral("登录到系统"));
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowContextHelpButtonHint);

    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->setEditable(true);
    cbb1->setInsertPolicy(QComboBox::NoInsert);
    edt2 = new QLineEdit(this);
    edt2->setObjectName(QStringLiteral("edt2"));
    edt2->setEchoMode(QLineEdit::Password);
    auto *note = new QLabel(QStringLiteral("默认密码为空。"), this);
    note->setStyleSheet(QStringLiteral("color: gray"));

    auto *form = new QFormLayout;
    form->setContentsMargins(24, 12, 24, 0);
    form->addRow(QStringLiteral("用户名"), cbb1);
    form->addRow(QStringLiteral("密码"), edt2);
    form->addRow(QString(), note);

    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setDefault(true);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(MakeDialogHeader(QStringLiteral("登录到系统"), this));
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &TFrmDenLu::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, sizeHint().height());
}

void TFrmDenLu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_filled)
        return;
    m_filled = true;
    FillUsers();
    if (cbb1->currentText().isEmpty())
        cbb1->setFocus();
    else
        edt2->setFocus();
}

void TFrmDenLu::FillUsers()
{
    const auto xml = m_dm.dmGetUserNameList();
    if (!xml) {
        ShowFailure(xml.failure());
        MsgHint(QStringLiteral("取得用户列表失败！"));
        return;
    }
    bool ok = false;
    const DataPacket users = DataPacket::fromXml(xml.value(), &ok);
    if (!ok) {
        MsgHint(QStringLiteral("取得用户列表失败！"));
        return;
    }
    QStringList names;
    for (int row = 0; row < users.rowCount(); ++row)
        names.append(users.value(row, QStringLiteral("ygxm")).toString());
    cbb1->clear();
    cbb1->addItems(names);
    const QString last = IniReadStr(LastUserKey, Section, CurZtIni);
    const int index = names.indexOf(last);
    cbb1->setCurrentIndex(index);
    cbb1->setEditText(index >= 0 ? last : QString());
}

void TFrmDenLu::btn1Click()
{
    const auto login = m_dm.dmDenLuYanZen(cbb1->currentText(), Md5Str(edt2->text()));
    if (login) {
        IniWriteStr(LastUserKey, Section, CurUser.Name, CurZtIni);
        CanLogin = true;
        accept();
        return;
    }
    ShowFailure(login.failure());
}
