// Clearing an account set from the main window against the real service, the
// administration menu items with their rights, and what the other clients of
// the account set learn.

#include "client/admin/BianHaoGuiZe.h"
#include "client/admin/CaoZuoYuanGuanLi.h"
#include "client/admin/XiTonSeZhi.h"
#include "platform/firebird/FbAttachment.h"
#include "shared/AccountSetDb.h"
#include "tests/client/admin/AdminTestSupport.h"

#include <QAction>
#include <QPushButton>

namespace {

const QString AllRights = QString(268, QLatin1Char('1'));

int Count(const ServerFixture &server, const QString &folder, const QString &table,
          const QString &user = QStringLiteral("管理员"))
{
    return Query(server, folder, QStringLiteral("select count(*) as n from ") + table, user)
        .value(0, QStringLiteral("n"))
        .toInt();
}

} // namespace

class ClearDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuItemsOpenTheirWindowsWithTheirRights();
    void clearingLeavesOnlyAFreshAdministrator();
    void otherClientsLearnOfTheClearing();
    void failedClearingChangesNothing();

private:
    // Fills `folder` with operators, words, notes with lines, a rule, settings and a template.
    bool fill(const QString &folder);

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
    std::unique_ptr<TClientSession> m_session;
};

bool ClearDataTest::fill(const QString &folder)
{
    return Seed(
        m_server, folder,
        {QStringLiteral("insert into czy (ygxm, mm, qx) values ('主管', '', '%1')").arg(AllRights),
         QStringLiteral("insert into czy (ygxm, mm, qx) values ('核对员', '', '%1')").arg(AllRights),
         QStringLiteral("insert into czy (ygxm, mm, qx) values ('录入员', '', '')"),
         QStringLiteral("update czy set mm = '%1' where ygxm = '管理员'")
             .arg(Md5Str(QStringLiteral("secret"))),
         QStringLiteral("insert into khmc (xh, khmc) values (1, '客户甲')"),
         QStringLiteral("insert into spmc (xh, spmc) values (1, '螺丝')"),
         QStringLiteral("insert into xhgg (xh, xhgg) values (1, 'M3')"),
         QStringLiteral("insert into cydw (xh, cydw) values (1, '盒')"),
         QStringLiteral("insert into shdzb (lsh, djbh, khmc) values ('20110615090000001', 'No.1', '客户甲')"),
         QStringLiteral("insert into shdcb (lsh, spmc) values ('20110615090000001', '螺丝')"),
         QStringLiteral("update bhgz set qz = 'QC', bhw = '2202' where stm = 'shdzb'"),
         QStringLiteral("insert into xtsz (djxsw, slxsw, jexsw, gsm) values (3, 3, 3, '保留公司')"),
         QStringLiteral("insert into dymb (mblx, mbm) values ('ShdMb', '保留模板')")});
}

void ClearDataTest::initTestCase()
{
    QVERIFY(
        m_server.start({QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("o"), QStringLiteral("f")}));
    for (const QString &folder :
         {QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("o"), QStringLiteral("f")})
        QVERIFY(fill(folder));
}

void ClearDataTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
    ClientWindows::Clear();
    RegisterAdminWindows();
    m_session = std::make_unique<TClientSession>();
}

void ClearDataTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_session.reset();
    m_scope.reset();
    ClientWindows::Clear();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
}

void ClearDataTest::menuItemsOpenTheirWindowsWithTheirRights()
{
    {
        auto window = StartMainWindow(*m_session, m_root->path(), m_server, QStringLiteral("m"),
                                      QStringLiteral("录入员"));
        QVERIFY(window);
        for (const char *item : {"N15", "N16", "N10", "N46"})
            QVERIFY(window->MenuItem(QLatin1String(item))->isEnabled());
        window->MenuItem(QStringLiteral("N15"))->trigger();
        window->MenuItem(QStringLiteral("N16"))->trigger();
        window->MenuItem(QStringLiteral("N46"))->trigger();
        QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
                 (QStringList{QStringLiteral("此操作需要：“操作员管理”权限"),
                              QStringLiteral("此操作需要：“系统设置”权限"),
                              QStringLiteral("此操作需要“清除所有数据”权限！")}));
        // The numbering rule opens for everyone; the server checks the right on saving.
        QString seen;
        ModalDriver driver;
        driver.when<TFrmBianHaoBuiZe>([&seen](TFrmBianHaoBuiZe *d) {
            if (!d->Loaded())
                return false;
            seen = d->edtSl->text();
            d->btnCancel->click();
            return true;
        });
        window->MenuItem(QStringLiteral("N10"))->trigger();
        QVERIFY(driver.done());
        QVERIFY(seen.startsWith(QStringLiteral("QC")));
        AskBeforeClose = false;
        window->close();
    }
    m_session = std::make_unique<TClientSession>();
    AskBeforeClose = true;
    auto window =
        StartMainWindow(*m_session, m_root->path(), m_server, QStringLiteral("m"), QStringLiteral("主管"));
    QVERIFY(window);
    QStringList names;
    ModalDriver driver;
    driver.when<TFrmCaoZuoYuanGuanLi>([&names](TFrmCaoZuoYuanGuanLi *d) {
        if (!d->Loaded())
            return false;
        names = d->Names();
        d->btnExit->click();
        return true;
    });
    driver.then<TFrmXiTonSeZhi>([](TFrmXiTonSeZhi *d) { d->btnCancel->click(); });
    window->MenuItem(QStringLiteral("N15"))->trigger();
    window->MenuItem(QStringLiteral("N16"))->trigger();
    QVERIFY(driver.done());
    QVERIFY(names.contains(QStringLiteral("录入员")));
    // A cancelled question clears nothing.
    m_prompter.answerNo();
    window->MenuItem(QStringLiteral("N46"))->trigger();
    QVERIFY(window->isVisible());
    QCOMPARE(Count(m_server, QStringLiteral("m"), QStringLiteral("shdzb"), QStringLiteral("核对员")), 1);
    AskBeforeClose = false;
    window->close();
}

void ClearDataTest::clearingLeavesOnlyAFreshAdministrator()
{
    const QString folder = QStringLiteral("c");
    auto window = StartMainWindow(*m_session, m_root->path(), m_server, folder, QStringLiteral("管理员"),
                                  QStringLiteral("secret"));
    QVERIFY(window);
    m_prompter.answerYes();
    window->MenuItem(QStringLiteral("N46"))->trigger();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::YesNo),
             QStringList{QStringLiteral("此操作将清除所有单据记录和基本资料，不可挽回，请谨慎使用！！！")});
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("数据清除成功，软件将自动关闭！")});
    // The client closes itself without asking.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), AdminWaitMs);
    QVERIFY(!AskBeforeClose);
    QVERIFY(!m_session->dm.IsConnected());

    // 管理员 logs in with the empty password and holds every right.
    TestClient admin;
    QVERIFY(LoginRaw(admin, m_server, folder, QStringLiteral("管理员")));
    QCOMPARE(admin.user.QuanXian, AllRights);
    const auto count = [&admin](const char *table) {
        return admin.query(QStringLiteral("select count(*) as n from ") + QLatin1String(table))
            .value(0, QStringLiteral("n"))
            .toInt();
    };
    for (const char *table : {"shdzb", "shdcb", "khmc", "spmc", "xhgg", "cydw"})
        QVERIFY2(count(table) == 0, table);
    QCOMPARE(count("czy"), 1);
    // Numbering rule, settings and templates survive.
    QCOMPARE(admin.query(QStringLiteral("select qz, bhw from bhgz where stm = 'shdzb'"))
                 .value(0, QStringLiteral("bhw"))
                 .toString(),
             QStringLiteral("2202"));
    QCOMPARE(admin.query(QStringLiteral("select gsm from xtsz")).value(0, QStringLiteral("gsm")).toString(),
             QStringLiteral("保留公司"));
    // the default templates and the one added above
    QCOMPARE(count("dymb"),
             int(defaultTemplates(defaultTemplatesDir(QStringLiteral(PELLOMAR_DB_DIR))).size()) + 1);
}

void ClearDataTest::otherClientsLearnOfTheClearing()
{
    const QString folder = QStringLiteral("o");
    // This client runs as 管理员 (empty password), a third one as 录入员.
    QVERIFY(Seed(m_server, folder, {QStringLiteral("update czy set mm = '' where ygxm = '管理员'")},
                 QStringLiteral("核对员")));
    auto window = StartMainWindow(*m_session, m_root->path(), m_server, folder, QStringLiteral("管理员"));
    QVERIFY(window);
    QSignalSpy reLoggedIn(&m_session->hub, &TCommandHub::ReLoggedIn);
    TestClient clerk;
    QVERIFY(LoginRaw(clerk, m_server, folder, QStringLiteral("录入员")));

    ModalDriver driver;
    driver.connectTo(m_server.port());
    driver.login(QStringLiteral("管理员"));
    QVERIFY(RunPeer(m_server, folder, QStringLiteral("主管"), {QStringLiteral("clear")}));

    // 管理员 is sent back to the login, which the fresh administrator passes.
    QTRY_COMPARE_WITH_TIMEOUT(reLoggedIn.count(), 1, AdminWaitMs);
    QVERIFY(driver.done());
    QVERIFY(m_prompter.texts(ScriptedPrompter::Kind::Hint)
                .contains(QStringLiteral("当前操作员已在其他位置登录！")));
    QVERIFY(window->isVisible());
    const auto packets = m_session->dm.dmGetSj2({QStringLiteral("select ygxm from czy")}, qxCaoZuoYuanGuanLi);
    QVERIFY2(packets.ok(), qPrintable(packets.error()));
    QCOMPARE(packets->value(0).rowCount(), 1);

    // An operator the clearing removed is refused at the next call.
    RemoteValue out;
    QVERIFY(!clerk.getSj2({QStringLiteral("select ygxm from czy")}, out));
    QCOMPARE(out.at(0).toText(), QStringLiteral("此用户不存在！"));
    AskBeforeClose = false;
    window->close();
}

void ClearDataTest::failedClearingChangesNothing()
{
    const QString folder = QStringLiteral("f");
    // A table the clearing does not know holds on to a product name, so
    // "delete from spmc" fails after four tables were already emptied. Clients
    // may not change the schema: made on the database itself.
    {
        FbAttachment db =
            FbAttachment::open(m_server.runtime->Paths().dataDir + folder + QStringLiteral("/data.mdb"),
                               m_server.runtime->Settings().DatabaseLogin());
        db.executeScript(QStringLiteral("create table spmc_ref (spmc varchar(100) constraint fk_spmc_ref "
                                        "references spmc (spmc));\n"
                                        "insert into spmc_ref (spmc) values ('螺丝');\n"));
        db.close();
    }
    auto window = StartMainWindow(*m_session, m_root->path(), m_server, folder, QStringLiteral("管理员"),
                                  QStringLiteral("secret"));
    QVERIFY(window);
    m_prompter.answerYes();
    window->MenuItem(QStringLiteral("N46"))->trigger();
    const QStringList hints = m_prompter.texts(ScriptedPrompter::Kind::Hint);
    QCOMPARE(hints.size(), 1);
    QVERIFY2(hints.first().startsWith(QStringLiteral("清除数据失败！")) &&
                 hints.first().contains(QStringLiteral("FK_SPMC_REF"), Qt::CaseInsensitive),
             qPrintable(hints.first()));
    QVERIFY(window->isVisible());
    // Nothing half-cleared: every table as before.
    for (const char *table : {"shdzb", "shdcb", "khmc", "xhgg", "cydw"})
        QVERIFY2(Count(m_server, folder, QLatin1String(table), QStringLiteral("核对员")) == 1, table);
    QCOMPARE(Count(m_server, folder, QStringLiteral("czy"), QStringLiteral("核对员")), 4);
    AskBeforeClose = false;
    window->close();
}

QTEST_MAIN(ClearDataTest)
#include "ClearDataTest.moc"
