// Loading the settings and the template cache of an account set from the real service.

#include "client/core/SuJuMuKuai.h"
#include "client/core/XiTonSeZhi.h"
#include "shared/Ini.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QTest>

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshAccountSetWorksWithDefaults();
    void storedSettingsAndPerClientSwitch();
    void cacheHoldsTheServersTemplates();

private:
    // Logs the session in on account set "a" (no dialog).
    bool start(TClientSession &session);
    // Loads settings and templates; a failure fails the test with its text.
    static bool load(TClientSession &session);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void SettingsTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a")}));
}

void SettingsTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
}

void SettingsTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_scope.reset();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
}

bool SettingsTest::start(TClientSession &session)
{
    const auto login = ConnectAndLogin(session.dm, m_server, QStringLiteral("a"), QStringLiteral("管理员"));
    if (!login)
        qWarning() << "login failed:" << login.error();
    return login.ok();
}

bool SettingsTest::load(TClientSession &session)
{
    const auto loaded = LoadXtSzAndTemplates(session.dm, session.cache);
    if (!loaded)
        qWarning() << "loading failed:" << loaded.error() << loaded.failure().detail;
    return loaded.ok();
}

void SettingsTest::freshAccountSetWorksWithDefaults()
{
    TClientSession session;
    QVERIFY(start(session));
    XtszInfo.DanJiaXiaoSu = 5;
    XtszInfo.ZiDonJiKeHu = false;
    QVERIFY(load(session));
    QCOMPARE(XtszInfo.DanJiaXiaoSu, 2);
    QCOMPARE(XtszInfo.SuLiangXiaoSu, 2);
    QCOMPARE(XtszInfo.JinEXiaoSu, 2);
    QVERIFY(XtszInfo.ZiDonJiPinMin && XtszInfo.ZiDonJiKeHu && XtszInfo.ZiDonJiXinHao &&
            XtszInfo.ZiDonJiDanWei);
    QVERIFY(XtszInfo.YxDk);
    QVERIFY(!XtszInfo.GonSiMin.isEmpty());
    // The cache was made where it belongs and is open.
    QVERIFY(session.cache.SqlConXiangGuanSeZhi().isOpen());
    QCOMPARE(session.cache.SqlConXiangGuanSeZhi().path(), CurZtPath + QStringLiteral("dymb.mdb"));
    QVERIFY(m_prompter.calls().isEmpty());
    session.dm.CloseDm();
}

void SettingsTest::storedSettingsAndPerClientSwitch()
{
    TClientSession session;
    QVERIFY(start(session));
    QVERIFY(session.dm.dmExcSql(
        {QStringLiteral("insert into xtsz (djxsw, slxsw, jexsw, gsm, lxr, zdjxsp, zdjxxh, zdjxkh, "
                        "zdjxdw) values (4, 0, 3, '甲公司', '老王', 1, 0, 1, 0)")},
        {}, TCommandInfo(), qxWuXu));
    QVERIFY(WriteYxDk(false));
    QVERIFY(load(session));
    QCOMPARE(XtszInfo.DanJiaXiaoSu, 4);
    QCOMPARE(XtszInfo.SuLiangXiaoSu, 0);
    QCOMPARE(XtszInfo.JinEXiaoSu, 3);
    QCOMPARE(XtszInfo.GonSiMin, QStringLiteral("甲公司"));
    QCOMPARE(XtszInfo.LianXiRen, QStringLiteral("老王"));
    QVERIFY(XtszInfo.ZiDonJiPinMin);
    QVERIFY(!XtszInfo.ZiDonJiXinHao);
    QVERIFY(XtszInfo.ZiDonJiKeHu);
    QVERIFY(!XtszInfo.ZiDonJiDanWei);
    QVERIFY(!XtszInfo.YxDk);
    QVERIFY(session.dm.dmExcSql({QStringLiteral("delete from xtsz")}, {}, TCommandInfo(), qxWuXu));
    session.dm.CloseDm();
}

void SettingsTest::cacheHoldsTheServersTemplates()
{
    TClientSession session;
    QVERIFY(start(session));
    // Only this test's templates: the account set's default ones go first.
    QVERIFY(session.dm.dmExcSql({QStringLiteral("delete from dymb")}, {}, TCommandInfo(), qxWuXu));
    QByteArray binary(300, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i);
    QVERIFY(
        session.dm.dmMbJr(QStringLiteral("ShdMb"), QStringLiteral("默认模板"), binary, qxDaYinMuBanGuanLi));
    QVERIFY(session.dm.dmMbJr(QStringLiteral("DzMb"), QStringLiteral("对账's"), QByteArray("<x/>"),
                              qxDaYinMuBanGuanLi));

    // A row left over from an earlier start goes.
    QVERIFY(session.cache.ConToDyMbDb());
    session.cache.SqlConXiangGuanSeZhi().execute(
        QStringLiteral("insert into dymb (mblx, mbm) values ('Old', 'gone')"));
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(load(session));
        const DataPacket cache = session.cache.SqlConXiangGuanSeZhi().select(
            QStringLiteral("select mblx, mbm, mb from dymb order by mblx"));
        QCOMPARE(cache.rowCount(), 2);
        QCOMPARE(cache.value(0, QStringLiteral("mblx")).toString(), QStringLiteral("DzMb"));
        QCOMPARE(cache.value(0, QStringLiteral("mbm")).toString(), QStringLiteral("对账's"));
        QCOMPARE(cache.value(0, QStringLiteral("mb")).toByteArray(), QByteArray("<x/>"));
        QCOMPARE(cache.value(1, QStringLiteral("mbm")).toString(), QStringLiteral("默认模板"));
        QCOMPARE(cache.value(1, QStringLiteral("mb")).toByteArray(), binary);
    }
    QVERIFY(m_prompter.calls().isEmpty());
    QVERIFY(session.dm.dmExcSql({QStringLiteral("delete from dymb")}, {}, TCommandInfo(), qxWuXu));
    session.dm.CloseDm();
}

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
