#include "client/app/AdminWindows.h"

#include "client/admin/BianHaoGuiZe.h"
#include "client/admin/CaoZuoYuanGuanLi.h"
#include "client/admin/QinCuSuoYouSuJu.h"
#include "client/admin/XiTonSeZhi.h"
#include "client/app/ChildWindows.h"

namespace {

template <class T> void OpenModal(QWidget *owner)
{
    T dialog(owner);
    dialog.ChuShiZhi();
    dialog.exec();
}

} // namespace

void RegisterAdminWindows()
{
    ClientWindows::RegisterDialog(QStringLiteral("N15"), OpenModal<TFrmCaoZuoYuanGuanLi>);
    ClientWindows::RegisterDialog(QStringLiteral("N16"), OpenModal<TFrmXiTonSeZhi>);
    // The menu numbers delivery notes; RuleName defaults to their header table.
    ClientWindows::RegisterDialog(QStringLiteral("N10"), OpenModal<TFrmBianHaoBuiZe>);
    ClientWindows::RegisterDialog(QStringLiteral("N46"), RunQinCuSuoYouSuJu);
}
