// Operators and rights against the real service: one client in this process,
// a second one (admin_peer) in its own, both working the real dialogs.

#include "client/admin/CaoZuoYuanGuanLi.h"
#include "client/admin/CaoZuoYuanQuanXianGuanLi.h"
#include "client/admin/XiTonSeZhi.h"
#include "tests/client/admin/AdminTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString Folder = QStringLiteral("a");
const QString AllRights = QString(268, QLatin1Char('1'));
const QString Written23 = QStringLiteral("00") + QString(20, QLatin1Char('1')) + QStringLiteral("0");

QString Rights(const QString &head)
{
    return head.leftJustified(23, QLatin1Char('0'));
}

} // namespace

class OperatorsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addingOnOneClientShowsOnTheOther();
    void addAndDeleteInOneClient();
    void ownRightsKeepOperatorManagement();
    void hiddenRightsAreWrittenBackAndMissingOperatorCloses();
    void removedRightIsRefusedByClientAndServer();
    void deletedOperatorIsRefusedAtItsNextCall();
    void passwords();

private:
    bool login(TClientSession &session, const QString &name);
    QString storedRights(const QString &name);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void OperatorsTest::initTestCase()
{
    QVERIFY(m_server.start({Folder}));
    const auto op = [](const char *name, const QString &qx) {
        return QStringLiteral("insert into czy (ygxm, mm, qx) values ('%1', '', '%2')")
            .arg(QString::fromUtf8(name), qx);
    };
    QVERIFY(Seed(m_server, Folder,
                 {op("主管", AllRights), op("核对员", AllRights), op("张三", QStringLiteral("0011")),
                  op("李四", QStringLiteral("0001")), op("王二", QStringLiteral("0001001")),
                  op("改密", QStringLiteral("0001")), op("录入员", QString())}));
}

void OperatorsTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
    ClientWindows::Clear();
    RegisterAdminWindows();
}

void OperatorsTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_scope.reset();
    ClientWindows::Clear();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
}

bool OperatorsTest::login(TClientSession &session, const QString &name)
{
    const auto login = ConnectAndLogin(session.dm, m_server, Folder, name);
    if (!login)
        qWarning() << "login failed:" << login.error();
    return login.ok();
}

QString OperatorsTest::storedRights(const QString &name)
{
    return Query(m_server, Folder, QStringLiteral("select qx from czy where ygxm = '%1'").arg(name))
        .value(0, QStringLiteral("qx"))
        .toString();
}

void OperatorsTest::addingOnOneClientShowsOnTheOther()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("张三")));
    TFrmCaoZuoYuanGuanLi dialog;
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);
    QVERIFY(dialog.Names().contains(QStringLiteral("主管")));
    QVERIFY(dialog.SelectName(QStringLiteral("李四")));

    QVERIFY(
        RunPeer(m_server, Folder, QStringLiteral("主管"), {QStringLiteral("add"), QStringLiteral("王五")}));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Names().contains(QStringLiteral("王五")), AdminWaitMs);
    // Another client's change leaves this operator where they were.
    QCOMPARE(dialog.CurrentName(), QStringLiteral("李四"));

    QVERIFY(RunPeer(m_server, Folder, QStringLiteral("主管"),
                    {QStringLiteral("delete"), QStringLiteral("王五")}));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Names().contains(QStringLiteral("王五")), AdminWaitMs);
    QCOMPARE(dialog.CurrentName(), QStringLiteral("李四"));
    QVERIFY(m_prompter.calls().isEmpty());
    session.dm.CloseDm();
}

void OperatorsTest::addAndDeleteInOneClient()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("张三")));
    TFrmCaoZuoYuanGuanLi dialog;
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);
    const int before = int(dialog.Names().size());

    // Blank names and a cancelled input reach nobody.
    m_prompter.answerInput(QStringLiteral("   "));
    dialog.btnAdd->click();
    m_prompter.cancelInput();
    dialog.btnAdd->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("操作员名不能为空！")});
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::InputText).first(),
             QStringLiteral("请输入新的操作员名："));

    // The own addition arrives through the command, as everywhere, and is selected.
    m_prompter.clear();
    m_prompter.answerInput(QStringLiteral(" 赵六 "));
    dialog.btnAdd->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Names().contains(QStringLiteral("赵六")), AdminWaitMs);
    QCOMPARE(dialog.CurrentName(), QStringLiteral("赵六"));
    QCOMPARE(dialog.Names().size(), before + 1);
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::Hint), 0);

    // A name the server refuses is reported with its reason; the list stays.
    m_prompter.answerInput(QStringLiteral("赵六"));
    dialog.btnAdd->click();
    const QStringList hints = m_prompter.texts(ScriptedPrompter::Kind::Hint);
    QCOMPARE(hints.size(), 1);
    QVERIFY2(hints.first().startsWith(QStringLiteral("操作员添加失败!")) && hints.first().size() > 8,
             qPrintable(hints.first()));
    QTest::qWait(400);
    QCOMPARE(dialog.Names().count(QStringLiteral("赵六")), 1);

    // Oneself cannot go; another goes without a question.
    m_prompter.clear();
    QVERIFY(dialog.SelectName(QStringLiteral("张三")));
    dialog.btnDelete->click();
    QVERIFY(dialog.SelectName(QStringLiteral("赵六")));
    dialog.btnDelete->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             (QStringList{QStringLiteral("当前登录操作员不能被删除!"), QStringLiteral("操作员删除成功！")}));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Names().contains(QStringLiteral("赵六")), AdminWaitMs);
    QCOMPARE(Query(m_server, Folder, QStringLiteral("select ygxm from czy where ygxm = '赵六'")).rowCount(),
             0);

    // Without the right nothing is asked.
    m_prompter.clear();
    CurUser.QuanXian.clear();
    dialog.btnAdd->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("此操作需要\"操作员管理\"权限")});
    session.dm.CloseDm();
}

void OperatorsTest::ownRightsKeepOperatorManagement()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("管理员")));
    TFrmCaoZuoYuanQuanXianGuanLi dialog;
    dialog.CtrlMemberName = QStringLiteral("管理员");
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);
    QCOMPARE(dialog.lblName->text(), QStringLiteral("管理员"));
    // The administrator's long string ticks every box; backup and restore stay hidden.
    for (int p = qxXiTonSeZhi; p <= qxShenChengDuiZhangDan; ++p)
        QVERIFY2(dialog.Box(p)->isChecked(), qPrintable(QString::number(p)));
    QVERIFY(dialog.Box(qxSuJuBeiFen)->isHidden());
    QVERIFY(dialog.Box(qxSuJuHuiFu)->isHidden());
    QVERIFY(!dialog.Box(qxCaoZuoYuanGuanLi)->isHidden());

    // Giving up one's own operator management is refused before any call.
    dialog.Box(qxCaoZuoYuanGuanLi)->setChecked(false);
    dialog.btnSave->click();
    QCOMPARE(session.hub.Queue().CmdCount(), 0);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("不能取消当前登录用户的“操作员管理”权限!")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(storedRights(QStringLiteral("管理员")), AllRights);

    dialog.Box(qxCaoZuoYuanGuanLi)->setChecked(true);
    dialog.btnSave->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint).last(), QStringLiteral("权限修改成功！"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(storedRights(QStringLiteral("管理员")), Written23);
    // The own command gives the new rights to this client too.
    QTRY_COMPARE_WITH_TIMEOUT(CurUser.QuanXian, Written23, AdminWaitMs);
    session.dm.CloseDm();
}

void OperatorsTest::hiddenRightsAreWrittenBackAndMissingOperatorCloses()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("张三")));
    {
        TFrmCaoZuoYuanQuanXianGuanLi dialog;
        dialog.CtrlMemberName = QStringLiteral("王二");
        dialog.ChuShiZhi();
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);
        QVERIFY(dialog.Box(qxCaoZuoYuanGuanLi)->isChecked());
        QVERIFY(dialog.Box(qxSuJuHuiFu)->isChecked());
        QVERIFY(!dialog.Box(qxXiTonSeZhi)->isChecked());
        dialog.Box(qxSonHuoDanTianJia)->setChecked(true);
        dialog.btnSave->click();
        QCOMPARE(storedRights(QStringLiteral("王二")), Rights(QStringLiteral("000100100001")));
    }
    {
        TFrmCaoZuoYuanQuanXianGuanLi dialog;
        dialog.CtrlMemberName = QStringLiteral("无此人");
        dialog.ChuShiZhi();
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), AdminWaitMs);
        QVERIFY(!dialog.Loaded());
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             (QStringList{QStringLiteral("权限修改成功！"), QStringLiteral("此操作员不存在！")}));
    session.dm.CloseDm();
}

void OperatorsTest::removedRightIsRefusedByClientAndServer()
{
    TClientSession session;
    auto window = StartMainWindow(session, m_root->path(), m_server, Folder, QStringLiteral("张三"));
    QVERIFY(window);
    QCOMPARE(CurUser.QuanXian, QStringLiteral("0011"));

    // The other client takes 系统设置 away.
    const QString reduced = Rights(QStringLiteral("0001"));
    QVERIFY(RunPeer(m_server, Folder, QStringLiteral("主管"),
                    {QStringLiteral("rights"), QStringLiteral("张三"), reduced}));
    QTRY_COMPARE_WITH_TIMEOUT(CurUser.QuanXian, reduced, AdminWaitMs);
    window->MenuItem(QStringLiteral("N16"))->trigger();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("此操作需要：“系统设置”权限")});
    QVERIFY(!QApplication::activeModalWidget());

    // A client that has not heard of it yet is refused by the server.
    CurUser.QuanXian = AllRights;
    TFrmXiTonSeZhi settings(window.get());
    settings.ChuShiZhi();
    settings.show();
    settings.btnSave->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint).last(),
             QStringLiteral("系统设置保存失败!该操作需要：系统设置 权限"));
    QVERIFY(settings.isVisible());
    QVERIFY(!settings.HasSave);
    settings.close();
    AskBeforeClose = false;
    window->close();
}

void OperatorsTest::deletedOperatorIsRefusedAtItsNextCall()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("李四")));
    TFrmCaoZuoYuanGuanLi dialog;
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);

    QVERIFY(RunPeer(m_server, Folder, QStringLiteral("主管"),
                    {QStringLiteral("delete"), QStringLiteral("李四")}));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Names().contains(QStringLiteral("李四")), AdminWaitMs);

    // This client still believes in its operator; the server does not.
    m_prompter.answerInput(QStringLiteral("孙七"));
    dialog.btnAdd->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("操作员添加失败!此用户不存在！")});
    QCOMPARE(Query(m_server, Folder, QStringLiteral("select ygxm from czy where ygxm = '孙七'")).rowCount(),
             0);
    session.dm.CloseDm();
}

void OperatorsTest::passwords()
{
    TClientSession session;
    QVERIFY(login(session, QStringLiteral("改密")));
    TFrmCaoZuoYuanGuanLi dialog;
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), AdminWaitMs);
    const auto storedDigest = [this](const QString &name) {
        return Query(m_server, Folder, QStringLiteral("select mm from czy where ygxm = '%1'").arg(name))
            .value(0, QStringLiteral("mm"))
            .toString();
    };

    // Another operator's password is set without the old one.
    QVERIFY(dialog.SelectName(QStringLiteral("录入员")));
    m_prompter.answerInput(QStringLiteral("密码1"));
    dialog.btnPassword->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{QStringLiteral("密码修改成功!")});
    QCOMPARE(storedDigest(QStringLiteral("录入员")), Md5Str(QStringLiteral("密码1")));
    TestClient clerk;
    QVERIFY(LoginRaw(clerk, m_server, Folder, QStringLiteral("录入员"), QStringLiteral("密码1")));

    // One's own needs the old one and the new one twice.
    m_prompter.clear();
    QVERIFY(dialog.SelectName(QStringLiteral("改密")));
    m_prompter.answerInput(QStringLiteral("wrong"));
    dialog.btnPassword->click();
    m_prompter.answerInput(QString());
    m_prompter.answerInput(QStringLiteral("新"));
    m_prompter.answerInput(QStringLiteral("新新"));
    dialog.btnPassword->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             (QStringList{QStringLiteral("旧密码输入错误!"), QStringLiteral("两次所输入的密码不相同!")}));
    m_prompter.clear();
    m_prompter.answerInput(QString());
    m_prompter.answerInput(QStringLiteral("新"));
    m_prompter.answerInput(QStringLiteral("新"));
    dialog.btnPassword->click();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::InputText),
             (QStringList{QStringLiteral("此为当前登录用户需要先输入旧密码!"),
                          QStringLiteral("请输入当前操作员新密码!"), QStringLiteral("请确认您的新密码!")}));
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::Hint), 0);
    QCOMPARE(CurUser.Pass, Md5Str(QStringLiteral("新")));
    QCOMPARE(storedDigest(QStringLiteral("改密")), Md5Str(QStringLiteral("新")));
    // Passwords are typed masked.
    for (const auto &call : m_prompter.calls())
        QCOMPARE(call.passwordChar, QChar(u'*'));
    // The session goes on with the new digest.
    QVERIFY(dialog.LoadList());
    session.dm.CloseDm();
}

QTEST_MAIN(OperatorsTest)
#include "OperatorsTest.moc"
