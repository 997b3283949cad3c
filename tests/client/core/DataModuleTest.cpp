// The gateway against the real service, without any window: connecting,
// logging in, every kind of dm... operation, and what a dead connection does.
// Failures come back as values; nothing here may show a box.

#include "client/core/SuJuMuKuai.h"
#include "shared/SqlText.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QFile>
#include <QTcpServer>
#include <QTest>

namespace {

// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class DataModuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wrongHostFailsWithTheReason();
    void loginStartsTheSession();
    void queriesReturnOnePacketPerStatement();
    void failedQueryGivesTheServersReason();
    void writesQueueTheReturnedCommand();
    void refusedWriteGivesTheReasonAndQueuesNothing();
    void documentAndTemplateWrappers();
    void deadConnectionFailsAtOnceAndQueuesLostConnection();
    void closeWithoutConnectionOnlyLogs();

private:
    // Logs in as 管理员 on account set "a".
    bool connectAndLogin(TDm1 &dm);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    // Records any box, which the gateway must never show.
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
};

void DataModuleTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a"), QStringLiteral("b")}));
}

void DataModuleTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
}

void DataModuleTest::cleanup()
{
    m_scope.reset();
    if (!m_server.runtime->IsServiceRunning())
        QVERIFY(m_server.runtime->StartService());
    QVERIFY2(m_prompter.calls().isEmpty(), qPrintable(m_prompter.describe()));
}

bool DataModuleTest::connectAndLogin(TDm1 &dm)
{
    const auto login = ConnectAndLogin(dm, m_server, QStringLiteral("a"), QStringLiteral("管理员"));
    if (!login)
        qWarning() << "login failed:" << login.error();
    return login.ok();
}

void DataModuleTest::wrongHostFailsWithTheReason()
{
    TCommandList queue;
    TDm1 dm(queue);
    int closed = 0;
    connect(&dm, &TDm1::SessionClosed, this, [&closed] { ++closed; });
    const auto connected =
        dm.dmConToServer(TConParams{QStringLiteral("127.0.0.1"), closedPort(), m_server.password()});
    QVERIFY(!connected);
    QCOMPARE(connected.failure().kind, Failure::Kind::Transport);
    // The platform's reason, for the window to put after its own text.
    QVERIFY(!connected.failure().text.isEmpty());
    QVERIFY(!dm.IsConnected());
    // Whatever ran before is closed first.
    QCOMPARE(closed, 1);
    QCOMPARE(queue.CmdCount(), 0);

    // The same gateway connects when given the right address.
    QVERIFY(dm.dmConToServer(LoopbackAddress(m_server)));
    QVERIFY(dm.IsConnected());
    QCOMPARE(dm.Address().Port, m_server.port());
    dm.CloseDm();
    QVERIFY(!dm.IsConnected());
}

void DataModuleTest::loginStartsTheSession()
{
    TCommandList queue;
    TDm1 dm(queue);
    QList<QPair<TConParams, QString>> started;
    int closed = 0;
    connect(&dm, &TDm1::SessionStarted, this, [&started](const TConParams &address, const QString &id) {
        started.append({address, id});
    });
    connect(&dm, &TDm1::SessionClosed, this, [&closed] { ++closed; });
    QVERIFY(dm.dmConToServer(LoopbackAddress(m_server)));
    SetCurZt(QStringLiteral("账套a"), QStringLiteral("a"));

    // The operators of the account set, for the login dialog's list.
    const auto names = dm.dmGetUserNameList();
    QVERIFY2(names.ok(), qPrintable(names.error()));
    const DataPacket users = DataPacket::fromXml(names.value());
    QCOMPARE(users.rowCount(), 1);
    QCOMPARE(users.value(0, QStringLiteral("ygxm")).toString(), QStringLiteral("管理员"));

    const auto refused = dm.dmDenLuYanZen(QStringLiteral("管理员"), Md5Str(QStringLiteral("wrong")));
    QVERIFY(!refused);
    QCOMPARE(refused.failure().text, QStringLiteral("用户密码错误！"));
    QCOMPARE(refused.failure().kind, Failure::Kind::Refused);
    QCOMPARE(refused.failure().number, 0);
    QVERIFY(started.isEmpty());
    QVERIFY(dm.ClientID().isEmpty());

    const auto login = dm.dmDenLuYanZen(QStringLiteral("管理员"), Md5Str(QString()));
    QVERIFY2(login.ok(), qPrintable(login.error()));
    QCOMPARE(CurUser.Name, QStringLiteral("管理员"));
    QCOMPARE(CurUser.QuanXian, QString(268, QLatin1Char('1')));
    QVERIFY(!dm.ClientID().isEmpty());
    // Whoever watches the session learns where and which.
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first.Port, m_server.port());
    QCOMPARE(started.first().first.HostName, QStringLiteral("127.0.0.1"));
    QCOMPARE(started.first().second, dm.ClientID());

    const int closedBefore = closed;
    dm.CloseDm();
    QCOMPARE(closed, closedBefore + 1);
    QVERIFY(!dm.IsConnected());
}

void DataModuleTest::queriesReturnOnePacketPerStatement()
{
    TCommandList queue;
    TDm1 dm(queue);
    QVERIFY(connectAndLogin(dm));
    auto packets =
        dm.dmGetSj2({QStringLiteral("select ygxm from czy"), QStringLiteral("select * from xtsz")}, qxWuXu);
    QVERIFY2(packets.ok(), qPrintable(packets.error()));
    QCOMPARE(packets->size(), 2);
    QCOMPARE(packets->at(0).value(0, QStringLiteral("ygxm")).toString(), QStringLiteral("管理员"));
    QCOMPARE(packets->at(1).rowCount(), 0);
    QVERIFY(packets->at(1).indexOf(QStringLiteral("djxsw")) >= 0);

    packets = dm.dmGetSj1({QStringLiteral("select stm, qz from bhgz")}, qxWuXu);
    QVERIFY2(packets.ok(), qPrintable(packets.error()));
    QCOMPARE(packets->size(), 1);
    QCOMPARE(packets->at(0).value(0, QStringLiteral("qz")).toString(), QStringLiteral("No."));
    // Queries notify nobody.
    QCOMPARE(queue.CmdCount(), 0);
    dm.CloseDm();
}

void DataModuleTest::failedQueryGivesTheServersReason()
{
    TCommandList queue;
    TDm1 dm(queue);
    QVERIFY(connectAndLogin(dm));
    const auto packets = dm.dmGetSj2({QStringLiteral("select * from no_such_table")}, qxWuXu);
    QVERIFY(!packets);
    // What the window's error box shows, and the number it logs under.
    QCOMPARE(packets.failure().text, QStringLiteral("数据查询失败！201101261431数据库查询失败！"));
    QCOMPARE(packets.failure().number, 2011040651736);
    QCOMPARE(packets.failure().kind, Failure::Kind::Refused);
    QCOMPARE(queue.CmdCount(), 0);
    dm.CloseDm();
}

void DataModuleTest::writesQueueTheReturnedCommand()
{
    TCommandList queue;
    TDm1 dm(queue);
    QVERIFY(connectAndLogin(dm));

    TCommandInfo cmd;
    cmd.MessageID = CmdOperatorAdded;
    cmd.Par1 = QStringLiteral("小王");
    cmd.CtrlFormHandle = 77;
    const auto added = dm.dmExcSql({QStringLiteral("insert into czy (ygxm, mm, qx) values ('小王', '', '')")},
                                   {}, cmd, qxWuXu);
    QVERIFY2(added.ok(), qPrintable(added.error()));
    QCOMPARE(added.value(), QString());
    // A write that notifies nobody is still queued locally.
    QVERIFY(dm.dmExcSql({QStringLiteral("update czy set qx = '' where ygxm = '小王'")}, {}, TCommandInfo(),
                        qxWuXu));
    // Refresh queries come back with the command.
    TCommandInfo changed;
    changed.MessageID = CmdSettingsChanged;
    QVERIFY(dm.dmExcSql({QStringLiteral("insert into xtsz (djxsw) values (3)")},
                        {QStringLiteral("select * from xtsz")}, changed, qxWuXu));

    QCOMPARE(queue.CmdCount(), 3);
    TCommandInfo first;
    QVERIFY(queue.TakeFirst(first));
    QCOMPARE(first.MessageID, CmdOperatorAdded);
    QCOMPARE(first.Par1.toText(), QStringLiteral("小王"));
    QCOMPARE(first.CtrlFormHandle, 77u);
    QVERIFY(queue.TakeFirst(first));
    QCOMPARE(first.MessageID, CmdNone);
    QVERIFY(queue.TakeFirst(first));
    const DataPacket xtsz = DataPacket::fromXml(first.NeiRon.at(0).toText());
    QCOMPARE(xtsz.value(0, QStringLiteral("djxsw")).toInt(), 3);

    QVERIFY(dm.dmExcSql(
        {QStringLiteral("delete from xtsz"), QStringLiteral("delete from czy where ygxm = '小王'")}, {},
        TCommandInfo(), qxWuXu));
    dm.CloseDm();
}

void DataModuleTest::refusedWriteGivesTheReasonAndQueuesNothing()
{
    TestClient admin;
    QVERIFY(LoginRaw(admin, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    QVERIFY(admin.exec({QStringLiteral("insert into czy (ygxm, mm, qx) values ('无权限', '', '')")}));

    TCommandList queue;
    TDm1 dm(queue);
    const auto login = ConnectAndLogin(dm, m_server, QStringLiteral("a"), QStringLiteral("无权限"));
    QVERIFY2(login.ok(), qPrintable(login.error()));

    const auto refused = dm.dmExcSql({QStringLiteral("delete from xtsz")}, {}, TCommandInfo(), qxXiTonSeZhi);
    QVERIFY(!refused);
    QCOMPARE(refused.failure().text, QStringLiteral("该操作需要：系统设置 权限"));
    QCOMPARE(refused.failure().kind, Failure::Kind::Refused);
    QCOMPARE(refused.failure().number, 0);
    QCOMPARE(queue.CmdCount(), 0);
    // The best-effort write needs no right and skips what fails.
    const auto bestEffort = dm.dmExcSql2({QStringLiteral("insert into nothing values (1)"),
                                          QStringLiteral("insert into khmc (xh, khmc) values (1, '某客户')")},
                                         {}, TCommandInfo(), qxXiTonSeZhi);
    QVERIFY2(bestEffort.ok(), qPrintable(bestEffort.error()));
    QCOMPARE(admin.query(QStringLiteral("select khmc from khmc")).rowCount(), 1);
    dm.CloseDm();
    QVERIFY(admin.exec(
        {QStringLiteral("delete from czy where ygxm = '无权限'"), QStringLiteral("delete from khmc")}));
}

void DataModuleTest::documentAndTemplateWrappers()
{
    TCommandList queue;
    TDm1 dm(queue);
    QVERIFY(connectAndLogin(dm));

    const QString number = dm.dmGetNewBianHao(QStringLiteral("shdzb"));
    QVERIFY2(number.startsWith(QStringLiteral("No.")), qPrintable(number));

    TCommandInfo added;
    added.MessageID = CmdDocAdded;
    added.Par1 = QStringLiteral("shdzb");
    const auto saved =
        dm.dmDjbcA({QStringLiteral("insert into shdzb (lsh, djbh, khmc) values ('||L|S|H||', '||D|J|B|H||', "
                                   "'客户甲')")},
                   {QStringLiteral("select lsh, djbh from shdzb where lsh = '||L|S|H||'")},
                   QStringLiteral("shdzb"), added, qxSonHuoDanTianJia);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    const QString lsh = saved->Lsh;
    QCOMPARE(lsh.size(), 17);
    QCOMPARE(saved->ReStr, QString());
    TCommandInfo queued;
    QVERIFY(queue.TakeFirst(queued));
    QCOMPARE(queued.MessageID, CmdDocAdded);
    QCOMPARE(DataPacket::fromXml(queued.NeiRon.at(0).toText()).value(0, QStringLiteral("djbh")).toString(),
             number);

    TCommandInfo changed;
    changed.MessageID = CmdDocChanged;
    changed.Par1 = QStringLiteral("shdzb");
    QVERIFY(dm.dmDjBcU({QStringLiteral("update shdzb set bz = '改' where lsh = ") + QuotedStr(lsh)}, {}, lsh,
                       QStringLiteral("shdzb"), changed, qxSonHuoDanXiuGai));
    QVERIFY(dm.dmDjZfHf(QStringLiteral("shdzb"), lsh, {}, false, changed, qxSonHuoDanZuoFei));
    QVERIFY(dm.dmDjZfHf(QStringLiteral("shdzb"), lsh, {}, true, changed, qxSonHuoDanHuiFu));
    TCommandInfo deleted;
    deleted.MessageID = CmdDocDeleted;
    deleted.Par1 = QStringLiteral("shdzb");
    deleted.Par2 = lsh;
    QVERIFY(dm.dmDjSc(QStringLiteral("shdzb"), lsh, deleted, qxSonHuoDanShanChu));
    QCOMPARE(queue.CmdCount(), 4);

    const QByteArray content("<report>1</report>");
    QVERIFY(dm.dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("样式一"), content, qxDaYinMuBanGuanLi));
    const auto twice =
        dm.dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("样式一"), content, qxDaYinMuBanGuanLi);
    QVERIFY(!twice);
    QCOMPARE(twice.failure().text, QStringLiteral("存在相同名称的模板！"));
    QCOMPARE(twice.failure().kind, Failure::Kind::Refused);
    QVERIFY(dm.dmMbXg(QStringLiteral("ShdMb"), QStringLiteral("样式一"), QByteArray("<report>2</report>"),
                      qxDaYinMuBanGuanLi));
    const auto packets = dm.dmGetSj1({QStringLiteral("select mb from dymb where mbm = '样式一'")}, qxWuXu);
    QVERIFY2(packets.ok(), qPrintable(packets.error()));
    QCOMPARE(packets->at(0).value(0, QStringLiteral("mb")).toByteArray(), QByteArray("<report>2</report>"));
    // Templates are not relayed.
    QCOMPARE(queue.CmdCount(), 4);
    QVERIFY(dm.dmExcSql({QStringLiteral("delete from dymb")}, {}, TCommandInfo(), qxWuXu));
    dm.CloseDm();
}

void DataModuleTest::deadConnectionFailsAtOnceAndQueuesLostConnection()
{
    TCommandList queue;
    TDm1 dm(queue);
    QVERIFY(connectAndLogin(dm));
    m_server.runtime->StopService();

    const auto packets = dm.dmGetSj2({QStringLiteral("select * from czy")}, qxWuXu);
    QVERIFY(!packets);
    QCOMPARE(packets.failure().text, QStringLiteral("网络错误！"));
    QCOMPARE(packets.failure().number, 201104061732);
    QCOMPARE(packets.failure().kind, Failure::Kind::Transport);
    // Writes answer the fixed text (with its number) and log the reason themselves.
    const auto written = dm.dmExcSql({QStringLiteral("delete from khmc")}, {}, TCommandInfo(), qxWuXu);
    QVERIFY(!written);
    QCOMPARE(written.failure().text, QStringLiteral("连接异常！201103261437"));
    QCOMPARE(written.failure().kind, Failure::Kind::Transport);
    QCOMPARE(written.failure().number, 0);
    const auto saved = dm.dmDjbcA({}, {}, QStringLiteral("shdzb"), TCommandInfo(), qxSonHuoDanTianJia);
    QVERIFY(!saved);
    QCOMPARE(saved.failure().text, QStringLiteral("连接异常！201103261437"));
    // The number preview fails silently.
    QCOMPARE(dm.dmGetNewBianHao(QStringLiteral("shdzb")), QString());

    // Each failed call queued one lost-connection command (no polling thread here).
    QCOMPARE(queue.CmdCount(), 3);
    TCommandInfo cmd;
    while (queue.TakeFirst(cmd))
        QCOMPARE(cmd.MessageID, CmdLostConnection);
    QVERIFY(QFile(AppInfo.LogFile).size() > 0);
    dm.CloseDm();
    QVERIFY(!dm.IsConnected());
}

void DataModuleTest::closeWithoutConnectionOnlyLogs()
{
    TCommandList queue;
    TDm1 dm(queue);
    int closed = 0;
    connect(&dm, &TDm1::SessionClosed, this, [&closed] { ++closed; });
    dm.CloseDm();
    QVERIFY(!dm.IsConnected());
    QCOMPARE(closed, 1);
    QCOMPARE(queue.CmdCount(), 0);
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("201105060831")));
}

QTEST_MAIN(DataModuleTest)
#include "DataModuleTest.moc"
