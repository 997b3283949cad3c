#include "client/admin/QinCuSuoYouSuJu.h"

#include "client/core/ClientGlobals.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "shared/AccountSetDb.h"
#include "shared/Messages.h"
#include "shared/User.h"

#include <QWidget>

namespace {
const QString FreshAdmin = QStringLiteral("管理员");
}

Result<QString> QinCuSuoYouSuJu(TDm1 &dm)
{
    // The log-in-elsewhere command: the one every client of 管理员 already
    // answers with a new login, which now needs the empty password.
    TCommandInfo cmd;
    cmd.MessageID = CmdOperatorLoggedIn;
    cmd.Par1 = FreshAdmin;
    cmd.Par2 = dm.ClientID();
    return dm.dmExcSql(clearDataStatements(), {}, cmd, qxQinChuSuoYouSuJu);
}

void RunQinCuSuoYouSuJu(QWidget *mainWindow)
{
    if (!Dm1)
        return;
    if (!MsgYesNo(QStringLiteral("此操作将清除所有单据记录和基本资料，不可挽回，请谨慎使用！！！")))
        return;
    const auto cleared = QinCuSuoYouSuJu(*Dm1);
    if (!cleared) {
        ShowFailure(QStringLiteral("清除数据失败！"), cleared.failure());
        return;
    }
    MsgHint(QStringLiteral("数据清除成功，软件将自动关闭！"));
    AskBeforeClose = false;
    if (mainWindow)
        mainWindow->window()->close();
}
