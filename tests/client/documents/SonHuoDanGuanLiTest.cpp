// The delivery-note list against the real service: paging and the status line,
// live updates between two sessions, the rights of the state operations and
// batch settlement through the list.

#include "client/documents/SonHuoDanGuanLi.h"
#include "client/core/ClientSession.h"
#include "client/documents/PiLiangJieZang.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

constexpr int WaitMs = 15000;
const QString AllRights = QString(QuanXianCount, QLatin1Char('1'));

// Rights string with only the given positions (and "no right needed").
QString Rights(std::initializer_list<int> positions)
{
    QString r(QuanXianCount, QLatin1Char('0'));
    r[qxWuXu - 1] = QLatin1Char('1');
    for (int p : positions)
        r[p - 1] = QLatin1Char('1');
    return r;
}

QString InsertNote(int n, const QString &customer, int ydy = 0, int yrz = 0)
{
    return QStringLiteral("insert into shdzb (lsh, djbh, khmc, jsr, ywrq, lry, djje, ydy, yrz) values "
                          "('%1', '%2', '%3', '张三', '2011-3-%4', '管理员', %5, %6, %7)")
        .arg(QStringLiteral("2011031800%1").arg(n, 7, 10, QLatin1Char('0')))
        .arg(QStringLiteral("No.%1").arg(n, 5, 10, QLatin1Char('0')))
        .arg(customer)
        .arg(1 + n % 28)
        .arg(n * 10)
        .arg(ydy)
        .arg(yrz);
}

QString Lsh(int n)
{
    return QStringLiteral("2011031800%1").arg(n, 7, 10, QLatin1Char('0'));
}

// Acting as the other workstation: its gateway and operator for the scope.
class OtherWorkstation {
public:
    OtherWorkstation(TDm1 *dm, const TUser &user) : m_dm(Dm1), m_user(CurUser)
    {
        Dm1 = dm;
        CurUser = user;
    }
    ~OtherWorkstation()
    {
        Dm1 = m_dm;
        CurUser = m_user;
    }

private:
    TDm1 *m_dm;
    TUser m_user;
};

} // namespace

class SonHuoDanGuanLiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagingAndStatusLine();
    void emptyListShowsZeros();
    void liveUpdatesBetweenTwoClients();
    void droppedChangesAreQueriedAgain();
    void searchHoldsBackAddedNotesButDropsDeletedOnes();
    void rightsAndRowChecks();
    void batchSettlementThroughTheList();

private:
    bool start(TClientSession &session, const QString &folder, const QString &name);
    std::unique_ptr<TFrmSonHuoDanGuanLi> openList();
    int rowOf(TFrmSonHuoDanGuanLi *list, const QString &lsh) const;
    QVariant field(TFrmSonHuoDanGuanLi *list, const QString &lsh, const QString &name) const;
    QStringList hints() const { return m_prompter.texts(ScriptedPrompter::Kind::Hint); }

    ServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void SonHuoDanGuanLiTest::initTestCase()
{
    QVERIFY(
        m_server.start({QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("e"), QStringLiteral("r")}));
    TestClient a;
    QVERIFY(LoginRaw(a, m_server, QStringLiteral("a"), QStringLiteral("管理员")));
    QStringList sql = {
        QStringLiteral("insert into czy (ygxm, mm, qx) values ('甲', '', '%1')").arg(AllRights),
        QStringLiteral("insert into czy (ygxm, mm, qx) values ('乙', '', '%1')")
            .arg(Rights({qxSonHuoDanHuiFu, qxSonHuoDanChuZhang})),
        QStringLiteral("insert into khmc (xh, khmc) values (1, '客户甲')"),
    };
    for (int n = 1; n <= 6; ++n)
        sql << InsertNote(n, n % 2 ? QStringLiteral("客户甲") : QStringLiteral("客户乙"), n == 6 ? 1 : 0);
    sql << QStringLiteral("insert into shdcb (lsh, xh, spmc, dj, sl, je) values ('%1', 1, '螺丝', 2, 3, 6)")
               .arg(Lsh(1))
        << QStringLiteral("insert into shdcb (lsh, xh, spmc, dj, sl, je) values ('%1', 2, '螺母', 1.5, 4, 6)")
               .arg(Lsh(1));
    QVERIFY(a.exec(sql));

    TestClient p;
    QVERIFY(LoginRaw(p, m_server, QStringLiteral("p"), QStringLiteral("管理员")));
    QStringList notes;
    for (int n = 1; n <= 101; ++n)
        notes << InsertNote(n, QStringLiteral("客户") + QString::number(n));
    QVERIFY(p.exec(notes));
}

void SonHuoDanGuanLiTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
}

void SonHuoDanGuanLiTest::cleanup()
{
    const QStringList unanswered = m_watchdog->closed;
    m_watchdog.reset();
    m_scope.reset();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(','))));
}

bool SonHuoDanGuanLiTest::start(TClientSession &session, const QString &folder, const QString &name)
{
    const auto login = ConnectAndLogin(session.dm, m_server, folder, name);
    if (!login)
        qWarning() << "login failed:" << login.error();
    return login.ok() && session.hub.Watching();
}

std::unique_ptr<TFrmSonHuoDanGuanLi> SonHuoDanGuanLiTest::openList()
{
    auto list = std::make_unique<TFrmSonHuoDanGuanLi>();
    list->fIsShowModal = true;
    list->ChuShiZhi();
    list->show();
    // The first page comes right after the window appeared.
    if (!QTest::qWaitFor([&] { return list->ClientDataSetZb->columnCount() > 0; }, WaitMs))
        qWarning() << "the list did not load";
    return list;
}

int SonHuoDanGuanLiTest::rowOf(TFrmSonHuoDanGuanLi *list, const QString &lsh) const
{
    return list->ClientDataSetZb->findRow(QStringLiteral("lsh"), lsh);
}

QVariant SonHuoDanGuanLiTest::field(TFrmSonHuoDanGuanLi *list, const QString &lsh, const QString &name) const
{
    const int row = rowOf(list, lsh);
    return row < 0 ? QVariant() : list->ClientDataSetZb->value(row, name);
}

void SonHuoDanGuanLiTest::pagingAndStatusLine()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("p"), QStringLiteral("管理员")));
    auto list = openList();
    QCOMPARE(list->REdt1PlainText(), QStringLiteral("共101条. 50条/页.共3页第1页.当前页：50条"));
    // Default order: document number descending.
    QCOMPARE(list->ClientDataSetZb->value(0, QStringLiteral("djbh")).toString(), QStringLiteral("No.00101"));
    QVERIFY(
        list->DbGrdEhZb->columnTitle(list->DbGrdEhZb->columnOfField(QStringLiteral("DJBH"))).endsWith(u'↑'));

    list->btn21Click();
    list->btn25Click();
    QCOMPARE(list->REdt1PlainText(), QStringLiteral("共101条. 50条/页.共3页第3页.当前页：1条"));
    QCOMPARE(list->ClientDataSetZb->value(0, QStringLiteral("djbh")).toString(), QStringLiteral("No.00001"));
    list->btn23Click();
    QCOMPARE(hints(), (QStringList{QStringLiteral("当前已是第一页!"), QStringLiteral("当前已是最后一页!")}));

    // Sorting keeps the page; a second click turns the direction.
    list->DbGrdEhZbTitleClick(QStringLiteral("DJBH"));
    QCOMPARE(list->fCurrentPage, 3);
    QCOMPARE(list->ClientDataSetZb->value(0, QStringLiteral("djbh")).toString(), QStringLiteral("No.00101"));
    QVERIFY(
        list->DbGrdEhZb->columnTitle(list->DbGrdEhZb->columnOfField(QStringLiteral("DJBH"))).endsWith(u'↓'));

    m_prompter.clear();
    m_prompter.answerInput(QStringLiteral("0"));
    m_prompter.answerInput(QStringLiteral("abc"));
    m_prompter.answerInput(QStringLiteral("9"));
    m_prompter.answerInput(QStringLiteral("30"));
    m_prompter.answerInput(QStringLiteral("4"));
    list->btn27Click();
    list->btn27Click();
    list->btn26Click();
    QCOMPARE(hints(), (QStringList{QStringLiteral("输入的值应该为大于0的整数!"),
                                   QStringLiteral("输入的值应该为大于0的整数!"),
                                   QStringLiteral("输入的值应该为1到总页数之间!")}));
    QCOMPARE(list->fRecordInAPage, 50);
    list->btn27Click();
    QCOMPARE(list->REdt1PlainText(), QStringLiteral("共101条. 30条/页.共4页第1页.当前页：30条"));
    list->btn26Click();
    QCOMPARE(list->REdt1PlainText(), QStringLiteral("共101条. 30条/页.共4页第4页.当前页：11条"));
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));

    // A quick search and its closing.
    list->cbb1->setCurrentText(QStringLiteral("客户名称"));
    list->cbb2->setCurrentText(QStringLiteral("等于"));
    list->Edt1->setText(QStringLiteral("客户7"));
    list->btn12Click();
    QVERIFY(list->SearchActive());
    QCOMPARE(list->REdt1PlainText(), QStringLiteral("共1条. 30条/页.共1页第1页.当前页：1条"));
    list->btn28Click();
    QVERIFY(!list->SearchActive());
    QCOMPARE(list->fRecordCount, 101);

    // The page size and the field choice are kept for the next list.
    list->close();
    list.reset();
    auto again = openList();
    QCOMPARE(again->fRecordInAPage, 30);
    QCOMPARE(again->cbb1->currentText(), QStringLiteral("客户名称"));
    session.dm.CloseDm();
}

void SonHuoDanGuanLiTest::emptyListShowsZeros()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("e"), QStringLiteral("管理员")));
    auto list = openList();
    QCOMPARE(list->REdt1PlainText(), QStringLiteral("共0条. 50条/页.共0页第1页.当前页：0条"));
    list->btn23Click();
    list->btn25Click();
    list->btn4Click();
    list->btn6Click();
    list->btn7Click();
    QCOMPARE(hints(), (QStringList{QStringLiteral("当前已是最后一页!"), QStringLiteral("当前已是最后一页!"),
                                   QStringLiteral("当前没有可供操作的记录！"),
                                   QStringLiteral("当前没有可供操作的记录！"),
                                   QStringLiteral("当前没有可供操作的记录！")}));
    QCOMPARE(list->fCurrentPage, 1);
    session.dm.CloseDm();
}

void SonHuoDanGuanLiTest::liveUpdatesBetweenTwoClients()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("管理员")));
    const TUser admin = CurUser;
    auto list = openList();
    const int before = list->fRecordCount;
    QVERIFY(before >= 6);

    // The other workstation: its own session, operator and list.
    TCommandList otherQueue;
    TDm1 other(otherQueue);
    QVERIFY(ConnectAndLogin(other, m_server, QStringLiteral("a"), QStringLiteral("甲")).ok());
    const TUser jia = CurUser;
    CurUser = admin;
    std::unique_ptr<TFrmSonHuoDanGuanLi> otherList;
    {
        OtherWorkstation as(&other, jia);
        otherList = openList();
    }

    // Added: a note saved elsewhere arrives with its row.
    TCommandInfo added;
    added.MessageID = CmdDocAdded;
    added.Par1 = QStringLiteral("shdzb");
    QString newLsh;
    {
        OtherWorkstation as(&other, jia);
        const auto saved = other.dmDjbcA(
            {QStringLiteral(
                "insert into shdzb (lsh, djbh, khmc, ywrq) values ('||L|S|H||', '||D|J|B|H||', '新客户', "
                "'2011-3-18')")},
            {list->Zbzd.GetSql() + QStringLiteral(" from shdzb where lsh = '||L|S|H||'")},
            QStringLiteral("shdzb"), added, qxSonHuoDanTianJia);
        QVERIFY2(saved.ok(), qPrintable(saved.ok() ? QString() : saved.failure().text));
        newLsh = saved->Lsh;
    }
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(list.get(), newLsh) >= 0, WaitMs);
    QCOMPARE(list->fRecordCount, before + 1);
    QCOMPARE(field(list.get(), newLsh, QStringLiteral("khmc")).toString(), QStringLiteral("新客户"));

    // Changed, voided: the other list acts on its current row.
    const auto actOn = [&](const QString &lsh, void (TFrmDanJuGuanLiBase::*action)()) {
        OtherWorkstation as(&other, jia);
        otherList->DbGrdEhZb->setCurrentRow(rowOf(otherList.get(), lsh));
        (otherList.get()->*action)();
    };
    actOn(Lsh(2), &TFrmDanJuGuanLiBase::N13Click);
    QTRY_COMPARE_WITH_TIMEOUT(field(list.get(), Lsh(2), QStringLiteral("yrz")).toInt(), 1, WaitMs);
    actOn(Lsh(3), &TFrmDanJuGuanLiBase::btn1Click);
    QTRY_COMPARE_WITH_TIMEOUT(field(list.get(), Lsh(3), QStringLiteral("yx")).toInt(), 0, WaitMs);

    // This list keeps its own place while others change rows.
    list->DbGrdEhZb->setCurrentRow(rowOf(list.get(), Lsh(1)));
    QTRY_COMPARE_WITH_TIMEOUT(list->ClientDataSetCb->rowCount(), 2, WaitMs);
    actOn(Lsh(4), &TFrmDanJuGuanLiBase::N13Click);
    QTRY_COMPARE_WITH_TIMEOUT(field(list.get(), Lsh(4), QStringLiteral("yrz")).toInt(), 1, WaitMs);
    QCOMPARE(list->CurrentLsh(), Lsh(1));

    // Deleted.
    m_prompter.answerYes();
    actOn(Lsh(5), &TFrmDanJuGuanLiBase::btn7Click);
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(list.get(), Lsh(5)), -1, WaitMs);
    QCOMPARE(list->fRecordCount, before);
    QCOMPARE(list->CurrentLsh(), Lsh(1));

    // Settled in a batch: every list re-queries its page.
    QCOMPARE(field(list.get(), Lsh(6), QStringLiteral("yrz")).toInt(), 0);
    {
        ModalDriver driver;
        driver.then<TFrmPiLiangJieZang>([](TFrmPiLiangJieZang *d) {
            d->rb1->setChecked(true);
            d->EdtDanJuBianHao->setText(QStringLiteral("No.00006"));
            d->btn1Click();
        });
        m_prompter.answerYes();
        OtherWorkstation as(&other, jia);
        otherList->btn15Click();
        QVERIFY(driver.done());
    }
    QTRY_COMPARE_WITH_TIMEOUT(field(list.get(), Lsh(6), QStringLiteral("yrz")).toInt(), 1, WaitMs);
    QCOMPARE(list->CurrentLsh(), Lsh(1));

    QCOMPARE(hints(), (QStringList{QStringLiteral("单据入账成功！"), QStringLiteral("单据作废成功！"),
                                   QStringLiteral("单据入账成功！"), QStringLiteral("单据删除成功！"),
                                   QStringLiteral("批量结账成功！")}));
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
    otherList.reset();
    {
        OtherWorkstation as(&other, jia);
        other.CloseDm();
    }
    session.dm.CloseDm();
}

// The server says a session's queue overflowed: the list shows what the database holds,
// including a note whose own command was lost.
void SonHuoDanGuanLiTest::droppedChangesAreQueriedAgain()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("r"), QStringLiteral("管理员")));
    auto list = openList();
    QCOMPARE(list->fRecordCount, 0);

    TestClient writer;
    QVERIFY(LoginRaw(writer, m_server, QStringLiteral("r"), QStringLiteral("管理员")));
    QVERIFY(writer.exec({InsertNote(900, QStringLiteral("丢失命令的客户"))}));
    QCoreApplication::processEvents();
    QCOMPARE(rowOf(list.get(), Lsh(900)), -1); // no command came for it

    TCommandInfo requery;
    requery.MessageID = CmdRequeryAll;
    list->ExecuteCmd(requery);
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(list.get(), Lsh(900)) >= 0, WaitMs);
    QCOMPARE(list->fRecordCount, 1);
}

void SonHuoDanGuanLiTest::searchHoldsBackAddedNotesButDropsDeletedOnes()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("管理员")));
    const TUser admin = CurUser;
    auto list = openList();

    list->ChkKeHuMin->setChecked(true);
    list->CbbKhHuTj->setCurrentText(QStringLiteral("包含"));
    list->CbbKeHuMin->setCurrentText(QStringLiteral(" 客户 "));
    list->btn18Click();
    QVERIFY(list->SearchActive());
    QCOMPARE(list->CbbKeHuMin->currentText(), QStringLiteral("客户"));
    const int found = list->fRecordCount;
    QVERIFY(found >= 3);

    TCommandList otherQueue;
    TDm1 other(otherQueue);
    QVERIFY(ConnectAndLogin(other, m_server, QStringLiteral("a"), QStringLiteral("甲")).ok());
    const TUser jia = CurUser;
    CurUser = admin;
    QString newLsh;
    {
        OtherWorkstation as(&other, jia);
        TCommandInfo added;
        added.MessageID = CmdDocAdded;
        added.Par1 = QStringLiteral("shdzb");
        const auto saved = other.dmDjbcA(
            {QStringLiteral(
                "insert into shdzb (lsh, djbh, khmc) values ('||L|S|H||', '||D|J|B|H||', '客户丙')")},
            {list->Zbzd.GetSql() + QStringLiteral(" from shdzb where lsh = '||L|S|H||'")},
            QStringLiteral("shdzb"), added, qxSonHuoDanTianJia);
        QVERIFY(saved.ok());
        newLsh = saved->Lsh;
        TCommandInfo deleted;
        deleted.MessageID = CmdDocDeleted;
        deleted.Par1 = QStringLiteral("shdzb");
        deleted.Par2 = Lsh(1);
        QVERIFY(other.dmDjSc(QStringLiteral("shdzb"), Lsh(1), deleted, qxSonHuoDanShanChu).ok());
    }
    // The deletion shows at once, the addition not while the search stands.
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(list.get(), Lsh(1)), -1, WaitMs);
    QCOMPARE(list->fRecordCount, found - 1);
    QCOMPARE(rowOf(list.get(), newLsh), -1);
    list->btn28Click();
    QVERIFY(rowOf(list.get(), newLsh) >= 0);
    {
        OtherWorkstation as(&other, jia);
        other.CloseDm();
    }
    session.dm.CloseDm();
}

void SonHuoDanGuanLiTest::rightsAndRowChecks()
{
    {
        TClientSession session;
        QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("乙")));
        auto list = openList();
        list->DbGrdEhZb->setCurrentRow(rowOf(list.get(), Lsh(6)));
        list->btn1Click();  // void: no right
        list->btn3Click();  // restore: has it
        list->N13Click();   // post: no right
        list->N14Click();   // unpost: has it
        list->btn6Click();  // modify a printed note without the right: the right speaks first
        list->btn15Click(); // batch settlement: no right
        QCOMPARE(
            hints(),
            (QStringList{QStringLiteral("当前用户没有“送货单作废”权限！"), QStringLiteral("单据恢复成功！"),
                         QStringLiteral("当前用户没有“送货单入账”权限！"), QStringLiteral("单据出账成功！"),
                         QStringLiteral("当前用户没有“送货单修改”权限！"),
                         QStringLiteral("当前用户没有“送货单批量结账”权限！")}));
        session.dm.CloseDm();
    }
    m_prompter.clear();
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("管理员")));
    auto list = openList();
    list->DbGrdEhZb->setCurrentRow(rowOf(list.get(), Lsh(6)));
    list->btn6Click();
    QCOMPARE(hints(), QStringList{QStringLiteral("单据已打印，如需修改请先将本单置为未打印！")});
    list->btn16Click();
    QTRY_COMPARE_WITH_TIMEOUT(field(list.get(), Lsh(6), QStringLiteral("ydy")).toInt(), 0, WaitMs);
    // The own change keeps this row current.
    QCOMPARE(list->CurrentLsh(), Lsh(6));
    QCOMPARE(hints().value(1), QStringLiteral("单据状态更改成功！"));

    // Now it opens: the entry window for this row, told who opened it.
    ModalDriver driver;
    TDanJuXianShiFangShi seenMode = djxsfsWeiZhi;
    QString seenLsh;
    quint32 seenOpener = 0;
    const auto look = [&](TFrmSonHuoDanXinXi *d) {
        seenMode = d->DanJuXianShiFangShi;
        seenLsh = d->fLSH;
        seenOpener = d->CmdFormHwnd;
        d->reject();
    };
    driver.then<TFrmSonHuoDanXinXi>(look);
    list->btn6Click();
    QVERIFY(driver.done());
    QCOMPARE(seenMode, djxsfsXiuGai);
    QCOMPARE(seenLsh, Lsh(6));
    QCOMPARE(seenOpener, list->Handle());
    driver.then<TFrmSonHuoDanXinXi>(look);
    list->btn4Click();
    QCOMPARE(seenMode, djxsfsChaKan);
    QCOMPARE(hints().size(), 2);
    session.dm.CloseDm();
}

void SonHuoDanGuanLiTest::batchSettlementThroughTheList()
{
    TClientSession session;
    QVERIFY(start(session, QStringLiteral("a"), QStringLiteral("管理员")));
    auto list = openList();
    const QString target = Lsh(2);
    TestClient raw;
    QVERIFY(LoginRaw(raw, m_server, QStringLiteral("a"), QStringLiteral("甲")));
    QVERIFY(raw.exec({QStringLiteral("update shdzb set yrz = 0 where lsh = '%1'").arg(target)}));
    list->DbGrd1Fill();
    QTRY_COMPARE_WITH_TIMEOUT(field(list.get(), target, QStringLiteral("yrz")).toInt(), 0, WaitMs);
    const QString djbh = field(list.get(), target, QStringLiteral("djbh")).toString();

    // "No" sends nothing; cancelling then closes the dialog.
    ModalDriver driver;
    driver.then<TFrmPiLiangJieZang>([&](TFrmPiLiangJieZang *d) {
        d->rb1->setChecked(true);
        d->EdtDanJuBianHao->setText(djbh);
        d->btn1Click();
        QVERIFY(d->isVisible());
        d->btn2->click();
    });
    m_prompter.answerNo();
    list->btn15Click();
    QVERIFY(driver.done());
    QTest::qWait(800);
    QCOMPARE(raw.query(QStringLiteral("select yrz from shdzb where lsh = '%1'").arg(target))
                 .value(0, QStringLiteral("yrz"))
                 .toInt(),
             0);

    driver.then<TFrmPiLiangJieZang>([&](TFrmPiLiangJieZang *d) {
        d->rb1->setChecked(true);
        d->EdtDanJuBianHao->setText(djbh);
        d->btn1Click();
    });
    m_prompter.answerYes();
    list->btn15Click();
    QVERIFY(driver.done());
    // Every list re-queries on the broadcast.
    QTRY_COMPARE_WITH_TIMEOUT(field(list.get(), target, QStringLiteral("yrz")).toInt(), 1, WaitMs);
    QCOMPARE(hints().last(), QStringLiteral("批量结账成功！"));
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
    session.dm.CloseDm();
}

QTEST_MAIN(SonHuoDanGuanLiTest)
#include "SonHuoDanGuanLiTest.moc"
