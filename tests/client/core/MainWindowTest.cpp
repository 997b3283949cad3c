// The main window end to end against the real service: start-up, menu, child
// windows with their tabs, own password, closing.

#include "client/app/ZuCuangKou.h"
#include "client/core/ClientSession.h"
#include "client/documents/DanJuLieBiao.h"
#include "controls/MyPageControl.h"
#include "shared/Ini.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int WaitMs = 15000;

// A second kind of child window.
class OtherWindow : public TFrmBase {
    Q_OBJECT
public:
    explicit OtherWindow(QWidget *owner = nullptr) : TFrmBase(owner)
    {
        setWindowTitle(QStringLiteral("其他窗口"));
    }
    void ChuShiZhi() override { sName = QStringLiteral("OtherSName"); }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsUpEndToEnd();
    void cancelledConnectionEndsQuietly();
    void cancelledLoginEndsQuietly();
    void oneWindowOfAKindUnlessAllowed_data();
    void oneWindowOfAKindUnlessAllowed();
    void minimisedChildComesBackMaximised();
    void tabsAndChildrenStayInStep();
    void emptyTabNameIsRefused();
    void menuChecksRights();
    void ownPasswordChange();
    void closeAsksUnlessTheSessionEnded();

private:
    // A started main window logged in as `name` on account set "a".
    std::unique_ptr<TFrmZuCuangKou> startWindow(const QString &name = QStringLiteral("管理员"),
                                                const QString &password = QString());

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
    std::unique_ptr<TClientSession> m_session;
};

void MainWindowTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a")}));
    TestClient admin;
    QVERIFY(LoginRaw(admin, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    QVERIFY(admin.exec({QStringLiteral("insert into czy (ygxm, mm, qx) values ('录入员', '', '')"),
                        QStringLiteral("insert into shdzb (lsh, djbh, khmc) values ('20110615090000001', "
                                       "'No.20110615001', '客户甲')"),
                        QStringLiteral("insert into shdzb (lsh, djbh, khmc) values ('20110615090000002', "
                                       "'No.20110615002', '客户乙')")}));
}

void MainWindowTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
    ClientWindows::Clear();
    ClientWindows::RegisterChild(QStringLiteral("N27"), TChildWindowClass::Of<TFrmDanJuLieBiao>());
    ClientWindows::RegisterChild(QStringLiteral("N29"), TChildWindowClass::Of<OtherWindow>());
    m_session = std::make_unique<TClientSession>();
}

void MainWindowTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_session.reset();
    m_scope.reset();
    ClientWindows::Clear();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
}

std::unique_ptr<TFrmZuCuangKou> MainWindowTest::startWindow(const QString &name, const QString &password)
{
    auto window = std::make_unique<TFrmZuCuangKou>(*m_session, m_root->path());
    QSignalSpy finished(window.get(), &TFrmZuCuangKou::StartUpFinished);
    ModalDriver driver;
    driver.connectTo(m_server.port());
    driver.chooseAccountSet(QStringLiteral("a"));
    driver.login(name, password);
    window->show();
    if (!finished.wait(WaitMs) || !finished.first().first().toBool())
        return nullptr;
    return window;
}

void MainWindowTest::startsUpEndToEnd()
{
    auto window = startWindow();
    QVERIFY(window);
    // The frame shows its maximised child's caption after its own.
    QCOMPARE(window->windowTitle(), QStringLiteral("Pellomar送货单_网络版 V12.4.10 - [送货单管理]"));
    QCOMPARE(window->StatusText(0), QStringLiteral("当前账套： 账套a"));
    QCOMPARE(window->StatusText(1), QStringLiteral("登录操作员： 管理员"));
    QVERIFY(!window->StatusText(2).isEmpty());
    QVERIFY(window->isEnabled());
    QVERIFY(!window->pnl1->isVisible());

    // The delivery-note list is open as the one tab, with its first page.
    const QList<TFrmBase *> children = window->Children();
    QCOMPARE(children.size(), 1);
    auto *list = qobject_cast<TFrmDanJuLieBiao *>(children.first());
    QVERIFY(list);
    QCOMPARE(window->Pgc1->count(), 1);
    QCOMPARE(window->Pgc1->PageName(0), list->TabSheetName);
    QCOMPARE(list->TabSheetName, QStringLiteral("_ShdGlSName") + QString::number(list->Handle()));
    QCOMPARE(window->Pgc1->PageCaption(0), QStringLiteral("送货单管理"));
    QCOMPARE(list->fRecordCount, 2);
    QCOMPARE(list->ClientDataSetZb->rowCount(), 2);
    QVERIFY(window->SubWindowOf(list)->isMaximized());

    // Menu: windows of later parts are disabled, backup and restore hidden.
    QVERIFY(window->MenuItem(QStringLiteral("N27"))->isEnabled());
    QVERIFY(!window->MenuItem(QStringLiteral("N35"))->isEnabled());
    QVERIFY(!window->MenuItem(QStringLiteral("N16"))->isEnabled());
    QVERIFY(window->MenuItem(QStringLiteral("N25"))->isEnabled());
    QVERIFY(!window->MenuItem(QStringLiteral("N18"))->isVisible());
    QVERIFY(!window->MenuItem(QStringLiteral("N19"))->isVisible());
    QVERIFY(!window->MenuItem(QStringLiteral("N11"))->isVisible());

    // A note saved elsewhere shows up in the open list.
    TestClient other;
    QVERIFY(LoginRaw(other, m_server, QStringLiteral("a"), QStringLiteral("录入员")));
    TCommandInfo cmd;
    cmd.MessageID = CmdDocAdded;
    cmd.Par1 = QStringLiteral("shdzb");
    RemoteValue out;
    QVERIFY(other.exCmd(
        {QStringLiteral("insert into shdzb (lsh, djbh) values ('20110615090000003', 'No.3')")}, out, cmd));
    QTRY_COMPARE_WITH_TIMEOUT(list->ClientDataSetZb->rowCount(), 3, WaitMs);
    QVERIFY(other.exec({QStringLiteral("delete from shdzb where lsh = '20110615090000003'")}));

    m_prompter.answerYes();
    QVERIFY(window->close());
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::YesNo),
             QStringList{QStringLiteral("确认要关闭软件吗？")});
    QVERIFY(!m_session->dm.IsConnected());
    QVERIFY(!m_session->hub.Watching());
}

void MainWindowTest::cancelledConnectionEndsQuietly()
{
    TFrmZuCuangKou window(*m_session, m_root->path());
    QSignalSpy finished(&window, &TFrmZuCuangKou::StartUpFinished);
    ModalDriver driver;
    driver.cancelConnection();
    window.show();
    QVERIFY(finished.wait(WaitMs));
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), WaitMs);
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::YesNo), 0);
    QVERIFY(!AskBeforeClose);
}

void MainWindowTest::cancelledLoginEndsQuietly()
{
    TFrmZuCuangKou window(*m_session, m_root->path());
    QSignalSpy finished(&window, &TFrmZuCuangKou::StartUpFinished);
    ModalDriver driver;
    driver.connectTo(m_server.port());
    driver.chooseAccountSet(QStringLiteral("a"));
    driver.cancelLogin();
    window.show();
    QVERIFY(finished.wait(WaitMs));
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), WaitMs);
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::YesNo), 0);
    QVERIFY(window.Children().isEmpty());
}

void MainWindowTest::oneWindowOfAKindUnlessAllowed_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("同一个窗口允许打开多个 off") << false;
    QTest::newRow("同一个窗口允许打开多个 on") << true;
}

void MainWindowTest::oneWindowOfAKindUnlessAllowed()
{
    QFETCH(bool, allowed);
    auto window = startWindow();
    QVERIFY(window);
    XtszInfo.YxDk = allowed;
    TFrmBase *first = window->Children().first();
    TFrmBase *other = window->CreateMdiChild(TChildWindowClass::Of<OtherWindow>());
    QCOMPARE(window->MdiArea->activeSubWindow(), window->SubWindowOf(other));

    window->MenuItem(QStringLiteral("N27"))->trigger();
    const QList<TFrmBase *> children = window->Children();
    if (!allowed) {
        QCOMPARE(children.size(), 2);
        QCOMPARE(window->MdiArea->activeSubWindow(), window->SubWindowOf(first));
        QCOMPARE(window->Pgc1->ActivePageName(), first->TabSheetName);
    } else {
        QCOMPARE(children.size(), 3);
        TFrmBase *second = children.last();
        QCOMPARE(second->metaObject(), first->metaObject());
        QVERIFY(second->TabSheetName != first->TabSheetName);
        QCOMPARE(window->Pgc1->count(), 3);
        QCOMPARE(window->Pgc1->ActivePageName(), second->TabSheetName);
        // Closing one removes only its own tab.
        second->close();
        QTRY_COMPARE(window->Children().size(), 2);
        QCOMPARE(window->Pgc1->count(), 2);
        QVERIFY(window->Pgc1->PageIndex(first->TabSheetName) >= 0);
    }
    AskBeforeClose = false;
    window->close();
}

void MainWindowTest::minimisedChildComesBackMaximised()
{
    auto window = startWindow();
    QVERIFY(window);
    XtszInfo.YxDk = false;
    TFrmBase *list = window->Children().first();
    window->CreateMdiChild(TChildWindowClass::Of<OtherWindow>());
    QMdiSubWindow *sub = window->SubWindowOf(list);
    // The user minimises the window in front.
    window->MdiArea->setActiveSubWindow(sub);
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    QCOMPARE(window->CreateMdiChild(TChildWindowClass::Of<TFrmDanJuLieBiao>()), list);
    QVERIFY(sub->isMaximized());
    QCOMPARE(window->Pgc1->count(), 2);
    AskBeforeClose = false;
    window->close();
}

void MainWindowTest::tabsAndChildrenStayInStep()
{
    auto window = startWindow();
    QVERIFY(window);
    XtszInfo.YxDk = true;
    TFrmBase *a = window->Children().first();
    TFrmBase *b = window->CreateMdiChild(TChildWindowClass::Of<OtherWindow>());
    TFrmBase *c = window->CreateMdiChild(TChildWindowClass::Of<TFrmDanJuLieBiao>());
    TMyPageControl *tabs = window->Pgc1;
    QCOMPARE(tabs->count(), 3);

    // Only the active tab shows its close button; switching tabs moves it and
    // brings the tab's window to the front.
    const auto onlyVisibleButton = [tabs]() {
        int visible = -1;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->CloseButton(i) && tabs->CloseButton(i)->isVisible()) {
                if (visible >= 0)
                    return -2;
                visible = i;
            }
        }
        return visible;
    };
    QCOMPARE(onlyVisibleButton(), 2);
    tabs->setCurrentIndex(0);
    QCOMPARE(onlyVisibleButton(), 0);
    QCOMPARE(window->MdiArea->activeSubWindow(), window->SubWindowOf(a));
    // Activating a window makes its tab the active one.
    window->MdiArea->setActiveSubWindow(window->SubWindowOf(b));
    QCOMPARE(tabs->ActivePageName(), b->TabSheetName);

    // The middle window's close button closes the middle window only.
    const QString nameA = a->TabSheetName, nameC = c->TabSheetName;
    tabs->CloseButton(1)->click();
    QTRY_COMPARE(window->Children().size(), 2);
    QCOMPARE(window->Children(), (QList<TFrmBase *>{a, c}));
    QCOMPARE(tabs->PageName(0), nameA);
    QCOMPARE(tabs->PageName(1), nameC);
    // The remaining buttons still close their own windows.
    tabs->setCurrentIndex(1);
    tabs->CloseButton(1)->click();
    QTRY_COMPARE(window->Children(), QList<TFrmBase *>{a});
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->PageName(0), nameA);
    tabs->CloseButton(0)->click();
    QTRY_VERIFY(window->Children().isEmpty());
    QCOMPARE(tabs->count(), 0);
    QVERIFY(m_prompter.calls().isEmpty());
    AskBeforeClose = false;
    window->close();
}

void MainWindowTest::emptyTabNameIsRefused()
{
    TFrmZuCuangKou window(*m_session, m_root->path());
    window.tsAdd(QString(), QStringLiteral("无名"));
    QCOMPARE(window.Pgc1->count(), 0);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             QStringList{QStringLiteral("PageContrl添加标签失败！")});
    // Removing or activating a tab that is not there changes nothing.
    window.TsFree(QStringLiteral("_none1"));
    window.TsActive(QStringLiteral("_none1"));
    QCOMPARE(window.Pgc1->count(), 0);
}

void MainWindowTest::menuChecksRights()
{
    int opened = 0;
    ClientWindows::RegisterDialog(QStringLiteral("N16"), [&opened](QWidget *) { ++opened; });
    ClientWindows::RegisterDialog(QStringLiteral("N46"), [&opened](QWidget *) { ++opened; });
    ClientWindows::RegisterWordList([&opened](QWidget *, const TWordListArgs &args) {
        QCOMPARE(args.TableName, QStringLiteral("spmc"));
        QCOMPARE(args.Caption, QStringLiteral("商品名称管理"));
        QCOMPARE(args.Query, QStringLiteral("select xh, spmc from spmc order by xh asc"));
        ++opened;
    });
    auto window = startWindow(QStringLiteral("录入员"));
    QVERIFY(window);
    QVERIFY(window->MenuItem(QStringLiteral("N16"))->isEnabled());

    window->MenuItem(QStringLiteral("N16"))->trigger();
    window->MenuItem(QStringLiteral("N46"))->trigger();
    window->MenuItem(QStringLiteral("N39"))->trigger();
    QCOMPARE(opened, 0);
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             (QStringList{QStringLiteral("此操作需要：“系统设置”权限"),
                          QStringLiteral("此操作需要“清除所有数据”权限！"),
                          QStringLiteral("执行本操作需要\"常用词管理\"权限!")}));

    // Rights given meanwhile apply at once.
    CurUser.QuanXian = QString(23, QLatin1Char('1'));
    window->MenuItem(QStringLiteral("N16"))->trigger();
    window->MenuItem(QStringLiteral("N39"))->trigger();
    QCOMPARE(opened, 2);
    AskBeforeClose = false;
    window->close();
}

void MainWindowTest::ownPasswordChange()
{
    TestClient admin;
    QVERIFY(LoginRaw(admin, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    QVERIFY(admin.exec({QStringLiteral("insert into czy (ygxm, mm, qx) values ('改密码', '', '')")}));
    auto window = startWindow(QStringLiteral("改密码"));
    QVERIFY(window);

    m_prompter.answerInput(QStringLiteral("wrong"));
    window->ChangeOwnPassword();
    m_prompter.answerInput(QString());
    m_prompter.answerInput(QStringLiteral("新密码"));
    m_prompter.answerInput(QStringLiteral("新秘码"));
    window->ChangeOwnPassword();
    m_prompter.answerInput(QString());
    m_prompter.cancelInput();
    window->ChangeOwnPassword();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
             (QStringList{QStringLiteral("旧密码输入错误!"), QStringLiteral("两次所输入的密码不相同!")}));
    QCOMPARE(CurUser.Pass, Md5Str(QString()));

    m_prompter.clear();
    m_prompter.answerInput(QString());
    m_prompter.answerInput(QStringLiteral("新密码"));
    m_prompter.answerInput(QStringLiteral("新密码"));
    window->ChangeOwnPassword();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{QStringLiteral("密码修改成功！")});
    const QList<ScriptedPrompter::Call> calls = m_prompter.calls();
    QCOMPARE(calls.first().text, QStringLiteral("先输入旧密码!"));
    QCOMPARE(calls.first().passwordChar, QLatin1Char('*'));
    QCOMPARE(CurUser.Pass, Md5Str(QStringLiteral("新密码")));
    TestClient check;
    QVERIFY(
        LoginRaw(check, m_server, QStringLiteral("a"), QStringLiteral("改密码"), QStringLiteral("新密码")));

    // An empty new password is accepted and stored as the digest of the empty text.
    m_prompter.clear();
    m_prompter.answerInput(QStringLiteral("新密码"));
    m_prompter.answerInput(QString());
    m_prompter.answerInput(QString());
    window->ChangeOwnPassword();
    QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint), QStringList{QStringLiteral("密码修改成功！")});
    QCOMPARE(admin.query(QStringLiteral("select mm from czy where ygxm = '改密码'"))
                 .value(0, QStringLiteral("mm")),
             QVariant(Md5Str(QString())));
    AskBeforeClose = false;
    window->close();
}

void MainWindowTest::closeAsksUnlessTheSessionEnded()
{
    auto window = startWindow();
    QVERIFY(window);
    m_prompter.answerNo();
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QVERIFY(m_session->dm.IsConnected());

    // A forced log-out that is not resolved ends the program without asking.
    ModalDriver driver;
    driver.cancelConnection();
    TestClient elsewhere;
    QVERIFY(LoginRaw(elsewhere, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), WaitMs);
    QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::YesNo), 1);
    QVERIFY(m_prompter.texts(ScriptedPrompter::Kind::Hint)
                .contains(QStringLiteral("当前操作员已在其他位置登录！")));
    QVERIFY(window->Children().isEmpty() || !window->Children().first()->isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
