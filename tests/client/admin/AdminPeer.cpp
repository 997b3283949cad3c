// A second real client for the two-client tests: logs in to the test server,
// works one administration window as a person would, prints what it was told
// and ends with 0 when the action did what it should.
//   admin_peer ROOT PORT PASSWORD FOLDER USER ACTION [ARGS...]
// Actions: add NAME | delete NAME | rights NAME RIGHTS | settings DJ SL JE DK | clear

#include "client/admin/CaoZuoYuanGuanLi.h"
#include "client/admin/CaoZuoYuanQuanXianGuanLi.h"
#include "client/admin/QinCuSuoYouSuJu.h"
#include "client/admin/XiTonSeZhi.h"
#include "client/core/ClientGlobals.h"
#include "client/core/ClientSession.h"
#include "platform/ui/ScriptedPrompter.h"
#include "shared/Md5.h"
#include "shared/XtszInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

bool WaitFor(const std::function<bool()> &done, int ms = 10000)
{
    return QTest::qWaitFor(done, ms);
}

bool Told(const ScriptedPrompter &prompter, const QString &text)
{
    return prompter.texts(ScriptedPrompter::Kind::Hint).contains(text);
}

bool Run(const QString &action, const QStringList &args, ScriptedPrompter &prompter)
{
    if (action == QLatin1String("add") || action == QLatin1String("delete")) {
        TFrmCaoZuoYuanGuanLi dialog;
        dialog.ChuShiZhi();
        dialog.show();
        if (!WaitFor([&] { return dialog.Loaded(); }))
            return false;
        const QString name = args.value(0);
        if (action == QLatin1String("add")) {
            prompter.answerInput(name);
            dialog.btnAdd->click();
            return WaitFor([&] { return dialog.Names().contains(name); });
        }
        if (!dialog.SelectName(name))
            return false;
        dialog.btnDelete->click();
        return Told(prompter, QStringLiteral("操作员删除成功！"));
    }
    if (action == QLatin1String("rights")) {
        TFrmCaoZuoYuanQuanXianGuanLi dialog;
        dialog.CtrlMemberName = args.value(0);
        dialog.ChuShiZhi();
        dialog.show();
        if (!WaitFor([&] { return dialog.Loaded(); }))
            return false;
        const QString rights = args.value(1);
        for (int p = qxXiTonSeZhi; p < qxZhi; ++p)
            dialog.Box(p)->setChecked(p <= rights.size() && rights.at(p - 1) == QLatin1Char('1'));
        dialog.btnSave->click();
        return Told(prompter, QStringLiteral("权限修改成功！"));
    }
    if (action == QLatin1String("settings")) {
        TFrmXiTonSeZhi dialog;
        dialog.ChuShiZhi();
        dialog.show();
        dialog.seDjxsw->setValue(args.value(0).toInt());
        dialog.seSlxs->setValue(args.value(1).toInt());
        dialog.seJexs->setValue(args.value(2).toInt());
        dialog.ChkCuangKouDuoKai->setChecked(args.value(3) == QLatin1String("1"));
        dialog.btnSave->click();
        return dialog.HasSave;
    }
    if (action == QLatin1String("clear")) {
        QWidget main;
        main.show();
        prompter.answerYes();
        RunQinCuSuoYouSuJu(&main);
        return Told(prompter, QStringLiteral("数据清除成功，软件将自动关闭！")) && !main.isVisible();
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 7) {
        fprintf(stderr, "usage: admin_peer ROOT PORT PASSWORD FOLDER USER ACTION [ARGS...]\n");
        return 2;
    }
    AppInfo = TAppInfo_vt();
    FillAppInfo(AppInfo, a.at(1), QString());
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);

    bool ok = false;
    {
        TClientSession session;
        const TConParams address{QStringLiteral("127.0.0.1"), quint16(a.at(2).toUInt()), a.at(3)};
        SetCurZt(QStringLiteral("账套") + a.at(4), a.at(4));
        if (const auto c = session.dm.dmConToServer(address); !c) {
            fprintf(stderr, "connect: %s\n", qPrintable(c.error()));
            return 3;
        }
        if (const auto l = session.dm.dmDenLuYanZen(a.at(5), Md5Str(QString())); !l) {
            fprintf(stderr, "login: %s\n", qPrintable(l.error()));
            return 3;
        }
        if (const auto xtsz = session.dm.dmGetSj2({QStringLiteral("select * from xtsz")}, qxWuXu); xtsz)
            ApplyXtszRow(XtszInfo, xtsz->value(0));
        ok = Run(a.at(6), a.mid(7), prompter);
        session.dm.CloseDm();
    }
    printf("%s\n", qPrintable(prompter.describe()));
    return ok ? 0 : 1;
}
