// The session watch against the real service: forced log-out by a second
// login, a stopped server, live rights and settings changes, and dispatching
// to the windows: all queued commands in one tick, in order, past windows that
// fail.

#include "client/core/BaseForm.h"
#include "client/core/SuJuMuKuai.h"
#include "shared/SqlText.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

const QString ElsewhereHint = QStringLiteral("当前操作员已在其他位置登录！");
const QString LostHint = QStringLiteral("到服务器的连接被断开！");
constexpr int WaitMs = 10000;

class RecordingForm : public TFrmBase {
public:
    QList<TCommandInfo> received;
    void ExecuteCmd(const TCommandInfo &cmd) override { received.append(cmd); }
};

class FailingForm : public TFrmBase {
public:
    void ExecuteCmd(const TCommandInfo &) override { throw std::runtime_error("表格刷新失败"); }
};

} // namespace

class SessionWatchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void secondLoginElsewhereForcesReconnectAndLogin();
    void cancelledReconnectEndsTheSession();
    void sameOperatorOnAnotherAccountSetIsLeftAlone();
    void stoppedServerIsReportedAndReconnected();
    void rightsChangeAppliesAtOnce();
    void settingsChangeReloadsTheRecord();
    void failingWindowDoesNotStopTheOthers();
    void burstIsHandedOnInOneTickInOrder();
    void unresolvedLostConnectionStopsTheTick();

private:
    // Logs `session` in on `folder` (no dialog); a lost or taken-over session
    // is re-established through the dialogs, as the program does.
    bool start(TClientSession &session, const QString &folder, const QString &name);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void SessionWatchTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a"), QStringLiteral("b")}));
    TestClient admin;
    QVERIFY(LoginRaw(admin, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    QVERIFY(admin.exec({QStringLiteral("insert into czy (ygxm, mm, qx) values ('张三', '', '0011')")}));
    TestClient adminB;
    QVERIFY(LoginRaw(adminB, m_server, QStringLiteral("b"), QStringLiteral("管理员")));
    QVERIFY(adminB.exec({QStringLiteral("insert into czy (ygxm, mm, qx) values ('李四', '', '')")}));
}

void SessionWatchTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
}

void SessionWatchTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_scope.reset();
    if (!m_server.runtime->IsServiceRunning())
        QVERIFY(m_server.runtime->StartService());
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
}

bool SessionWatchTest::start(TClientSession &session, const QString &folder, const QString &name)
{
    session.hub.ReConnect = [&session](bool) { return TSessionFlow(session).ReLogin(); };
    const auto login = ConnectAndLogin(session.dm, m_server, folder, name);
    if (!login)
        qWarning() << "login failed:" << login.error();
    return login.ok() && session.hub.Watching();
}

void SessionWatchTest::secondLoginElsewhereForcesReconnectAndLogin()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("张三")));
    const QString firstId = session.dm.ClientID();
    QSignalSpy reLoggedIn(&session.hub, &TCommandHub::ReLoggedIn);
    QSignalSpy ended(&session.hub, &TCommandHub::SessionEnded);

    ModalDriver driver;
    driver.connectTo(m_server.port());
    driver.login(QStringLiteral("张三"));

    TestClient elsewhere;
    QVERIFY(LoginRaw(elsewhere, m_server, QStringLiteral("a"), QStringLiteral("张三")));

    QTRY_COMPARE_WITH_TIMEOUT(reLoggedIn.count(), 1, WaitMs);
    QVERIFY(driver.done());
    QCOMPARE(ended.count(), 0);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{ElsewhereHint});
    QVERIFY(session.hub.Watching());
    QCOMPARE(CurUser.Name, QStringLiteral("张三"));
    // The reconnect sent the old session ID, so the server kept it.
    QCOMPARE(session.dm.ClientID(), firstId);
    QVERIFY(session.hub.tmr1().isActive());
    session.dm.CloseDm();
}

void SessionWatchTest::cancelledReconnectEndsTheSession()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("张三")));
    QSignalSpy ended(&session.hub, &TCommandHub::SessionEnded);
    ModalDriver driver;
    driver.cancelConnection();

    TestClient elsewhere;
    QVERIFY(LoginRaw(elsewhere, m_server, QStringLiteral("a"), QStringLiteral("张三")));

    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, WaitMs);
    QVERIFY(!AskBeforeClose);
    QVERIFY(!session.hub.tmr1().isActive());
    // The command that ended the session stays where it was.
    TCommandInfo head;
    QVERIFY(session.hub.Queue().PeekFirst(head));
    QCOMPARE(head.MessageID, CmdOperatorLoggedIn);
    session.dm.CloseDm();
}

void SessionWatchTest::sameOperatorOnAnotherAccountSetIsLeftAlone()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("b"), QStringLiteral("管理员")));
    RecordingForm form;

    TestClient elsewhere;
    QVERIFY(LoginRaw(elsewhere, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    // A later login on b reaches us; had the one on a been relayed, it would have come first.
    TestClient colleague;
    QVERIFY(LoginRaw(colleague, m_server, QStringLiteral("b"), QStringLiteral("李四")));

    QTRY_VERIFY_WITH_TIMEOUT(!form.received.isEmpty(), WaitMs);
    QCOMPARE(form.received.size(), 1);
    QCOMPARE(form.received.first().MessageID, CmdOperatorLoggedIn);
    QCOMPARE(form.received.first().Par1.toText(), QStringLiteral("李四"));
    QVERIFY(m_prompter.calls().isEmpty());
    session.dm.CloseDm();
}

void SessionWatchTest::stoppedServerIsReportedAndReconnected()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("管理员")));
    QSignalSpy reLoggedIn(&session.hub, &TCommandHub::ReLoggedIn);
    QSignalSpy ended(&session.hub, &TCommandHub::SessionEnded);

    m_server.runtime->StopService();
    ModalDriver driver;
    // The dialog comes back while the server is down; then it is up again.
    driver.then<TfrmFuWuQiPeiZhi>([this](TfrmFuWuQiPeiZhi *d) {
        QVERIFY(m_server.runtime->StartService());
        d->RbIP->setChecked(true);
        d->EdtIP->setText(QStringLiteral("127.0.0.1"));
        d->EdtSuJuFuWu->setText(QString::number(m_server.port()));
        d->BtnOk->click();
    });
    driver.login(QStringLiteral("管理员"));

    QTRY_VERIFY_WITH_TIMEOUT(driver.done(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(session.hub.Watching() && session.hub.tmr1().isActive(), WaitMs);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint).first(), LostHint);
    QCOMPARE(ended.count(), 0);
    // Only a forced log-out refreshes the status bar.
    QCOMPARE(reLoggedIn.count(), 0);
    const auto packets = session.dm.dmGetSj2({QStringLiteral("select ygxm from czy")}, qxWuXu);
    QVERIFY2(packets.ok(), qPrintable(packets.error()));
    session.dm.CloseDm();
}

void SessionWatchTest::rightsChangeAppliesAtOnce()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("张三")));
    QCOMPARE(CurUser.QuanXian, QStringLiteral("0011"));
    QVERIFY(CurUser.GetQuanXian(qxXiTonSeZhi));

    TestClient admin;
    QVERIFY(LoginRaw(admin, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    const QString rights = QStringLiteral("00011");
    TCommandInfo cmd;
    cmd.MessageID = CmdRightsChanged;
    cmd.Par1 = QStringLiteral("张三");
    cmd.Par2 = rights;
    RemoteValue out;
    QVERIFY(admin.exCmd({QStringLiteral("update czy set qx = '00011' where ygxm = '张三'")}, out, cmd));

    QTRY_COMPARE_WITH_TIMEOUT(CurUser.QuanXian, rights, WaitMs);
    QVERIFY(!CurUser.GetQuanXian(qxXiTonSeZhi));
    QVERIFY(CurUser.GetQuanXian(qxCaoZuoYuanGuanLi));
    QVERIFY(m_prompter.calls().isEmpty());
    QVERIFY(admin.exec({QStringLiteral("update czy set qx = '0011' where ygxm = '张三'")}));
    session.dm.CloseDm();
}

void SessionWatchTest::settingsChangeReloadsTheRecord()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("张三")));
    XtszInfo.YxDk = false;

    TestClient admin;
    QVERIFY(LoginRaw(admin, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    TCommandInfo cmd;
    cmd.MessageID = CmdSettingsChanged;
    RemoteValue out;
    QVERIFY(admin.exCmd(
        {QStringLiteral("insert into xtsz (djxsw, slxsw, jexsw, gsm, zdjxsp, zdjxxh, zdjxkh, zdjxdw) "
                        "values (3, 1, 4, '新公司', 0, 1, 0, 1)")},
        out, cmd, TestClient::texts({QStringLiteral("select * from xtsz")})));

    QTRY_COMPARE_WITH_TIMEOUT(XtszInfo.DanJiaXiaoSu, 3, WaitMs);
    QCOMPARE(XtszInfo.SuLiangXiaoSu, 1);
    QCOMPARE(XtszInfo.JinEXiaoSu, 4);
    QCOMPARE(XtszInfo.GonSiMin, QStringLiteral("新公司"));
    QVERIFY(!XtszInfo.ZiDonJiPinMin);
    QVERIFY(XtszInfo.ZiDonJiXinHao);
    QVERIFY(!XtszInfo.ZiDonJiKeHu);
    QVERIFY(XtszInfo.ZiDonJiDanWei);
    // Kept per client, untouched by the account set's settings.
    QVERIFY(!XtszInfo.YxDk);
    QVERIFY(admin.exec({QStringLiteral("delete from xtsz")}));
    session.dm.CloseDm();
}

void SessionWatchTest::failingWindowDoesNotStopTheOthers()
{
    TClientSession session;
    FailingForm failing;
    RecordingForm recording;
    TCommandInfo cmd;
    cmd.MessageID = CmdDocDeleted;
    cmd.Par1 = QStringLiteral("shdzb");
    cmd.Par2 = QStringLiteral("20110615090000123");
    session.hub.Queue().AddCommand(cmd);

    QTRY_COMPARE_WITH_TIMEOUT(recording.received.size(), 1, WaitMs);
    QCOMPARE(recording.received.first(), cmd);
    QCOMPARE(session.hub.Queue().CmdCount(), 0);
    QVERIFY(m_prompter.calls().isEmpty());
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains(QStringLiteral("201103041323")));
    QVERIFY(text.contains(QStringLiteral("表格刷新失败")));
}

void SessionWatchTest::burstIsHandedOnInOneTickInOrder()
{
    TClientSession session;
    session.hub.tmr1().stop();
    CurUser.Name = QStringLiteral("张三");
    CurUser.QuanXian = QStringLiteral("0011");
    RecordingForm first;
    RecordingForm second;

    QList<TCommandInfo> burst;
    const auto add = [&burst](qint32 id, const QString &par1, const QString &par2) {
        TCommandInfo cmd;
        cmd.MessageID = id;
        cmd.Par1 = par1;
        cmd.Par2 = par2;
        burst.append(cmd);
    };
    add(CmdDocAdded, QStringLiteral("shdzb"), QStringLiteral("1"));
    add(CmdRightsChanged, QStringLiteral("张三"), QStringLiteral("0101"));
    add(CmdDocChanged, QStringLiteral("shdzb"), QStringLiteral("2"));
    add(CmdOperatorLoggedIn, QStringLiteral("李四"), QStringLiteral("another-session"));
    add(CmdDocDeleted, QStringLiteral("shdzb"), QStringLiteral("3"));
    for (const TCommandInfo &cmd : burst)
        session.hub.Queue().AddCommand(cmd);
    QSignalSpy dispatched(&session.hub, &TCommandHub::Dispatched);

    session.hub.tmr1Timer();
    QCOMPARE(dispatched.count(), burst.size());
    QCOMPARE(first.received, burst);
    QCOMPARE(second.received, burst);
    QCOMPARE(session.hub.Queue().CmdCount(), 0);
    // Session commands are applied on the way and still reach the windows.
    QCOMPARE(CurUser.QuanXian, QStringLiteral("0101"));
    QVERIFY(m_prompter.calls().isEmpty());
    // The dispatcher goes on ticking at its pace.
    QVERIFY(session.hub.tmr1().isActive());
    QCOMPARE(session.hub.tmr1().interval(), TCommandHub::TickMs);
}

void SessionWatchTest::unresolvedLostConnectionStopsTheTick()
{
    TClientSession session;
    session.hub.tmr1().stop();
    int asked = 0;
    session.hub.ReConnect = [&asked](bool refreshState) {
        ++asked;
        return refreshState; // a lost connection is not re-established
    };
    QSignalSpy ended(&session.hub, &TCommandHub::SessionEnded);
    RecordingForm form;

    TCommandInfo before;
    before.MessageID = CmdDocAdded;
    before.Par1 = QStringLiteral("shdzb");
    TCommandInfo lost;
    lost.MessageID = CmdLostConnection;
    TCommandInfo after = before;
    after.Par2 = QStringLiteral("later");
    for (const TCommandInfo &cmd : {before, lost, after})
        session.hub.Queue().AddCommand(cmd);

    session.hub.tmr1Timer();
    QCOMPARE(form.received, QList<TCommandInfo>{before});
    QCOMPARE(asked, 1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{LostHint});
    QVERIFY(!AskBeforeClose);
    QVERIFY(!session.hub.tmr1().isActive());
    // The command that ended the session and what came after stay queued.
    QCOMPARE(session.hub.Queue().CmdCount(), 2);
    TCommandInfo head;
    QVERIFY(session.hub.Queue().PeekFirst(head));
    QCOMPARE(head.MessageID, CmdLostConnection);
}

QTEST_MAIN(SessionWatchTest)
#include "SessionWatchTest.moc"
