// The data module against the real service: connecting through the dialog,
// logging in, every kind of wrapper, and what a dead connection does.

#include "ClientTestSupport.h"
#include "SqlText.h"
#include "SuJuMuKuai.h"

#include <QFile>
#include <QTcpServer>
#include <QTest>

namespace {

const QString ConnectFailed = QStringLiteral("连接到服务器失败！请确认服务器是否开启及客户端配置是否正确！");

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

    void wrongHostHintsAndAsksAgainUntilCancelled();
    void loginThroughTheDialog();
    void queriesReturnOnePacketPerStatement();
    void failedQueryShowsTheServersReason();
    void writesQueueTheReturnedCommand();
    void refusedWriteGivesTheReasonAndQueuesNothing();
    void documentAndTemplateWrappers();
    void deadConnectionFailsAtOnceAndQueuesLostConnection();
    void closeWithoutConnectionOnlyLogs();

private:
    // Connects (dialog answered) and logs in as 管理员 on account set "a".
    bool connectAndLogin(TDm1 &dm);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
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
    m_watchdog = std::make_unique<ModalWatchdog>();
}

void DataModuleTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_scope.reset();
    if (!m_server.runtime->IsServiceRunning())
        QVERIFY(m_server.runtime->StartService());
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
}

bool DataModuleTest::connectAndLogin(TDm1 &dm)
{
    ModalDriver driver;
    driver.connectTo(m_server.port());
    if (!dm.dmConToServer())
        return false;
    SetCurZt(QStringLiteral("账套a"), QStringLiteral("a"));
    QString reStr;
    return dm.dmDenLuYanZen(QStringLiteral("管理员"), Md5Str(QString()), reStr);
}

void DataModuleTest::wrongHostHintsAndAsksAgainUntilCancelled()
{
    TDm1 dm;
    ModalDriver driver;
    driver.connectTo(closedPort());
    driver.cancelConnection();
    QVERIFY(!dm.dmConToServer());
    QVERIFY(driver.done());
    QVERIFY(!dm.IsConnected());

    const QStringList hints = m_prompter.texts(ScriptedPrompter::Kind::Hint);
    QCOMPARE(hints.size(), 1);
    QVERIFY2(hints.first().startsWith(ConnectFailed), qPrintable(hints.first()));
    // The platform's reason follows the fixed text.
    QVERIFY(hints.first().size() > ConnectFailed.size());
    // What the dialog confirmed is kept for the next start.
    QCOMPARE(IniReadInt(ClientIni::PortKey, ClientIni::ServerSection, AppInfo.IniFile, 0),
             int(AppInfo.SuJuFuWuDuanKou));
}

void DataModuleTest::loginThroughTheDialog()
{
    TDm1 dm;
    ModalDriver driver;
    driver.connectTo(m_server.port());
    QVERIFY(dm.dmConToServer());
    QVERIFY(dm.IsConnected());
    SetCurZt(QStringLiteral("账套a"), QStringLiteral("a"));

    {
        TFrmDenLu login(dm);
        driver.login(QStringLiteral("管理员"), QStringLiteral("wrong"));
        driver.login(QStringLiteral("管理员"));
        login.exec();
        QVERIFY(login.CanLogin);
        QCOMPARE(login.cbb1->count(), 1);
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{QStringLiteral("用户密码错误！")});
    QCOMPARE(CurUser.Name, QStringLiteral("管理员"));
    QCOMPARE(CurUser.QuanXian, QString(268, QLatin1Char('1')));
    QVERIFY(!dm.ClientID().isEmpty());
    QVERIFY(dm.CmdThreadRunning());
    QCOMPARE(IniReadStr(TFrmDenLu::LastUserKey, TFrmDenLu::Section, CurZtIni), QStringLiteral("管理员"));

    // The next login dialog of this account set offers the last operator.
    TFrmDenLu again(dm);
    driver.then<TFrmDenLu>([](TFrmDenLu *d) { d->btn2->click(); });
    again.exec();
    QVERIFY(!again.CanLogin);
    QCOMPARE(again.cbb1->currentText(), QStringLiteral("管理员"));
    dm.CloseDm();
    QVERIFY(!dm.CmdThreadRunning());
}

void DataModuleTest::queriesReturnOnePacketPerStatement()
{
    TDm1 dm;
    QVERIFY(connectAndLogin(dm));
    QList<DataPacket> packets;
    QVERIFY(dm.dmGetSj2({QStringLiteral("select ygxm from czy"), QStringLiteral("select * from xtsz")},
                        qxWuXu, packets));
    QCOMPARE(packets.size(), 2);
    QCOMPARE(packets[0].value(0, QStringLiteral("ygxm")).toString(), QStringLiteral("管理员"));
    QCOMPARE(packets[1].rowCount(), 0);
    QVERIFY(packets[1].indexOf(QStringLiteral("djxsw")) >= 0);

    QVERIFY(dm.dmGetSj1({QStringLiteral("select stm, qz from bhgz")}, qxWuXu, packets));
    QCOMPARE(packets.size(), 1);
    QCOMPARE(packets[0].value(0, QStringLiteral("qz")).toString(), QStringLiteral("No."));
    QVERIFY(m_prompter.calls().isEmpty());
    dm.CloseDm();
}

void DataModuleTest::failedQueryShowsTheServersReason()
{
    TDm1 dm;
    QVERIFY(connectAndLogin(dm));
    QList<DataPacket> packets;
    QVERIFY(!dm.dmGetSj2({QStringLiteral("select * from no_such_table")}, qxWuXu, packets));
    QCOMPARE(
        m_prompter.texts(ScriptedPrompter::Kind::Error),
        QStringList{QStringLiteral("数据查询失败！201101261431数据库查询失败！错误号为：2011040651736")});
    QCOMPARE(dm.CmdList().CmdCount(), 0);
    dm.CloseDm();
}

void DataModuleTest::writesQueueTheReturnedCommand()
{
    TDm1 dm;
    QVERIFY(connectAndLogin(dm));
    dm.tmr1().stop(); // keep the queue for the test to look at

    TCommandInfo cmd;
    cmd.MessageID = CmdOperatorAdded;
    cmd.Par1 = QStringLiteral("小王");
    cmd.CtrlFormHandle = 77;
    QString reStr;
    QVERIFY(dm.dmExcSql({QStringLiteral("insert into czy (ygxm, mm, qx) values ('小王', '', '')")}, {}, cmd,
                        qxWuXu, reStr));
    // A write that notifies nobody is still queued locally.
    QVERIFY(dm.dmExcSql({QStringLiteral("update czy set qx = '' where ygxm = '小王'")}, {}, TCommandInfo(),
                        qxWuXu, reStr));
    // Refresh queries come back with the command.
    TCommandInfo changed;
    changed.MessageID = CmdSettingsChanged;
    QVERIFY(dm.dmExcSql({QStringLiteral("insert into xtsz (djxsw) values (3)")},
                        {QStringLiteral("select * from xtsz")}, changed, qxWuXu, reStr));

    TCommandList &queue = dm.CmdList();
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
        TCommandInfo(), qxWuXu, reStr));
    dm.CloseDm();
}

void DataModuleTest::refusedWriteGivesTheReasonAndQueuesNothing()
{
    TestClient admin;
    QVERIFY(LoginRaw(admin, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    QVERIFY(admin.exec({QStringLiteral("insert into czy (ygxm, mm, qx) values ('无权限', '', '')")}));

    TDm1 dm;
    ModalDriver driver;
    driver.connectTo(m_server.port());
    QVERIFY(dm.dmConToServer());
    SetCurZt(QStringLiteral("账套a"), QStringLiteral("a"));
    QString reStr;
    QVERIFY(dm.dmDenLuYanZen(QStringLiteral("无权限"), Md5Str(QString()), reStr));
    dm.tmr1().stop();

    QVERIFY(!dm.dmExcSql({QStringLiteral("delete from xtsz")}, {}, TCommandInfo(), qxXiTonSeZhi, reStr));
    QCOMPARE(reStr, QStringLiteral("该操作需要：系统设置 权限"));
    QCOMPARE(dm.CmdList().CmdCount(), 0);
    // The best-effort write needs no right and skips what fails.
    QVERIFY(dm.dmExcSql2({QStringLiteral("insert into nothing values (1)"),
                          QStringLiteral("insert into khmc (xh, khmc) values (1, '某客户')")},
                         {}, TCommandInfo(), qxXiTonSeZhi, reStr));
    QCOMPARE(admin.query(QStringLiteral("select khmc from khmc")).rowCount(), 1);
    dm.CloseDm();
    QVERIFY(admin.exec(
        {QStringLiteral("delete from czy where ygxm = '无权限'"), QStringLiteral("delete from khmc")}));
}

void DataModuleTest::documentAndTemplateWrappers()
{
    TDm1 dm;
    QVERIFY(connectAndLogin(dm));
    dm.tmr1().stop();

    const QString number = dm.dmGetNewBianHao(QStringLiteral("shdzb"));
    QVERIFY2(number.startsWith(QStringLiteral("No.")), qPrintable(number));

    TCommandInfo added;
    added.MessageID = CmdDocAdded;
    added.Par1 = QStringLiteral("shdzb");
    QString lsh, reStr;
    QVERIFY2(
        dm.dmDjbcA({QStringLiteral("insert into shdzb (lsh, djbh, khmc) values ('||L|S|H||', '||D|J|B|H||', "
                                   "'客户甲')")},
                   {QStringLiteral("select lsh, djbh from shdzb where lsh = '||L|S|H||'")},
                   QStringLiteral("shdzb"), added, qxSonHuoDanTianJia, lsh, reStr),
        qPrintable(reStr));
    QCOMPARE(lsh.size(), 17);
    TCommandInfo queued;
    QVERIFY(dm.CmdList().TakeFirst(queued));
    QCOMPARE(queued.MessageID, CmdDocAdded);
    QCOMPARE(DataPacket::fromXml(queued.NeiRon.at(0).toText()).value(0, QStringLiteral("djbh")).toString(),
             number);

    TCommandInfo changed;
    changed.MessageID = CmdDocChanged;
    changed.Par1 = QStringLiteral("shdzb");
    QVERIFY(dm.dmDjBcU({QStringLiteral("update shdzb set bz = '改' where lsh = ") + QuotedStr(lsh)}, {}, lsh,
                       QStringLiteral("shdzb"), changed, qxSonHuoDanXiuGai, reStr));
    QVERIFY(dm.dmDjZfHf(QStringLiteral("shdzb"), lsh, {}, false, changed, qxSonHuoDanZuoFei, reStr));
    QVERIFY(dm.dmDjZfHf(QStringLiteral("shdzb"), lsh, {}, true, changed, qxSonHuoDanHuiFu, reStr));
    TCommandInfo deleted;
    deleted.MessageID = CmdDocDeleted;
    deleted.Par1 = QStringLiteral("shdzb");
    deleted.Par2 = lsh;
    QVERIFY(dm.dmDjSc(QStringLiteral("shdzb"), lsh, deleted, qxSonHuoDanShanChu, reStr));
    QCOMPARE(dm.CmdList().CmdCount(), 4);

    const QByteArray content("<report>1</report>");
    QVERIFY(dm.dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("样式一"), content, qxDaYinMuBanGuanLi, reStr));
    QVERIFY(
        !dm.dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("样式一"), content, qxDaYinMuBanGuanLi, reStr));
    QCOMPARE(reStr, QStringLiteral("存在相同名称的模板！"));
    QVERIFY(dm.dmMbXg(QStringLiteral("ShdMb"), QStringLiteral("样式一"), QByteArray("<report>2</report>"),
                      qxDaYinMuBanGuanLi, reStr));
    QList<DataPacket> packets;
    QVERIFY(dm.dmGetSj1({QStringLiteral("select mb from dymb where mbm = '样式一'")}, qxWuXu, packets));
    QCOMPARE(packets[0].value(0, QStringLiteral("mb")).toByteArray(), QByteArray("<report>2</report>"));
    // Templates are not relayed.
    QCOMPARE(dm.CmdList().CmdCount(), 4);
    QVERIFY(dm.dmExcSql({QStringLiteral("delete from dymb")}, {}, TCommandInfo(), qxWuXu, reStr));
    dm.CloseDm();
}

void DataModuleTest::deadConnectionFailsAtOnceAndQueuesLostConnection()
{
    TDm1 dm;
    QVERIFY(connectAndLogin(dm));
    dm.tmr1().stop();
    m_server.runtime->StopService();

    QList<DataPacket> packets;
    QVERIFY(!dm.dmGetSj2({QStringLiteral("select * from czy")}, qxWuXu, packets));
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Error),
             QStringList{QStringLiteral("网络错误！错误号为：201104061732")});
    QString reStr;
    QVERIFY(!dm.dmExcSql({QStringLiteral("delete from khmc")}, {}, TCommandInfo(), qxWuXu, reStr));
    QCOMPARE(reStr, QStringLiteral("连接异常！201103261437"));
    QString lsh;
    QVERIFY(!dm.dmDjbcA({}, {}, QStringLiteral("shdzb"), TCommandInfo(), qxSonHuoDanTianJia, lsh, reStr));
    QCOMPARE(reStr, QStringLiteral("连接异常！201103261437"));
    // The number preview fails silently.
    QCOMPARE(dm.dmGetNewBianHao(QStringLiteral("shdzb")), QString());
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::Error), 1);

    // Each failed call queued one lost-connection command; the polling thread
    // may have queued its own.
    int lost = 0;
    TCommandInfo cmd;
    while (dm.CmdList().TakeFirst(cmd))
        lost += cmd.MessageID == CmdLostConnection ? 1 : 0;
    QVERIFY(lost >= 3);
    QVERIFY(QFile(AppInfo.LogFile).size() > 0);
    dm.CloseDm();
}

void DataModuleTest::closeWithoutConnectionOnlyLogs()
{
    {
        TDm1 dm;
        dm.CloseDm();
        QVERIFY(!dm.IsConnected());
    }
    QVERIFY(m_prompter.calls().isEmpty());
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("201105060831")));
}

QTEST_MAIN(DataModuleTest)
#include "DataModuleTest.moc"
