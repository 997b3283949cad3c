// The session watch against the real service: forced log-out by a second
// login, a stopped server, live rights and settings changes, and dispatching
// to windows that fail.

#include "BaseForm.h"
#include "ClientTestSupport.h"
#include "SqlText.h"
#include "SuJuMuKuai.h"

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

private:
    // Connects through the dialog and logs in on `folder`.
    bool start(TDm1 &dm, const QString &folder, const QString &name);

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

bool SessionWatchTest::start(TDm1 &dm, const QString &folder, const QString &name)
{
    ModalDriver driver;
    driver.connectTo(m_server.port());
    if (!dm.dmConToServer())
        return false;
    SetCurZt(QStringLiteral("账套") + folder, folder);
    QString reStr;
    return dm.dmDenLuYanZen(name, Md5Str(QString()), reStr);
}

void SessionWatchTest::secondLoginElsewhereForcesReconnectAndLogin()
{
    TDm1 dm;
    QVERIFY(start(dm, QStringLiteral("a"), QStringLiteral("张三")));
    const QString firstId = dm.ClientID();
    QSignalSpy reLoggedIn(&dm, &TDm1::ReLoggedIn);
    QSignalSpy ended(&dm, &TDm1::SessionEnded);

    ModalDriver driver;
    driver.connectTo(m_server.port());
    driver.login(QStringLiteral("张三"));

    TestClient elsewhere;
    QVERIFY(LoginRaw(elsewhere, m_server, QStringLiteral("a"), QStringLiteral("张三")));

    QTRY_COMPARE_WITH_TIMEOUT(reLoggedIn.count(), 1, WaitMs);
    QVERIFY(driver.done());
    QCOMPARE(ended.count(), 0);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{ElsewhereHint});
    QVERIFY(dm.CmdThreadRunning());
    QCOMPARE(CurUser.Name, QStringLiteral("张三"));
    // The reconnect sent the old session ID, so the server kept it.
    QCOMPARE(dm.ClientID(), firstId);
    QVERIFY(dm.tmr1().isActive());
    dm.CloseDm();
}

void SessionWatchTest::cancelledReconnectEndsTheSession()
{
    TDm1 dm;
    QVERIFY(start(dm, QStringLiteral("a"), QStringLiteral("张三")));
    QSignalSpy ended(&dm, &TDm1::SessionEnded);
    ModalDriver driver;
    driver.cancelConnection();

    TestClient elsewhere;
    QVERIFY(LoginRaw(elsewhere, m_server, QStringLiteral("a"), QStringLiteral("张三")));

    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, WaitMs);
    QVERIFY(!AskBeforeClose);
    QVERIFY(!dm.tmr1().isActive());
    // The command that ended the session stays where it was.
    TCommandInfo head;
    QVERIFY(dm.CmdList().PeekFirst(head));
    QCOMPARE(head.MessageID, CmdOperatorLoggedIn);
    dm.CloseDm();
}

void SessionWatchTest::sameOperatorOnAnotherAccountSetIsLeftAlone()
{
    TDm1 dm;
    QVERIFY(start(dm, QStringLiteral("b"), QStringLiteral("管理员")));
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
    dm.CloseDm();
}

void SessionWatchTest::stoppedServerIsReportedAndReconnected()
{
    TDm1 dm;
    QVERIFY(start(dm, QStringLiteral("a"), QStringLiteral("管理员")));
    QSignalSpy reLoggedIn(&dm, &TDm1::ReLoggedIn);
    QSignalSpy ended(&dm, &TDm1::SessionEnded);

    m_server.runtime->StopService();
    ModalDriver driver;
    // The dialog comes back while the server is down; then it is up again.
    driver.then<TfrmFuWuQiPeiZhi>([this](TfrmFuWuQiPeiZhi *d) {
        QVERIFY(m_server.runtime->StartService());
        d->EdtSuJuFuWu->setText(QString::number(m_server.port()));
        d->BtnOk->click();
    });
    driver.login(QStringLiteral("管理员"));

    QTRY_VERIFY_WITH_TIMEOUT(driver.done(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(dm.CmdThreadRunning() && dm.tmr1().isActive(), WaitMs);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint).first(), LostHint);
    QCOMPARE(ended.count(), 0);
    // Only a forced log-out refreshes the status bar.
    QCOMPARE(reLoggedIn.count(), 0);
    QList<DataPacket> packets;
    QVERIFY(dm.dmGetSj2({QStringLiteral("select ygxm from czy")}, qxWuXu, packets));
    dm.CloseDm();
}

void SessionWatchTest::rightsChangeAppliesAtOnce()
{
    TDm1 dm;
    QVERIFY(start(dm, QStringLiteral("a"), QStringLiteral("张三")));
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
    dm.CloseDm();
}

void SessionWatchTest::settingsChangeReloadsTheRecord()
{
    TDm1 dm;
    QVERIFY(start(dm, QStringLiteral("a"), QStringLiteral("张三")));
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
    dm.CloseDm();
}

void SessionWatchTest::failingWindowDoesNotStopTheOthers()
{
    TDm1 dm;
    FailingForm failing;
    RecordingForm recording;
    TCommandInfo cmd;
    cmd.MessageID = CmdDocDeleted;
    cmd.Par1 = QStringLiteral("shdzb");
    cmd.Par2 = QStringLiteral("20110615090000123");
    dm.CmdList().AddCommand(cmd);

    QTRY_COMPARE_WITH_TIMEOUT(recording.received.size(), 1, WaitMs);
    QCOMPARE(recording.received.first(), cmd);
    QCOMPARE(dm.CmdList().CmdCount(), 0);
    QVERIFY(m_prompter.calls().isEmpty());
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains(QStringLiteral("201103041323")));
    QVERIFY(text.contains(QStringLiteral("表格刷新失败")));
}

QTEST_MAIN(SessionWatchTest)
#include "SessionWatchTest.moc"
