// The start-up dialogs: server address checks, the connection loop and the
// log-in of the session flow, the account-set choice with its local folders,
// how failures become boxes, and the child-window base's sizes.

#include "client/core/BaseForm.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "shared/Ini.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QDir>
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

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartShowsEmptyAddressAndDefaultPort();
    void addressAndPortChecks_data();
    void addressAndPortChecks();
    void domainNameIsStoredAsSuch();

    void wrongHostHintsAndAsksAgainUntilCancelled();
    void loginThroughTheDialogs();
    void failuresBecomeErrorBoxesOrHints();

    void choiceDeletesVanishedFoldersAndPreparesTheChosenOne();
    void choicePreselectsTheLastAccountSet();
    void choiceOfAnEmptyListIsRefused();

    void dialogKeepsItsSizeUnlessMaximised();

private:
    // Runs the choice dialog; `act` answers it once its list is filled.
    void runChoice(TDm1 &dm, const std::function<void(TFrmZangTaoXuanZe *)> &act);
    // Connects the gateway straight to the test server.
    bool connect(TDm1 &dm);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void DialogsTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a"), QStringLiteral("b")}));
}

void DialogsTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
}

void DialogsTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_scope.reset();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
}

void DialogsTest::firstStartShowsEmptyAddressAndDefaultPort()
{
    TfrmFuWuQiPeiZhi dialog;
    ModalDriver driver;
    QString ip, port;
    bool ipChosen = false;
    driver.then<TfrmFuWuQiPeiZhi>([&](TfrmFuWuQiPeiZhi *d) {
        ip = d->EdtIP->text();
        port = d->EdtSuJuFuWu->text();
        ipChosen = d->RbIP->isChecked();
        d->BtnOk->click();
    });
    driver.cancelConnection();
    dialog.exec();
    QVERIFY(ipChosen);
    QCOMPARE(ip, QString());
    QCOMPARE(port, QStringLiteral("1687"));
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("请输入合格的IP地址串！")});
    QVERIFY(!dialog.HadSave);
    QVERIFY(!QFile::exists(AppInfo.IniFile));
}

void DialogsTest::addressAndPortChecks_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("hint"); // empty: accepted

    const QString badIp = QStringLiteral("请输入合格的IP地址串！");
    const QString badPort =
        QStringLiteral("数据服务端口号应该为1~65535之间的数字！此端口是服务端数据服务监听端口。");
    QTest::newRow("three parts") << "10.0.1"
                                 << "1687" << badIp;
    QTest::newRow("letters") << "a.b.c.d"
                             << "1687" << badIp;
    QTest::newRow("only the shape is tested") << "300.1.1.1"
                                              << "1687" << QString();
    QTest::newRow("blanks are trimmed") << "  192.168.1.9 "
                                        << " 8000 " << QString();
    QTest::newRow("port 0") << "127.0.0.1"
                            << "0" << badPort;
    QTest::newRow("port 65536") << "127.0.0.1"
                                << "65536" << badPort;
    QTest::newRow("port letters") << "127.0.0.1"
                                  << "abc" << badPort;
    QTest::newRow("port 1") << "127.0.0.1"
                            << "1" << QString();
    QTest::newRow("port 65535") << "127.0.0.1"
                                << "65535" << QString();
}

void DialogsTest::addressAndPortChecks()
{
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, hint);

    TfrmFuWuQiPeiZhi dialog;
    ModalDriver driver;
    driver.then<TfrmFuWuQiPeiZhi>([&](TfrmFuWuQiPeiZhi *d) {
        d->EdtIP->setText(ip);
        d->EdtSuJuFuWu->setText(port);
        d->BtnOk->click();
    });
    if (!hint.isEmpty())
        driver.cancelConnection();
    dialog.exec();

    if (!hint.isEmpty()) {
        QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{hint});
        QVERIFY(!dialog.HadSave);
        QCOMPARE(AppInfo.SuJuFuWuDuanKou, 1687);
        return;
    }
    QVERIFY(m_prompter.calls().isEmpty());
    QVERIFY(dialog.HadSave);
    QCOMPARE(AppInfo.HostName, ip.trimmed());
    QCOMPARE(AppInfo.SuJuFuWuDuanKou, port.trimmed().toInt());
    QCOMPARE(AppInfo.LianJieLeiXin, quint8(0));
    // A new start reads what was confirmed.
    TAppInfo_vt reread;
    FillAppInfo(reread, AppInfo.AppPath, QString());
    QCOMPARE(reread.HostName, ip.trimmed());
    QCOMPARE(reread.SuJuFuWuDuanKou, port.trimmed().toInt());
}

void DialogsTest::domainNameIsStoredAsSuch()
{
    TfrmFuWuQiPeiZhi dialog;
    ModalDriver driver;
    driver.then<TfrmFuWuQiPeiZhi>([](TfrmFuWuQiPeiZhi *d) {
        d->RbYuMin->setChecked(true);
        d->BtnOk->click();
    });
    driver.then<TfrmFuWuQiPeiZhi>([](TfrmFuWuQiPeiZhi *d) {
        d->EdtYuMin->setText(QStringLiteral("server.example"));
        d->BtnOk->click();
    });
    dialog.exec();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{QStringLiteral("域名不能为空！")});
    QVERIFY(dialog.HadSave);
    QCOMPARE(AppInfo.LianJieLeiXin, quint8(1));
    QCOMPARE(IniReadInt(ClientIni::KindKey, ClientIni::ServerSection, AppInfo.IniFile), 1);

    // Shown again, the domain option comes up with its name.
    TfrmFuWuQiPeiZhi again;
    QString shown;
    driver.then<TfrmFuWuQiPeiZhi>([&](TfrmFuWuQiPeiZhi *d) {
        shown = d->RbYuMin->isChecked() ? d->EdtYuMin->text() : QString();
        d->BtnCancel->click();
    });
    again.exec();
    QCOMPARE(shown, QStringLiteral("server.example"));
    QVERIFY(!again.HadSave);
}

void DialogsTest::wrongHostHintsAndAsksAgainUntilCancelled()
{
    TClientSession session;
    TSessionFlow flow(session);
    ModalDriver driver;
    driver.connectTo(closedPort());
    driver.cancelConnection();
    QVERIFY(!flow.ConnectWithDialog());
    QVERIFY(driver.done());
    QVERIFY(!session.dm.IsConnected());

    const QStringList hints = m_prompter.texts(ScriptedPrompter::Kind::Hint);
    QCOMPARE(hints.size(), 1);
    QVERIFY2(hints.first().startsWith(ConnectFailed), qPrintable(hints.first()));
    // The platform's reason follows the fixed text.
    QVERIFY(hints.first().size() > ConnectFailed.size());
    // What the dialog confirmed is kept for the next start.
    QCOMPARE(IniReadInt(ClientIni::PortKey, ClientIni::ServerSection, AppInfo.IniFile, 0),
             int(AppInfo.SuJuFuWuDuanKou));
}

void DialogsTest::loginThroughTheDialogs()
{
    TClientSession session;
    TSessionFlow flow(session);
    ModalDriver driver;
    driver.connectTo(m_server.port());
    QVERIFY(flow.ConnectWithDialog());
    QVERIFY(session.dm.IsConnected());
    QCOMPARE(session.dm.Address().Port, m_server.port());
    SetCurZt(QStringLiteral("账套a"), QStringLiteral("a"));

    {
        TFrmDenLu login(session.dm);
        driver.login(QStringLiteral("管理员"), QStringLiteral("wrong"));
        driver.login(QStringLiteral("管理员"));
        login.exec();
        QVERIFY(login.CanLogin);
        QCOMPARE(login.cbb1->count(), 1);
    }
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{QStringLiteral("用户密码错误！")});
    QCOMPARE(CurUser.Name, QStringLiteral("管理员"));
    QCOMPARE(CurUser.QuanXian, QString(268, QLatin1Char('1')));
    QVERIFY(!session.dm.ClientID().isEmpty());
    // The session wires the log-in to the watch.
    QVERIFY(session.hub.Watching());
    QCOMPARE(session.hub.ClientId(), session.dm.ClientID());
    QCOMPARE(IniReadStr(TFrmDenLu::LastUserKey, TFrmDenLu::Section, CurZtIni), QStringLiteral("管理员"));

    // The next login dialog of this account set offers the last operator.
    TFrmDenLu again(session.dm);
    driver.then<TFrmDenLu>([](TFrmDenLu *d) { d->btn2->click(); });
    again.exec();
    QVERIFY(!again.CanLogin);
    QCOMPARE(again.cbb1->currentText(), QStringLiteral("管理员"));
    session.dm.CloseDm();
    QVERIFY(!session.hub.Watching());
}

void DialogsTest::failuresBecomeErrorBoxesOrHints()
{
    // A failure with a log number is an error box naming it, and is logged.
    ShowFailure(
        Failure::refused(QStringLiteral("数据查询失败！原因"), 2011040651736, QStringLiteral("原因")));
    // Without one it is a hint with the text; a prefix goes in front.
    ShowFailure(Failure::refused(QStringLiteral("用户密码错误！")));
    ShowFailure(QStringLiteral("保存失败！"), Failure::transport(QStringLiteral("连接异常！201103261437")));
    // A failure without text or number shows nothing.
    ShowFailure(Failure::refused(QString()));
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Error),
             QStringList{QStringLiteral("数据查询失败！原因错误号为：2011040651736")});
    QCOMPARE(
        m_prompter.texts(ScriptedPrompter::Kind::Hint),
        (QStringList{QStringLiteral("用户密码错误！"), QStringLiteral("保存失败！连接异常！201103261437")}));
    QCOMPARE(m_prompter.calls().size(), 3);
    QFile log(AppInfo.LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("2011040651736")));
}

bool DialogsTest::connect(TDm1 &dm)
{
    const auto connected = dm.dmConToServer(LoopbackAddress(m_server));
    if (!connected)
        qWarning() << "connect failed:" << connected.error();
    return connected.ok();
}

void DialogsTest::runChoice(TDm1 &dm, const std::function<void(TFrmZangTaoXuanZe *)> &act)
{
    TFrmZangTaoXuanZe choice(dm);
    choice.ChuShiZhi();
    ModalDriver driver;
    driver.when<TFrmZangTaoXuanZe>([&](TFrmZangTaoXuanZe *d) {
        if (d->Cds1->rowCount() == 0)
            return false;
        act(d);
        return true;
    });
    choice.exec();
    QVERIFY(driver.done());
}

void DialogsTest::choiceDeletesVanishedFoldersAndPreparesTheChosenOne()
{
    TCommandList queue;
    TDm1 dm(queue);
    QVERIFY(connect(dm));

    // A folder of an account set the server no longer has, and one it has (other case).
    QVERIFY(QDir().mkpath(AppInfo.DataPath + QStringLiteral("gone")));
    QVERIFY(QDir().mkpath(AppInfo.DataPath + QStringLiteral("B")));

    bool chosen = false;
    QStringList shownFolders;
    runChoice(dm, [&](TFrmZangTaoXuanZe *d) {
        for (int row = 0; row < d->Cds1->rowCount(); ++row)
            shownFolders << d->Cds1->value(row, QStringLiteral("ZTDIR")).toString();
        d->DbGrd1->setCurrentRow(shownFolders.indexOf(QStringLiteral("a")));
        d->btn1->click();
        chosen = d->HadSelect;
    });
    QVERIFY(chosen);
    QCOMPARE(shownFolders.size(), 2);
    QVERIFY(!QDir(AppInfo.DataPath + QStringLiteral("gone")).exists());
    QVERIFY(QDir(AppInfo.DataPath + QStringLiteral("B")).exists());

    QCOMPARE(CurZtm, QStringLiteral("账套a"));
    QCOMPARE(CurZtDir, QStringLiteral("a"));
    QCOMPARE(CurZtPath, AppInfo.DataPath + QStringLiteral("a/"));
    QCOMPARE(CurZtIni, CurZtPath + QStringLiteral("Set.Ini"));
    // The new folder is a copy of defzt, with an empty template cache.
    QVERIFY(QFile::exists(CurZtPath + QStringLiteral("dymb.mdb")));
    QCOMPARE(IniReadStr(ClientIni::LastZtKey, ClientIni::LastZtSection, AppInfo.IniFile),
             QStringLiteral("账套a"));
    // The grid layout is kept.
    QVERIFY(QFile::exists(AppInfo.SetPath + QStringLiteral("ztxzSnamedg1.db")));

    // The second time the folder is used as it is.
    QFile marker(CurZtPath + QStringLiteral("mine.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    runChoice(dm, [](TFrmZangTaoXuanZe *d) { d->btn1->click(); });
    QVERIFY(QFile::exists(CurZtPath + QStringLiteral("mine.txt")));
    QVERIFY(m_prompter.calls().isEmpty());
    dm.CloseDm();
}

void DialogsTest::choicePreselectsTheLastAccountSet()
{
    TCommandList queue;
    TDm1 dm(queue);
    QVERIFY(connect(dm));

    for (const QString &last : {QStringLiteral("账套b"), QStringLiteral("账套A")}) {
        IniWriteStr(ClientIni::LastZtKey, ClientIni::LastZtSection, last, AppInfo.IniFile);
        QString preselected;
        runChoice(dm, [&](TFrmZangTaoXuanZe *d) {
            preselected = d->Cds1->value(d->DbGrd1->currentRow(), QStringLiteral("ZTM")).toString();
            d->btn2->click();
        });
        QCOMPARE(preselected.toLower(), last.toLower());
    }
    dm.CloseDm();
}

void DialogsTest::choiceOfAnEmptyListIsRefused()
{
    TCommandList queue;
    TDm1 dm(queue);
    QVERIFY(connect(dm));
    TFrmZangTaoXuanZe choice(dm);
    choice.ChuShiZhi();
    ModalDriver driver;
    driver.when<TFrmZangTaoXuanZe>([](TFrmZangTaoXuanZe *d) {
        if (d->Cds1->rowCount() == 0)
            return false;
        d->Cds1->clear();
        d->btn1->click();
        d->btn2->click();
        return true;
    });
    choice.exec();
    QVERIFY(!choice.HadSelect);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{QStringLiteral("没有登录的账套")});
    dm.CloseDm();
}

void DialogsTest::dialogKeepsItsSizeUnlessMaximised()
{
    const QString ini = AppInfo.SetPath + QStringLiteral("sizes.ini");
    {
        TFrmBase dialog;
        dialog.sName = QStringLiteral("SizeTest");
        dialog.fIniFile = ini;
        dialog.resize(300, 200);
        ModalDriver driver;
        driver.then<TFrmBase>([](TFrmBase *d) {
            d->resize(420, 310);
            d->accept();
        });
        dialog.exec();
    }
    QCOMPARE(IniReadInt(QStringLiteral("FormWidth"), QStringLiteral("SizeTest"), ini), 420);
    QCOMPARE(IniReadInt(QStringLiteral("FormHeight"), QStringLiteral("SizeTest"), ini), 310);
    {
        TFrmBase dialog;
        dialog.sName = QStringLiteral("SizeTest");
        dialog.fIniFile = ini;
        QSize shown;
        ModalDriver driver;
        driver.then<TFrmBase>([&](TFrmBase *d) {
            shown = d->size();
            d->showMaximized();
            d->reject();
        });
        dialog.exec();
        QCOMPARE(shown, QSize(420, 310));
    }
    // The maximised one did not store its size.
    QCOMPARE(IniReadInt(QStringLiteral("FormWidth"), QStringLiteral("SizeTest"), ini), 420);
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
