#include "client/admin/CaoZuoYuanGuanLi.h"

#include "client/admin/CaoZuoYuanQuanXianGuanLi.h"
#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "shared/Md5.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 PasswordErrNo = 201005120737;
const QString NameField = QStringLiteral("ygxm");
// Passwords are typed masked: a person beside the screen should not read them.
const QChar PasswordMask = QLatin1Char('*');

// The error box of a refused password change or deletion; the reason also goes to the log.
void ErrorBox(const QString &prefix, const Failure &failure)
{
    MsgErrorLog(prefix + failure.text, failure.detail.isEmpty() ? failure.text : failure.detail,
                AppInfo.LogFile, PasswordErrNo);
}

DataPacket OneName(const QString &name)
{
    DataPacket row;
    row.fields.append(DataField{NameField, FieldType::Text, 40, 0});
    row.rows.append({name});
    return row;
}

} // namespace

TFrmCaoZuoYuanGuanLi::TFrmCaoZuoYuanGuanLi(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("操作员管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("FrmCaoZuoYuanGuanLi"));
    Cds1 = new DataSetModel(this);
    DbGrd1 = new DataGrid(this);
    DbGrd1->setObjectName(QStringLiteral("DbGrd1"));
    DbGrd1->setDataModel(Cds1);
    GridColumn column;
    column.field = NameField;
    column.caption = QStringLiteral("操作员名");
    column.width = 150;
    DbGrd1->setColumns({column});

    const auto button = [this](const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        return b;
    };
    btnAdd = button(QStringLiteral("添加"));
    btnDelete = button(QStringLiteral("删除"));
    btnRights = button(QStringLiteral("设置权限"));
    btnPassword = button(QStringLiteral("修改密码"));
    btnExit = button(QStringLiteral("退出"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnDelete, btnRights, btnPassword})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 8, 10, 0);
    body->addWidget(DbGrd1, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(MakeDialogHeader(QStringLiteral("    操作员管理"), this));
    layout->addLayout(body, 1);
    setFixedSize(360, 340);

    connect(btnAdd, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::btnDeleteClick);
    connect(btnRights, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::btnRightsClick);
    connect(btnPassword, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::btnPasswordClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCaoZuoYuanGuanLi::ChuShiZhi()
{
    sName = QStringLiteral("CaoZuoYuanGuanLi");
    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
}

void TFrmCaoZuoYuanGuanLi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // After the window is on screen, so a slow server leaves a drawn window.
    QTimer::singleShot(2, this, &TFrmCaoZuoYuanGuanLi::FirstShow);
}

void TFrmCaoZuoYuanGuanLi::FirstShow()
{
    if (!LoadList())
        reject();
}

bool TFrmCaoZuoYuanGuanLi::LoadList()
{
    if (!Dm1)
        return false;
    const auto packets =
        Dm1->dmGetSj2({QStringLiteral("select ygxm from czy order by ygxm asc")}, qxCaoZuoYuanGuanLi);
    if (!packets) {
        ShowFailure(packets.failure());
        return false;
    }
    Cds1->setPacket(packets->value(0));
    if (Cds1->rowCount() > 0)
        DbGrd1->setCurrentRow(0);
    m_loaded = true;
    return true;
}

QStringList TFrmCaoZuoYuanGuanLi::Names() const
{
    QStringList names;
    for (int row = 0; row < Cds1->rowCount(); ++row)
        names << Cds1->value(row, NameField).toString();
    return names;
}

QString TFrmCaoZuoYuanGuanLi::CurrentName() const
{
    const int row = DbGrd1->currentRow();
    return row >= 0 ? Cds1->value(row, NameField).toString() : QString();
}

int TFrmCaoZuoYuanGuanLi::RowOf(const QString &name) const
{
    for (int row = 0; row < Cds1->rowCount(); ++row) {
        if (Cds1->value(row, NameField).toString().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

bool TFrmCaoZuoYuanGuanLi::SelectName(const QString &name)
{
    const int row = RowOf(name);
    if (row < 0)
        return false;
    DbGrd1->setCurrentRow(row);
    return true;
}

void TFrmCaoZuoYuanGuanLi::btnAddClick()
{
    if (!CheckQuanXian(CurUser, qxCaoZuoYuanGuanLi, RefusalStyle::AddOperator))
        return;
    QString name;
    if (!InputText(QStringLiteral("请输入新的操作员名："), name))
        return;
    name = name.trimmed();
    if (name.isEmpty()) {
        MsgHint(QStringLiteral("操作员名不能为空！"));
        return;
    }
    TCommandInfo cmd;
    cmd.MessageID = CmdOperatorAdded;
    cmd.Par1 = name;
    cmd.CtrlFormHandle = Handle();
    const QString sql = QStringLiteral("insert into czy(ygxm, mm) values (") + QuotedStr(name) +
                        QStringLiteral(",") + QuotedStr(QString()) + QStringLiteral(")");
    // The new row arrives with the command, here as everywhere else.
    if (const auto added = Dm1->dmExcSql({sql}, {}, cmd, qxCaoZuoYuanGuanLi); !added)
        ShowFailure(QStringLiteral("操作员添加失败!"), added.failure());
}

void TFrmCaoZuoYuanGuanLi::btnDeleteClick()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    if (name == CurUser.Name) {
        MsgHint(QStringLiteral("当前登录操作员不能被删除!"));
        return;
    }
    TCommandInfo cmd;
    cmd.MessageID = CmdOperatorDeleted;
    cmd.Par1 = name;
    cmd.CtrlFormHandle = Handle();
    const QString sql = QStringLiteral("delete from czy where ygxm = ") + QuotedStr(name);
    const auto deleted = Dm1->dmExcSql({sql}, {}, cmd, qxCaoZuoYuanGuanLi);
    if (!deleted) {
        ErrorBox(QStringLiteral("删除操作员失败!错误："), deleted.failure());
        return;
    }
    MsgHint(QStringLiteral("操作员删除成功！"));
}

void TFrmCaoZuoYuanGuanLi::btnRightsClick()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    TFrmCaoZuoYuanQuanXianGuanLi dialog(this);
    dialog.CtrlMemberName = name;
    dialog.ChuShiZhi();
    dialog.exec();
}

void TFrmCaoZuoYuanGuanLi::btnPasswordClick()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    if (name == CurUser.Name)
        ChangeOwnPassword();
    else
        ChangeOtherPassword(name);
}

void TFrmCaoZuoYuanGuanLi::ChangeOtherPassword(const QString &name)
{
    QString password;
    if (!InputText(QStringLiteral("请输入新密码!"), password, PasswordMask))
        return;
    TCommandInfo cmd;
    cmd.MessageID = 0;
    const QString sql = QStringLiteral("update czy set mm = ") + QuotedStr(Md5Str(password)) +
                        QStringLiteral(" where ygxm = ") + QuotedStr(name);
    const auto changed = Dm1->dmExcSql({sql}, {}, cmd, qxCaoZuoYuanGuanLi);
    if (!changed) {
        ErrorBox(QStringLiteral("修改用户密码错误!错误："), changed.failure());
        return;
    }
    MsgHint(QStringLiteral("密码修改成功!"));
}

void TFrmCaoZuoYuanGuanLi::ChangeOwnPassword()
{
    QString old;
    if (!InputText(QStringLiteral("此为当前登录用户需要先输入旧密码!"), old, PasswordMask))
        return;
    if (Md5Str(old) != CurUser.Pass) {
        MsgHint(QStringLiteral("旧密码输入错误!"));
        return;
    }
    QString first, second;
    if (!InputText(QStringLiteral("请输入当前操作员新密码!"), first, PasswordMask))
        return;
    if (!InputText(QStringLiteral("请确认您的新密码!"), second, PasswordMask))
        return;
    if (first != second) {
        MsgHint(QStringLiteral("两次所输入的密码不相同!"));
        return;
    }
    const QString digest = Md5Str(first);
    TCommandInfo cmd;
    cmd.MessageID = 0;
    const QString sql = QStringLiteral("update czy set mm = ") + QuotedStr(digest) +
                        QStringLiteral(" where ygxm = ") + QuotedStr(CurUser.Name);
    const auto changed = Dm1->dmExcSql({sql}, {}, cmd, qxWuXu);
    if (!changed) {
        ErrorBox(QStringLiteral("修改用户密码失败!错误："), changed.failure());
        return;
    }
    CurUser.Pass = digest;
}

void TFrmCaoZuoYuanGuanLi::ExecuteCmd(const TCommandInfo &cmd)
{
    if (!m_loaded)
        return;
    const QString remembered = CurrentName();
    if (cmd.MessageID == CmdRequeryAll) { // changes were dropped on the way
        if (LoadList() && !remembered.isEmpty())
            SelectName(remembered);
        return;
    }
    if (cmd.MessageID != CmdOperatorAdded && cmd.MessageID != CmdOperatorDeleted)
        return;
    const QString name = cmd.Par1.toText();
    const bool own = cmd.CtrlFormHandle == Handle();
    if (cmd.MessageID == CmdOperatorAdded) {
        Cds1->appendRows(OneName(name));
        if (own)
            DbGrd1->setCurrentRow(Cds1->rowCount() - 1);
    } else {
        const int row = RowOf(name);
        if (row < 0)
            return;
        Cds1->deleteRows(NameField, Cds1->value(row, NameField));
        if (own)
            DbGrd1->setCurrentRow(qMin(row, Cds1->rowCount() - 1));
    }
    if (!own && !remembered.isEmpty())
        SelectName(remembered);
}
