// The start-up dialogs: server address checks, the account-set choice with
// its local folders, and the child-window base's sizes.

#include "BaseForm.h"
#include "ClientTestSupport.h"
#include "Ini.h"
#include "SuJuMuKuai.h"

#include <QDir>
#include <QFile>
#include <QTest>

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

    void choiceDeletesVanishedFoldersAndPreparesTheChosenOne();
    void choicePreselectsTheLastAccountSet();
    void choiceOfAnEmptyListIsRefused();

    void dialogKeepsItsSizeUnlessMaximised();

private:
    // Runs the choice dialog; `act` answers it once its list is filled.
    void runChoice(TDm1 &dm, const std::function<void(TFrmZangTaoXuanZe *)> &act);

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
    TDm1 dm;
    ModalDriver connect;
    connect.connectTo(m_server.port());
    QVERIFY(dm.dmConToServer());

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
    TDm1 dm;
    ModalDriver connect;
    connect.connectTo(m_server.port());
    QVERIFY(dm.dmConToServer());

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
    TDm1 dm;
    ModalDriver connect;
    connect.connectTo(m_server.port());
    QVERIFY(dm.dmConToServer());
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
